// Cells and positions, selection units, horizontal visibility, going to a line.
#include "display_fixture.h"

#include "editor/common/commands.h"
#include "editor/core/dispatch.h"
#include "editor/display/cells.h"
#include "editor/display/motion.h"
#include "editor/text/lines.h"

namespace mvqn::test {
namespace {

class MotionTest : public DisplayTest {};

TEST_F(MotionTest, PositionsAndCellsMapBothWays) {
    tabWidth = 8;
    // Window rows 1..10, columns 0..40: text rows 2..9, text columns 1..39.
    Window* w = freshWindow("ab\tc\r\nxyz\n\nlast", 1, 0, 10, 40);
    ASSERT_NE(w, nullptr);
    struct Case {
        int32_t pos;
        int row, col;
    };
    for (const Case& k : {
             Case{0, 2, 1}, Case{1, 2, 2},
             Case{2, 2, 3},   // the tab starts at column 2
             Case{3, 2, 9},   // the next tab stop
             Case{4, 2, 10},  // the carriage return of the pair
             Case{6, 3, 1}, Case{8, 3, 3},
             Case{9, 3, 4},   // a lone line feed ends the line
             Case{10, 4, 1},  // the empty line
             Case{11, 5, 1}, Case{15, 5, 5},  // the end of the text
         }) {
        const ScreenCell cell = textToScreen(w, k.pos);
        EXPECT_EQ(cell.row, k.row) << k.pos;
        EXPECT_EQ(cell.col, k.col) << k.pos;
    }
    struct Back {
        int row, col;
        int32_t pos;
        int zone, loweredRow;
    };
    for (const Back& k : {
             Back{2, 5, 2, zoneText, 2},    // inside the tab
             Back{2, 9, 3, zoneText, 2},
             Back{2, 30, 5, zoneText, 2},   // past the end: the line feed of the pair
             Back{3, 20, 9, zoneText, 3},
             Back{5, 30, 15, zoneText, 5},  // past the end of the text
             Back{8, 2, 12, zoneText, 5},   // below the text: lowered onto its last row
             Back{1, 0, -1, zoneTopLeft, 1}, Back{1, 40, -1, zoneTopRight, 1},
             Back{1, 7, -1, zoneBanner, 1}, Back{10, 0, -1, zoneBottomLeft, 10},
             Back{10, 40, -1, zoneBottomRight, 10}, Back{10, 9, -1, zoneBottomFrame, 10},
             Back{4, 40, -1, zoneRightFrame, 4}, Back{4, 0, -1, zoneLeftFrame, 4},
             Back{15, 5, -1, zoneNone, 15}, Back{4, 50, -1, zoneNone, 4},
         }) {
        const ScreenHit hit = screenToText(k.row, k.col);
        EXPECT_EQ(hit.zone, k.zone) << k.row << "," << k.col;
        EXPECT_EQ(hit.pos, k.pos) << k.row << "," << k.col;
        EXPECT_EQ(hit.row, k.loweredRow) << k.row << "," << k.col;
    }
    menuLineCount = 1;
    EXPECT_EQ(screenToText(0, 5).zone, zoneMenuLine);
    menuLineCount = -1;
    EXPECT_EQ(screenToText(screenRows - 1, 5).zone, zoneMenuLine);
}

// A NUL byte is shown in a cell of its own, so both mappings count it as a
// column and the caret steps over it like any other character.
TEST_F(MotionTest, ANulByteTakesAColumn) {
    Window* w = freshWindow(std::string("ab\0cd\nx", 8), 1, 0, 10, 40);
    ASSERT_NE(w, nullptr);
    for (int32_t pos = 0; pos <= 5; ++pos) {
        const ScreenCell cell = textToScreen(w, pos);
        EXPECT_EQ(cell.col, pos + 1) << pos;
        EXPECT_EQ(screenToText(cell.row, cell.col).pos, pos) << pos;
    }
    setLoneCaret(w, 0);
    for (int32_t pos = 1; pos <= 5; ++pos) {
        dispatchCommand(kCmdRight, 0, w);
        EXPECT_EQ(selFirst, pos);
    }
    dispatchCommand(kCmdRight, 0, w);
    EXPECT_EQ(selFirst, 5) << "the line end stops a cell motion";
    setLoneCaret(w, 4);
    dispatchCommand(kCmdLeft, 0, w);
    dispatchCommand(kCmdLeft, 0, w);
    EXPECT_EQ(selFirst, 2) << "back onto the NUL";
}

TEST_F(MotionTest, RowCacheGivesTheSameAnswersInAnyOrder) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line" + std::to_string(i) + "\n";
    Window* w = freshWindow(text, 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    w->topPos = int32_t(text.find("line10"));
    w->topLine = 11;
    w->rowCacheTag = -1;
    for (int row : {12, 5, 20, 2, 12, 3}) {
        const ScreenHit hit = screenToText(row, 1);
        EXPECT_EQ(hit.pos, int32_t(text.find("line" + std::to_string(10 + row - 2) + "\n"))) << row;
    }
    // Another top position does not use the cache of the old one.
    w->topPos = 0;
    EXPECT_EQ(screenToText(12, 1).pos, int32_t(text.find("line10\n")));
}

TEST_F(MotionTest, SelectionUnits) {
    Window* w = freshWindow("foo_bar1, baz\r\nx\r\nend", 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    struct Case {
        int16_t unit;
        int32_t pos, first, last;
    };
    for (const Case& k : {
             Case{0, 2, 2, 2}, Case{0, 13, 13, 14},  // a pair is one character
             Case{1, 5, 0, 7},                         // letters, digits, underscore
             Case{1, 8, 8, 8},                         // not a word character
             Case{1, 11, 10, 12}, Case{1, 13, 13, 14},
             Case{2, 4, 0, 14}, Case{2, 15, 15, 17},
             Case{2, 20, 18, 20},                      // the last line, no line feed
         }) {
        setSelUnit(k.unit);
        int32_t first = -9, last = -9;
        unitAround(w, k.pos, first, last);
        EXPECT_EQ(first, k.first) << k.unit << " at " << k.pos;
        EXPECT_EQ(last, k.last) << k.unit << " at " << k.pos;
    }
}

TEST_F(MotionTest, MakeColumnVisible) {
    Window* w = freshWindow("text", 1, 0, 24, 41);  // 40 text columns
    ASSERT_NE(w, nullptr);
    struct Case {
        int16_t hScroll;
        int col;
        int changed;
        int16_t newScroll;
        int newCol;
    };
    for (const Case& k : {
             Case{0, 1, 0, 0, 1}, Case{0, 40, 0, 0, 40},
             Case{0, 41, 1, 21, 20},     // right of the window: half a width back
             Case{10, 0, 1, 0, 10},      // left of the window, not below 0
             Case{50, 0, 1, 30, 20},
             Case{0, 0, 0, 0, 0},        // nothing to scroll at the left edge
         }) {
        w->hScroll = k.hScroll;
        setSelectionRange(0, 0);
        int col = k.col;
        EXPECT_EQ(makeColumnVisible(w, col), k.changed) << k.hScroll << "/" << k.col;
        EXPECT_EQ(w->hScroll, k.newScroll) << k.hScroll << "/" << k.col;
        EXPECT_EQ(col, k.newCol) << k.hScroll << "/" << k.col;
    }
}

TEST_F(MotionTest, GotoLineInALowerWindowWithALargeLinesOverFind) {
    std::string text;
    for (int i = 1; i <= 100; ++i) text += "L" + std::to_string(i) + "\n";
    Window* w = freshWindow(text, 14, 0, 24, 79);  // height 10, 9 text rows
    ASSERT_NE(w, nullptr);
    linesOverFind = 30;
    EXPECT_EQ(gotoLine(w, 50, 1), 0);
    EXPECT_EQ(w->topLine, 45) << "line 50 at half the height";
    EXPECT_EQ(selFirst, int32_t(text.find("L50\n")));
    EXPECT_EQ(textToScreen(w, selFirst).row, 14 + 1 + 5);
    EXPECT_EQ(w->prevTopLine, 1);

    linesOverFind = 4;
    gotoLine(w, 2, 1);
    EXPECT_EQ(w->topLine, 1) << "no further than the first line";
    EXPECT_EQ(selFirst, int32_t(text.find("L2\n")));

    EXPECT_EQ(gotoLine(w, -1, 1), 14);
    EXPECT_EQ(w->topLine, 1);
    EXPECT_EQ(scrollLines(w, 0, 1), 2);
    EXPECT_EQ(scrollLines(w, -3, 0), 2);
    EXPECT_EQ(w->topLine, 1);
}

TEST_F(MotionTest, LineNumbersPastSixteenBits) {
    std::string text;
    for (int i = 1; i <= 40000; ++i) text += "L" + std::to_string(i) + "\n";
    Window* w = freshWindow(text, 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    linesOverFind = 0;
    EXPECT_EQ(gotoLine(w, 40000, 1), 0);
    EXPECT_EQ(w->topLine, 40000);
    EXPECT_EQ(selFirst, int32_t(text.find("L40000\n")));
    EXPECT_EQ(moveTopLines(w, 5, 0), 5);
    EXPECT_EQ(w->topLine, 39995);
    drawWindow(w);
    EXPECT_NE(shadowText(1).find(" 39995-40000 "), std::string::npos) << shadowText(1);
}

TEST_F(MotionTest, ScrollingNeverPassesTheStartOfAnUnterminatedLastLine) {
    Window* w = freshWindow("a\nb\nlast", 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(moveTopLines(w, 10, 1), 2);
    EXPECT_EQ(w->topPos, 4);
    EXPECT_EQ(w->topLine, 3);
    EXPECT_EQ(moveTopLines(w, 10, 0), 2);
    EXPECT_EQ(w->topPos, 0);
    EXPECT_EQ(w->topLine, 1);
    EXPECT_EQ(countLineFeedsBetween(w->fileId, 0, 8), 2);
}

TEST_F(MotionTest, LineNumbersCountedFromTheNearerKnownStart) {
    std::string text;
    for (int i = 1; i <= 50; ++i) text += "line " + std::to_string(i) + "\n";
    Window* w = freshWindow(text, 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    auto at = [&](int line) { return int32_t(text.find("line " + std::to_string(line) + "\n")); };
    struct Case {
        int from, to;
    };
    for (const Case& k : {Case{1, 40}, Case{40, 45}, Case{45, 2}, Case{45, 30}, Case{30, 30}, Case{9, 1}})
        EXPECT_EQ(lineNumberAt(w->fileId, at(k.from), int16_t(k.from), at(k.to)), k.to) << k.from << "->" << k.to;
}

TEST_F(MotionTest, MarkModeNeverStartsASelectionOnTheLineFeedOfAPair) {
    Window* w = freshWindow("a\r\nxyz\r\n", 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    setLoneCaret(w, 5);  // on "z", column 3
    startMarkMode(5);
    dispatchCommand(34, 0, w);  // up: column 3 lies past the end of "a"
    EXPECT_EQ(selFirst, 1) << "the carriage return, not the line feed";
    EXPECT_EQ(selLast, 5);
    dispatchCommand(35, 0, w);  // back down to column 3: only the anchor is left
    EXPECT_EQ(selFirst, 5);
    EXPECT_EQ(selLast, 5);
}

TEST_F(MotionTest, MovingUnderACoveringWindowBringsTheCaretsWindowToTheFront) {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "row " + std::to_string(i) + " of the text\n";
    Window* back = freshWindow(text, 1, 0, 24, 79);
    ASSERT_NE(back, nullptr);
    writeFile("FRONT.TXT", "front\n");
    Window* front = createWindow("FRONT.TXT", 6, 0, 14, 60, placeAtFront, drawWindowNow);
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(windowList, front);
    // The caret stays in the window behind, on row 5.
    setLoneCaret(back, int32_t(text.find("row 4 ")));
    dispatchCommand(35, 0, back);
    EXPECT_EQ(windowList, back);
    EXPECT_EQ(selWindow, back);
    EXPECT_EQ(selFirst, int32_t(text.find("row 5 ")));
}

TEST_F(MotionTest, ACaretScrolledAwayIsBroughtBackBeforeMoving) {
    Window* w = freshWindow("first\nsecond\nthird\n", 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    w->hScroll = 50;  // the caret at 0 lies left of the window
    previousCommand = 36;
    motionCommand(35);
    EXPECT_EQ(w->hScroll, 0);
    EXPECT_EQ(selFirst, 6);
    EXPECT_EQ(goalCol, 1);

    // With a remembered column the cell checked is that column's: the line
    // end reached is made visible.
    w->hScroll = 50;
    setGoalCol(30);
    previousCommand = 35;
    motionCommand(35);
    EXPECT_EQ(selFirst, 18) << "the end of \"third\"";
    EXPECT_EQ(w->hScroll, 0);
}

}  // namespace
}  // namespace mvqn::test
