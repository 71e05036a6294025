// How a window's text becomes cells: tabs, line ends, cuts, the end mark,
// the selection colour, the banner and the elevators.
#include "display_fixture.h"

#include <vector>

#include "editor/display/messages.h"
#include "editor/text/blockcache.h"
#include "editor/text/pieces.h"
#include "editor/text/textsettings.h"

namespace mvqn::test {
namespace {

using LayoutTest = DisplayTest;

// Text rows of a window at rows 0..6, columns 0..11 (ten text columns).
struct LayoutCase {
    const char* name;
    std::string text;
    int16_t unixMode;   // 0 DOS line ends, 1 UNIX
    int16_t tabWidth;
    int16_t hScroll;
    std::vector<std::string> rows;  // the first text rows, 10 columns each
};

TEST_F(LayoutTest, TextRows) {
    const std::string diamond = "\x04";
    const std::vector<LayoutCase> cases = {
        {"tab at column 6", "abcdef\tX\n", 0, 8, 0, {"abcdef  X ", diamond + "         "}},
        {"tab under hScroll 7", "abcdef\tX\n", 0, 8, 7, {" X        "}},
        {"tab width 4", "a\tb\t\tc\n", 0, 4, 0, {"a   b     "}},
        {"no final line feed", "ab", 0, 8, 0, {"ab" + diamond + "       ", "          "}},
        {"empty file", "", 0, 8, 0, {diamond + "         ", "          "}},
        {"CR LF in a DOS window", "ab\r\ncd\r\n", 0, 8, 0, {"ab        ", "cd        ", diamond + "         "}},
        {"lone CR", "a\rb\r\n", 0, 8, 0, {"a\rb       "}},
        {"CR LF in a UNIX window", "ab\r\ncd\n", 1, 8, 0, {"ab\r       ", "cd        "}},
        {"long line cut", "0123456789ABCDE\nxy\n", 0, 8, 0, {"0123456789", "xy        "}},
        {"long line scrolled", "0123456789ABCDE\nxy\n", 0, 8, 5, {"56789ABCDE", "          "}},
        {"NUL shown as a glyph", std::string("a\0b\n", 4), 0, 8, 0, {std::string("a\0b       ", 10)}},
    };
    for (const LayoutCase& k : cases) {
        unixMode = k.unixMode;
        tabWidth = k.tabWidth;
        Window* w = freshWindow(k.text, 0, 0, 6, 11);
        ASSERT_NE(w, nullptr) << k.name;
        w->hScroll = k.hScroll;
        drawWindow(w);
        for (size_t i = 0; i < k.rows.size(); ++i)
            EXPECT_EQ(shadowText(1 + int(i), 1, 10), k.rows[i]) << k.name << ", row " << i;
    }
}

TEST_F(LayoutTest, EndOfLayoutAndLineCount) {
    struct Case {
        std::string text;
        int32_t endPos;
        int16_t endLine;
    };
    // Five text rows (window rows 0..6).
    for (const Case& k : {Case{"", 0, 1}, Case{"ab", 2, 1}, Case{"a\nb\n", 4, 3},
                          Case{"1\n2\n3\n4\n5\n6\n7\n", 10, 6}}) {
        Window* w = freshWindow(k.text, 0, 0, 6, 11);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->endPos, k.endPos) << k.text;
        EXPECT_EQ(w->endLine, k.endLine) << k.text;
    }
}

TEST_F(LayoutTest, CaretAndSelectedLineEndInTheSelectionColour) {
    writeFile("S.TXT", "ab\r\ncd\r\n");
    Window* w = createWindow("S.TXT", 0, 0, 6, 11, placeAtFront, drawWindowNow);
    ASSERT_NE(w, nullptr);
    // The caret starts on position 0.
    EXPECT_EQ(shadowAttr(1, 1), w->attrSelection);
    EXPECT_EQ(shadowAttr(1, 2), w->attrText);
    // A selection over the CR LF pair shows one highlighted cell.
    setSelectionRange(1, 3);
    drawWindow(w);
    EXPECT_EQ(shadowAttr(1, 1), w->attrText);
    EXPECT_EQ(shadowAttr(1, 2), w->attrSelection);
    EXPECT_EQ(shadowAttr(1, 3), w->attrSelection);
    EXPECT_EQ(shadowAttr(1, 4), w->attrText);
    EXPECT_EQ(shadowAttr(2, 1), w->attrText);
}

TEST_F(LayoutTest, BannerNumbers) {
    struct Case {
        std::string text;
        const char* banner;  // from column 1 of the top row
    };
    const std::string fill(1, '\xCD');
    for (const Case& k : {Case{"", " CASE1.TXT 0-0 1-39"}, Case{"a\nb\n", " CASE2.TXT 1-2 1-39"},
                          Case{"1\n2\n3\n4\n5\n6\n7\n", " CASE3.TXT 1-5 1-39"}}) {
        pathNames = 0;
        Window* w = freshWindow(k.text, 0, 0, 6, 40);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w, currentWindow);
        const std::string expected = fill + k.banner;
        EXPECT_EQ(shadowText(0, 1, 20), (expected + std::string(20, '\xCD')).substr(0, 20)) << k.text;
    }
}

