// The screen shadow, the write mask, the drawing primitives and the refresh.
#include "display_fixture.h"

#include <cstring>
#include <vector>

namespace mvqn::test {
namespace {

using ScreenTest = DisplayTest;

// Both writes aim at one cell. Under writeOnce the first write closes the cell in the mask, so A
// in 0x1E stays; under writeAgain the cell remains open and B in 0x2F replaces both character and
// attribute.
TEST_F(ScreenTest, FirstWriterWinsUnlessTheWriteKeepsTheCellWritable) {
    struct Case {
        WriteMode mode;
        char expected;
    };
    for (const Case& k : {Case{writeOnce, 'A'}, Case{writeAgain, 'B'}}) {
        // Opening the whole screen again makes every cell writable, so the mask left by the
        // previous case cannot decide this one.
        openRegion(0, 0, 24, 79, regionClear, 0x07);
        putCell(3, 4, 'A', 0x1E, k.mode);
        putCell(3, 4, 'B', 0x2F, k.mode);
        EXPECT_EQ(char(shadowCell(3, 4)[0]), k.expected) << "mode " << int(k.mode);
        EXPECT_EQ(shadowAttr(3, 4), k.expected == 'A' ? 0x1E : 0x2F);
    }
}

// Row 5 is filled with x first, which tells three outcomes apart at each cell: blanked by the
// region, left alone, or written afterwards through the mask.
TEST_F(ScreenTest, RegionModes) {
    struct Case {
        int mode;
        bool maskOutsideKept;  // a cell outside the rectangle stays writable
        bool filled;           // the rectangle is blanked in the attribute
    };
    for (const Case& k : {Case{regionAdd, true, true}, Case{regionClip, false, false},
                          Case{regionClear, false, true}}) {
        openRegion(0, 0, 24, 79, regionClear, 0x07);
        // Written straight into the shadow, not through putCell, so the marks do not use up the
        // cells' one write.
        for (int c = 0; c < 80; ++c) shadowCell(5, c)[0] = 'x';
        openRegion(5, 10, 6, 20, k.mode, 0x4E);
        EXPECT_EQ(shadowCell(5, 10)[0], k.filled ? ' ' : 'x') << "mode " << k.mode;
        // Column 20 is the rectangle's right edge and column 21 the first one past it: the corners
        // given to openRegion are inclusive.
        EXPECT_EQ(shadowAttr(5, 20), k.filled ? 0x4E : 0x07) << "mode " << k.mode;
        EXPECT_EQ(shadowCell(5, 21)[0], 'x') << "mode " << k.mode;
        putCell(5, 30, 'Q', 0x07);
        EXPECT_EQ(shadowCell(5, 30)[0], k.maskOutsideKept ? 'Q' : 'x') << "mode " << k.mode;
        // This cell lies inside the rectangle, which is writable after all three modes; they
        // differ only outside it and in the fill.
        putCell(6, 15, 'R', 0x07);
        EXPECT_EQ(shadowCell(6, 15)[0], 'R') << "mode " << k.mode;
    }
}

// The frame is drawn after the banner and goes through the same mask, so the top edge fills only
// the cells the banner left open: T stays at column 6 and the edge shows from column 7.
TEST_F(ScreenTest, BoxCornersShowSquaresAndKeepWhatWasDrawnOnTheTopRow) {
    openRegion(2, 5, 8, 30, regionClear, 0x07);
    putCell(2, 6, 'T', 0x70);  // a banner cell drawn before the frame
    drawBox(frameOther, 2, 5, 8, 30, 0x1F, false);
    // The corners are 0xFE and do not come from the frame table. Of the table, entry 1 is the top
    // edge, 3 the left side, 4 the right side and 6 the bottom edge.
    for (auto [r, c] : {std::pair{2, 5}, {2, 30}, {8, 5}, {8, 30}}) {
        EXPECT_EQ(shadowCell(r, c)[0], 0xFE) << r << "," << c;
        EXPECT_EQ(shadowAttr(r, c), 0x1F);
    }
    EXPECT_EQ(shadowCell(2, 6)[0], 'T');
    EXPECT_EQ(shadowCell(2, 7)[0], frameOther[1]);
    EXPECT_EQ(shadowCell(5, 5)[0], frameOther[3]);
    EXPECT_EQ(shadowCell(5, 30)[0], frameOther[4]);
    EXPECT_EQ(shadowCell(8, 6)[0], frameOther[6]);
    EXPECT_EQ(shadowCell(5, 6)[0], ' ');
}

// With the last argument true only row 8 is drawn, its corner included; the top corner and the
// left side keep the blanks of the cleared region.
TEST_F(ScreenTest, BottomOnlyBoxLeavesTheSidesAlone) {
    openRegion(0, 0, 24, 79, regionClear, 0x07);
    drawBox(frameCurrent, 2, 5, 8, 30, 0x07, true);
    EXPECT_EQ(shadowCell(2, 5)[0], ' ');
    EXPECT_EQ(shadowCell(5, 5)[0], ' ');
    EXPECT_EQ(shadowCell(8, 5)[0], 0xFE);
    EXPECT_EQ(shadowCell(8, 6)[0], frameCurrent[6]);
}

TEST_F(ScreenTest, RowRunsCutARowIntoEqualCells) {
    // 80 cells of two bytes each, the character before its attribute.
    std::vector<uint8_t> row(160);
    auto set = [&](int c, uint8_t ch, uint8_t attr) { row[2 * c] = ch, row[2 * c + 1] = attr; };
    // A row can fall into 80 runs at worst, as the alternating row below does, so the array needs
    // a place for each column.
    ScreenRun runs[80];
    for (int c = 0; c < 80; ++c) set(c, ' ', 0x07);
    EXPECT_EQ(rowRuns(row.data(), runs), 1);
    EXPECT_EQ(runs[0].length, 80);
    for (int c = 0; c < 80; ++c) set(c, ' ', c % 2 ? 0x70 : 0x07);
    EXPECT_EQ(rowRuns(row.data(), runs), 80);
    for (int c = 0; c < 80; ++c) set(c, c < 10 ? 'a' : ' ', 0x07);
    set(10, ' ', 0x70);
    // A run ends where either the character or the attribute changes. Here 10 letters, one blank
    // in 0x70 and 69 blanks in 0x07 make three runs; the last two differ in attribute alone.
    ASSERT_EQ(rowRuns(row.data(), runs), 3);
    EXPECT_EQ(runs[0].col, 0);
    EXPECT_EQ(runs[0].length, 10);
    EXPECT_EQ(runs[1].col, 10);
    EXPECT_EQ(runs[1].attr, 0x70);
    EXPECT_EQ(runs[2].col, 11);
    EXPECT_EQ(runs[2].length, 69);
}

// The later window covers rows 5 to 10 and columns 10 to 40. Its corners must be closed (0) to the
// window behind, while the cells just above it and just right of it stay open (1).
TEST_F(ScreenTest, MaskFrontWindowsProtectsOnlyTheWindowsInFront) {
    writeFile("A.TXT", "a\n");
    Window* back = createWindow("A.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    Window* front = createWindow("A.TXT", 5, 10, 10, 40, placeAtFront, drawWindowNow);
    ASSERT_TRUE(back && front);
    ASSERT_EQ(windowList, front);
    openRegion(0, 0, 24, 79, regionClip, 0x07);
    maskFrontWindows(back);
    EXPECT_EQ(cellMask[5 * 80 + 10], 0);
    EXPECT_EQ(cellMask[10 * 80 + 40], 0);
    EXPECT_EQ(cellMask[4 * 80 + 10], 1);
    EXPECT_EQ(cellMask[5 * 80 + 41], 1);
    // The mask has to be opened afresh, because the first call closed the very cells checked next.
    // Nothing lies in front of the front window, so its own cells stay open.
    openRegion(0, 0, 24, 79, regionClip, 0x07);
    maskFrontWindows(front);
    EXPECT_EQ(cellMask[5 * 80 + 10], 1);
}

TEST_F(ScreenTest, ClosedRegionsAndDirectWritesTakeTheirMask) {
    openRegion(0, 0, 24, 79, regionClip, 0x07);
    closeRegion(5, 10, 6, 12);
    // The loop takes in a margin of one cell around the region, which shows that its corners are
    // inclusive and that nothing beyond them is closed.
    for (int r = 4; r <= 7; ++r)
        for (int c = 9; c <= 13; ++c)
            EXPECT_EQ(cellMask[r * 80 + c], r >= 5 && r <= 6 && c >= 10 && c <= 12 ? 0 : 1)
                << r << "," << c;
    closeRegion(8, 5, 8, 4);  // empty: nothing closed
    EXPECT_EQ(cellMask[8 * 80 + 4], 1);
    EXPECT_EQ(cellMask[8 * 80 + 5], 1);
    markWritten(9, 0, 3, writeOnce);
    markWritten(9, 3, 2, writeAgain);
    // Three cells closed by writeOnce, two that writeAgain leaves open, and one never marked.
    const uint8_t expected[] = {0, 0, 0, 1, 1, 1};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(cellMask[9 * 80 + c], expected[c]) << c;
}

// Text and border sets are counted from 1 and wrap separately: with 2 text and 3 border sets the
// fourth window gets text set 2 but border set 1.
TEST_F(ScreenTest, WindowsTakeTheColourSetsInTurn) {
    textSetCount = 2;
    borderSetCount = 3;
    for (int i = 1; i <= 3; ++i) colourSets[i] = ColourSet{uint8_t(0x10 * i), 0x70, uint8_t(0x20 + i), uint8_t(0x30 + i), 0x0F};
    const int texts[] = {1, 2, 1, 2}, borders[] = {1, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
        Window w{};
        takeNextColourSets(&w);
        EXPECT_EQ(w.textSet, texts[i]) << i;
        EXPECT_EQ(w.borderSet, borders[i]) << i;
        EXPECT_EQ(w.attrText, colourSets[texts[i]].text);
        EXPECT_EQ(w.attrBorder, colourSets[borders[i]].border);
    }
}

// The refresh by every method on colour and monochrome adapters: whatever
// the method, the display ends up showing exactly the shadow rows asked for.
struct RefreshCase {
    pc::Adapter adapter;
    // Goes into videoMode and picks the way of copying: 0 a block copy, 1 BIOS calls for each run,
    // 2 a word at a time, 3 a byte at a time. On the monochrome adapter 2 and 3 end in the block
    // copy too.
    int mode;
};

class RefreshTest : public DisplayTest, public ::testing::WithParamInterface<RefreshCase> {
    pc::Adapter adapter() const override { return GetParam().adapter; }
};

TEST_P(RefreshTest, CopiesExactlyTheRowsAskedFor) {
    pc::bios::setVideoMode(pc::bios::getVideoMode());
    // Colour and monochrome adapters keep their text page at different segments, so it is taken
    // from the mode just set.
    screenSeg = pc::bios::pageSegment();
    videoMode = int16_t(GetParam().mode);
    openRegion(0, 0, 24, 79, regionClear, 0x07);
    // The letters shift by one from row to row (row 3 starts with D, row 4 with E), so a row
    // copied to the wrong place does not compare equal.
    for (int r = 3; r <= 5; ++r)
        for (int c = 0; c < 80; ++c) putCell(r, c, uint8_t('A' + (c + r) % 26), uint8_t(c % 3 ? 0x07 : 0x70));
    refreshRows(3, 4);
    EXPECT_EQ(std::memcmp(pc::bios::page() + 3 * 160, shadowCell(3, 0), 320), 0);
    EXPECT_EQ(pageText(5), std::string(80, ' '));  // row 5 was not refreshed
    int row, col;
    pc::bios::getCursorPos(row, col);
    // Method 1 moves the cursor in order to write, so it is parked away from the refreshed row to
    // show that it is put back.
    pc::bios::setCursorPos(7, 9);
    refreshRows(5, 5);
    EXPECT_EQ(std::memcmp(pc::bios::page() + 5 * 160, shadowCell(5, 0), 160), 0);
    pc::bios::getCursorPos(row, col);
    EXPECT_EQ(row, 7);  // without a mouse the cursor is left where it was
    EXPECT_EQ(col, 9);
}

INSTANTIATE_TEST_SUITE_P(Methods, RefreshTest,
                         ::testing::Values(RefreshCase{pc::Adapter::vga, 0}, RefreshCase{pc::Adapter::vga, 1},
                                           RefreshCase{pc::Adapter::cga, 2}, RefreshCase{pc::Adapter::cga, 3},
                                           RefreshCase{pc::Adapter::mda, 0}, RefreshCase{pc::Adapter::mda, 1},
                                           RefreshCase{pc::Adapter::mda, 2}, RefreshCase{pc::Adapter::mda, 3}));

}  // namespace
}  // namespace mvqn::test

namespace mvqn::test {
namespace {

class BiosRefreshWithMouseTest : public DisplayTest {
    bool mouse() const override { return true; }
};

TEST_F(BiosRefreshWithMouseTest, PutsTheCursorUnderThePointer) {
    videoType = 3;
    initialVideoMode = 3;
    setupScreenAndMouse(5, 10, true);
    ASSERT_EQ(mousePresent, 1);
    videoMode = 1;
    openRegion(0, 0, 24, 79, regionClear, 0x07);
    putCell(0, 0, 'z', 0x70);
    refreshRows(0, 0);
    int row, col;
    pc::bios::getCursorPos(row, col);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 10);
    // The pointer moves while the row stays the same: the second refresh must read the pointer's
    // place anew, not reuse the one from the setup.
    pc::machine::mouseState(12, 33, 0);
    refreshRows(0, 0);
    pc::bios::getCursorPos(row, col);
    EXPECT_EQ(row, 12);
    EXPECT_EQ(col, 33);
    EXPECT_EQ(pageText(0, 0, 0), "z");
}

}  // namespace
}  // namespace mvqn::test

