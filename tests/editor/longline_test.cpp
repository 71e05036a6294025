// Lines longer than any column that can be shown: the column walks stop at
// the last such column, motions stay at key speed, and line navigation
// passes a long line it has met before at once, with the same results as a
// plain scan.
#include <random>

#include "display_fixture.h"
#include "editor/core/dispatch.h"
#include "editor/display/cells.h"
#include "editor/display/motion.h"
#include "editor/text/linemarks.h"
#include "editor/text/blockcache.h"
#include "editor/text/lines.h"
#include "editor/text/pieces.h"

namespace mvqn::test {
namespace {

class LongLine : public DisplayTest {};

constexpr int kWidth = 78;                  // text columns of a full-width window
constexpr int kLimit = 32767 + kWidth;      // the first column no scroll shows

// Display column of each position of a line as a plain model: tabs to the
// next stop of 8, a carriage return before a line feed taking none.
std::vector<int> modelColumns(const std::string& line) {
    std::vector<int> cols;
    int col = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        cols.push_back(col);
        if (line[i] == '\t') col += 8 - col % 8;
        else if (!(line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n')) ++col;
    }
    cols.push_back(col);
    return cols;
}

std::string lineOf(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) s += rng() % 11 == 0 ? '\t' : char('a' + rng() % 26);
    return s;
}

// Below the limit, cells and positions map both ways as the plain model says.
TEST_F(LongLine, ColumnsBelowTheLimitAsBefore) {
    tabWidth = 8;
    const std::string line = lineOf(20000, 1);
    Window* w = freshWindow(line + "\r\nnext\n", 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    const std::vector<int> cols = modelColumns(line + "\r\n");
    for (int32_t pos : {0, 1, 77, 78, 1000, 12345, 19999, 20001}) {
        w->hScroll = int16_t(cols[size_t(pos)] > 40 ? cols[size_t(pos)] - 40 : 0);
        const ScreenCell cell = textToScreen(w, pos);
        EXPECT_EQ(cell.row, 2) << pos;
        EXPECT_EQ(cell.col, cols[size_t(pos)] - w->hScroll + 1) << pos;
        const ScreenHit hit = screenToText(cell.row, cell.col);
        // A tab's cells map to the tab; every other cell to its character.
        EXPECT_EQ(hit.pos, pos) << pos;
    }
}

// Beyond the limit every position shows at the limit, and the cells of the
// widest scroll map to the characters there.
TEST_F(LongLine, BeyondTheLimitColumnsStopThere) {
    const std::string line(100000, 'x');
    Window* w = freshWindow(line, 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    w->hScroll = 32767;
    EXPECT_EQ(textToScreen(w, 40000).col, kLimit - 32767 + 1);
    EXPECT_EQ(textToScreen(w, 99999).col, kLimit - 32767 + 1);
    EXPECT_EQ(textToScreen(w, 32767 + 10).col, 11);
    EXPECT_EQ(screenToText(2, 78).pos, 32767 + 77);
}

// End on a line longer than the limit goes as far as the window scrolls,
// and Right then moves one character on (it used to fall back to the start).
TEST_F(LongLine, EndThenRightMovesOneOn) {
    const std::string line = std::string(200000, 'y') + "\nshort\n";
    Window* w = freshWindow(line, 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    dispatchCommand(106, 0, w);
    const int32_t end = selFirst;
    EXPECT_EQ(end, 32767 + kWidth / 2 - 1);
    EXPECT_EQ(w->hScroll, 32767);
    dispatchCommand(37, 0, w);
    EXPECT_EQ(selFirst, end + 1);
    EXPECT_EQ(w->hScroll, 32767);
    dispatchCommand(36, 0, w);
    EXPECT_EQ(selFirst, end);
    dispatchCommand(105, 0, w);  // Home
    EXPECT_EQ(selFirst, 0);
    EXPECT_EQ(w->hScroll, 0);
    // On a line that fits, End is still the line feed.
    dispatchCommand(35, 0, w);
    dispatchCommand(106, 0, w);
    EXPECT_EQ(selFirst, 200000 + 6);
}

// Word right on a line without a word end in reach of the columns that can
// be shown leaves the caret (it cannot go where no column shows it), and
// costs no scan of the whole line; with a word end in reach it goes there.
TEST_F(LongLine, WordRightStaysWithinReach) {
    Window* w = freshWindow(std::string(300000, 'z') + "\n", 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    dispatchCommand(75, 0, w);
    EXPECT_EQ(selFirst, 0);
    w = freshWindow(std::string(30000, 'z') + " next\n", 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    dispatchCommand(75, 0, w);
    EXPECT_EQ(selFirst, 30001);
}

// A plain model of line navigation over a std::string.
int32_t plainNext(const std::string& t, int32_t pos, int16_t& n) {
    int16_t count = 0;
    int32_t p = pos;
    while (count < n && p < int32_t(t.size())) {
        const size_t lf = t.find('\n', size_t(p));
        p = lf == std::string::npos ? int32_t(t.size()) : int32_t(lf) + 1;
        ++count;
    }
    n = count;
    return p;
}

// The line of pos starts after the last line feed before pos (a line feed
// at pos belongs to the line it ends).
int32_t plainLineStart(const std::string& t, int32_t pos) {
    if (pos <= 0) return 0;
    const size_t lf = t.rfind('\n', size_t(pos - 1));
    return lf == std::string::npos ? 0 : int32_t(lf) + 1;
}

// nextLine and prevLine give what a plain scan gives, before and after the
// long lines are known, and after an edit announced through the hook.
TEST_F(LongLine, NavigationAgreesWithAPlainScan) {
    ASSERT_EQ(createSpillFile(), 0);
    std::string t = std::string(70000, 'a') + "\nb\n\n" + std::string(50000, 'c') + "\n" +
                    std::string(40000, 'd');
    Window* w = freshWindow(t, 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    const int16_t id = w->fileId;
    auto check = [&](const char* when) {
        for (int round = 0; round < 2; ++round) {
            for (int32_t pos : {0, 1, 5000, 69999, 70000, 70001, 70002, 70003, 70004, 100000, 120003, 120004,
                                120005, 150000, int32_t(t.size()) - 1}) {
                for (int16_t n0 : {1, 2, 5}) {
                    int16_t n = n0, m = n0;
                    EXPECT_EQ(nextLine(id, pos, n), plainNext(t, pos, m)) << when << " " << pos << "+" << n0;
                    EXPECT_EQ(n, m) << when << " " << pos;
                }
                int16_t one = -1;
                EXPECT_EQ(prevLine(id, pos, one), plainLineStart(t, pos)) << when << " " << pos;
            }
        }
    };
    check("first");
    int32_t a, b;
    EXPECT_TRUE(runWithoutLineFeed(id, 30000, a, b));
    // Text put in the middle of the first long line, announced.
    const std::string added = "XY\nZ";
    t.insert(30000, added);
    const int32_t at = appendSpill(reinterpret_cast<const uint8_t*>(added.data()), int32_t(added.size()));
    FileDesc& f = fileTable[id];
    freePieceList(f.firstPiece);
    Piece* p1 = newPiece();
    Piece* p2 = newPiece();
    Piece* p3 = newPiece();
    *p1 = Piece{PieceSource::file, 0, 30000, p2, nullptr};
    *p2 = Piece{PieceSource::spill, at, int32_t(added.size()), p3, p1};
    *p3 = Piece{PieceSource::file, 30000, int32_t(t.size() - 30000 - added.size()), nullptr, p2};
    f.firstPiece = f.cachedPiece = p1;
    f.pieceStart = 0;
    f.pieceEnd = 29999;
    f.length = int32_t(t.size());
    f.spanEnd = -1;
    lineMarksEdited(id, 30000, 0, 0, int32_t(added.size()), 1);
    check("after the edit");
}

}  // namespace
}  // namespace mvqn::test