TEST_F(LayoutTest, BannerShowsFlagsAndPathAndStaysBetweenTheCorners) {
    writeFile("F.TXT", "x\n");
    pathNames = 1;
    overType = 1;
    unixMode = 1;
    Window* w = createWindow("F.TXT", 0, 0, 6, 79, placeAtFront, drawWindowNow);
    ASSERT_NE(w, nullptr);
    const std::string top = shadowText(0);
    EXPECT_NE(top.find("C:\\F.TXT  OverType  UNIX 1-1 1-78"), std::string::npos) << top;
    EXPECT_EQ(uint8_t(top[0]), 0xFE);
    EXPECT_EQ(uint8_t(top[79]), 0xFE);
}

TEST_F(LayoutTest, VerticalElevatorMarksTheShownPart) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "line\n";
    writeFile("V.TXT", text);
    Window* w = createWindow("V.TXT", 0, 0, 11, 20, placeAtFront, drawWindowNow);  // ten text rows
    ASSERT_NE(w, nullptr);
    // Lines 1-10 of 20 (100 characters): rows 1 + 10*0/101 .. 1 + 10*50/101.
    for (int r = 1; r <= 10; ++r)
        EXPECT_EQ(shadowCell(r, 0)[0], r <= 5 ? 0xB3 : frameCurrent[3]) << "row " << r;
    EXPECT_EQ(shadowAttr(1, 0), w->attrElevator);
}

TEST_F(LayoutTest, HorizontalElevatorFollowsTheWidestLine) {
    writeFile("H.TXT", std::string(40, 'x') + "\n");
    Window* w = createWindow("H.TXT", 0, 0, 6, 11, placeAtFront, drawWindowNow);
    ASSERT_NE(w, nullptr);
    // The widest line is far wider than the window: one mark at the left
    // while its start shows.
    EXPECT_EQ(shadowCell(6, 1)[0], 0xC4);
    EXPECT_EQ(shadowCell(6, 2)[0], frameCurrent[6]);
    w->hScroll = 35;
    drawWindow(w);
    // Past the widest line: the whole bottom row.
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(shadowCell(6, c)[0], 0xC4) << c;
}