namespace mvqn::test {
namespace {

// How many calls a refresh of one row costs, seen through the page version
// that every write to the page or the cursor advances.
struct CostCase {
    pc::Adapter adapter;
    int videoMode;
    bool alternating;  // a row of alternating attributes, else 80 equal blanks
    // Inclusive bounds. They differ only for the BIOS method, where putting the cursor back may or
    // may not advance the version.
    uint64_t least, most;
};

class RefreshCostTest : public DisplayTest, public ::testing::WithParamInterface<CostCase> {
    pc::Adapter adapter() const override { return GetParam().adapter; }
};

TEST_P(RefreshCostTest, OneCopyOneCallPerRunOrOneWritePerCell) {
    const CostCase& k = GetParam();
    pc::bios::setVideoMode(pc::bios::getVideoMode());
    screenSeg = pc::bios::pageSegment();
    videoMode = int16_t(k.videoMode);
    openRegion(0, 0, 24, 79, regionClear, 0x07);
    if (k.alternating)
        for (int c = 0; c < 80; ++c) putCell(2, c, ' ', uint8_t(c % 2 ? 0x70 : 0x07));
    // Taken after the mode set and the drawing, so that only the refresh is counted.
    const uint64_t before = pc::machine::pageVersion();
    refreshRows(2, 2);
    const uint64_t cost = pc::machine::pageVersion() - before;
    EXPECT_GE(cost, k.least);
    EXPECT_LE(cost, k.most);
    EXPECT_EQ(std::memcmp(pc::bios::page() + 2 * 160, shadowCell(2, 0), 160), 0);
}

// The BIOS method costs two steps a run, setting the cursor and writing, and at most one more at
// the end: 1 run gives 2 to 3, 80 runs 160 to 161.
INSTANTIATE_TEST_SUITE_P(
    Methods, RefreshCostTest,
    ::testing::Values(
        CostCase{pc::Adapter::vga, 0, true, 1, 1},       // one block copy
        CostCase{pc::Adapter::cga, 2, false, 80, 80},    // a word at a time
        CostCase{pc::Adapter::cga, 3, false, 160, 160},  // a byte at a time
        CostCase{pc::Adapter::mda, 2, true, 1, 1},       // monochrome: the block copy
        CostCase{pc::Adapter::mda, 3, true, 1, 1},
        CostCase{pc::Adapter::vga, 1, false, 2, 3},      // one run: cursor, write, cursor back
        CostCase{pc::Adapter::vga, 1, true, 160, 161}));  // 80 runs

}  // namespace
}  // namespace mvqn::test