// The start-up window's bottom frame is the message line: a message repairs
// the frame around its text, elevator included.
TEST_F(LayoutTest, MessagesKeepTheHorizontalElevator) {
    writeFile("H.TXT", std::string(400, 'x') + "\n");
    Window* w = createWindow("H.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    ASSERT_NE(w, nullptr);
    w->hScroll = 400;  // past the widest line: the mark at the right end
    drawWindow(w);
    ASSERT_GT(w->hElevatorFirst, 10);
    const int first = w->hElevatorFirst, last = w->hElevatorLast;
    for (const char* text : {"a message", ""}) {
        showMessage(text, kMsgInfo);
        for (int c = first; c <= last; ++c) {
            EXPECT_EQ(shadowCell(24, c)[0], 0xC4) << c << " after \"" << text << "\"";
            EXPECT_EQ(shadowAttr(24, c), w->attrElevator) << c;
        }
        EXPECT_NE(shadowAttr(24, first - 1), w->attrElevator) << "the frame beside it";
    }
}

TEST_F(LayoutTest, LongestLineCountsColumnsWithoutTheLineEndOfALineThatFits) {
    // Ten text columns; longestLine is the line's column count less 2.
    struct Case {
        const char* name;
        std::string text;
        int16_t hScroll;
        int16_t longest;
        int16_t tabs = 8;
    };
    const Case cases[] = {
        {"line with its line feed", "abcdef\n", 0, 4},
        {"end mark after the last line", "abcdef", 0, 4},
        {"end mark scrolled off", "abc", 1, 1},
        {"cut line counts its line feed", "0123456789ABCDE\nxy\n", 0, 14},
        {"cut line counts its CR and LF", "0123456789ABC\r\n", 0, 13},
        {"tab past the right edge counts one more", "0123456789\tZ\n", 0, 17},
        {"tab stopping at the right edge", "abcdefgh\tZ\n", 0, 16},
        {"columns beyond 2^31 stay the widest", "0123456789" + std::string(70000, '\t') + "\n", 0,
         32767, 32767},
    };
    for (const Case& k : cases) {
        tabWidth = k.tabs;
        Window* w = freshWindow(k.text, 0, 0, 6, 11);
        ASSERT_NE(w, nullptr) << k.name;
        w->hScroll = k.hScroll;
        drawWindow(w);
        EXPECT_EQ(longestLine, k.longest) << k.name;
    }
}

TEST_F(LayoutTest, WindowWithoutFileTextShowsOnlyTheEndMark) {
    writeFile("N.TXT", "x\n");
    Window* w = createWindow("N.TXT", 0, 0, 6, 11, placeAtFront, drawWindowNow);
    ASSERT_NE(w, nullptr);
    w->fileId = -1;
    drawWindow(w);
    EXPECT_EQ(shadowText(1, 1, 3), "\x04  ");
    EXPECT_EQ(shadowText(0, 1, 10), std::string("\xCD  0-0 1-1"));
}

}  // namespace
}  // namespace mvqn::test


namespace mvqn::test {
namespace {

// A gigabyte file (sparse on the host) whose first lines are text.
class BigFileLayoutTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        std::string head;
        for (int i = 1; i <= 100; ++i) head += "line " + std::to_string(i) + "\r\n";
        writeFile("BIG.TXT", head);
        std::filesystem::resize_file(dir / "BIG.TXT", uintmax_t(1) << 30);
    }
};

TEST_F(BigFileLayoutTest, FirstScreenReadsOnlyTheBlocksItShows) {
    if (kBlockSize != 1024) GTEST_SKIP() << "measured in 1 KiB blocks (SMALL_BLOCKS build)";
    const int32_t before = blockReads;
    Window* w = createWindow("BIG.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(shadowText(2, 1, 6), "line 1");
    EXPECT_EQ(shadowText(23, 1, 7), "line 22");
    EXPECT_LE(blockReads - before, 1) << "the first 22 lines lie in the first block";
}

TEST_F(BigFileLayoutTest, VerticalElevatorArithmeticDoesNotOverflow) {
    Window* w = createWindow("BIG.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    ASSERT_NE(w, nullptr);
    // A quarter into the text: 22 rows x a quarter gigabyte overflows 32 bits.
    w->topPos = 1 << 28;
    w->endPos = (1 << 28) + 4096;
    openRegion(0, 0, 24, 79, regionClear, 0x07);
    drawBanner(w);
    // Rows 2 + 22 * pos / (L + 1) = 2 + 5 = 7, for both ends.
    for (int r = 2; r <= 23; ++r) EXPECT_EQ(shadowCell(r, 0)[0], r == 7 ? 0xB3 : ' ') << "row " << r;
}

}  // namespace
}  // namespace mvqn::test


namespace mvqn::test {
namespace {

TEST_F(LayoutTest, BannerMarksReadOnlyFilesAndLowMemory) {
    writeFile("R.TXT", "x\n");
    pathNames = 0;
    readOnly = 1;  // every file opened from now on is read-only
    setTextSettings(textSettingsFromOptions());
    Window* w = createWindow("R.TXT", 0, 0, 6, 79, placeAtFront, drawWindowNow);
    ASSERT_NE(w, nullptr);
    memAvail = 100;
    freePieceCount = 0;
    drawWindow(w);
    EXPECT_EQ(shadowText(0, 1, 30), "\xCDSAVE R.TXT  ReadOnly 1-1 1-78");
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(shadowAttr(0, c), c >= 2 && c <= 5 ? 0xF8 : w->attrBanner) << "column " << c;
}

}  // namespace
}  // namespace mvqn::test
