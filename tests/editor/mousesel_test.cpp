// Drag tracking from the event ring: results, units, the anchor.
#include "display_fixture.h"

#include <vector>

#include "editor/core/input.h"
#include "editor/display/cells.h"
#include "editor/display/motion.h"
#include "editor/display/mousesel.h"

namespace mvqn::test {
namespace {

// Feeds pointer events through mouseCallback into the ring, then lets the tracking code read them
// back. Everything is queued before the call, because trackDrag runs until something in its input
// ends the drag.
class MouseSelectionTest : public DisplayTest {
protected:
    bool mouse() const override { return true; }
    void SetUp() override {
        DisplayTest::SetUp();
        // Window rows 1..24: text row r shows line r - 1.
        w = freshWindow("alpha beta gamma\ndelta epsilon zeta\neta theta iota\n", 1, 0, 24, 79);
        ASSERT_NE(w, nullptr);
        for (int i = 0; i < 20; ++i) host->queue("wait 1");
    }
    // A pointer event at (row, col) with buttons held.
    static void at(int row, int col, uint16_t buttons, uint16_t mask = 1) {
        // The callback takes pixels, column first, at 8 to a cell: row 3, column 8 becomes x 64, y
        // 24.
        mouseCallback(mask, buttons, uint16_t(col * 8), uint16_t(row * 8));
    }
    Window* w = nullptr;
};

// Row 3, column 8 is position 17 + 7 = 24, the "p" of "epsilon". Dragging to column 12 gives 28.
// In words, row 4, column 6 is position 41 inside "theta", so the selection runs from 23, the
// start of "epsilon", to 44. Dragging back to "gamma" keeps the end of "epsilon", 29, and starts
// at 11. In the drag events mask 4 is the release and mask 8 the second button, which makes the
// result 1 instead of 0.
TEST_F(MouseSelectionTest, DragsFromAClick) {
    struct Case {
        int16_t unit;              // the unit the click selected
        int clickRow, clickCol;
        std::vector<MouseEvent> drag;
        int result;
        int32_t first, last;
        const char* what;
    };
    // Lines start at 0, 17 ("delta epsilon zeta") and 36 ("eta theta iota");
    // the cell (row, col) of a line shows its character col - 1.
    const Case cases[] = {
        {0, 3, 8, {{1, 1, 12 * 8, 3 * 8}, {4, 0, 12 * 8, 3 * 8}}, 0, 24, 28, "characters to the release"},
        {1, 3, 8, {{1, 1, 6 * 8, 4 * 8}, {4, 0, 6 * 8, 4 * 8}}, 0, 23, 44, "words: to the end of theta"},
        {1, 3, 8, {{1, 1, 14 * 8, 2 * 8}, {4, 0, 14 * 8, 2 * 8}}, 0, 11, 29, "back: the first word stays"},
        {0, 3, 8, {{1, 1, 10 * 8, 3 * 8}, {8, 3, 10 * 8, 3 * 8}}, 1, 24, 26, "a second button, after its position"},
        {0, 3, 8, {{1, 1, 10 * 8, 3 * 8}, {1, 1, 12 * 8, 3 * 8}, {4, 0, 2 * 8, 3 * 8}}, 0, 18, 24,
         "the release position, after movements that waited"},
    };
    for (const Case& k : cases) {
        // Empties the ring, so an event the previous case left unread cannot steer this one.
        mouseRingHead = mouseRingTail = 0;
        setSelUnit(k.unit);
        // Rebuilds the selection a click would have made, since trackDrag extends what is already
        // selected.
        const int32_t pos = clampedScreenToText(w, k.clickRow, k.clickCol);
        int32_t first, last;
        unitAround(w, pos, first, last);
        setSelection(w, first, last);
        at(k.clickRow, k.clickCol, 1, 3);
        // The press is taken from the ring before the drag is queued; its index tells trackDrag
        // which event began the drag.
        const int index = takeMouseEvent();
        for (const MouseEvent& e : k.drag) mouseCallback(e.mask, e.buttons, e.x, e.y);
        EXPECT_EQ(trackDrag(w, k.clickRow, k.clickCol, index, 0), k.result) << k.what;
        EXPECT_EQ(selFirst, k.first) << k.what;
        EXPECT_EQ(selLast, k.last) << k.what;
    }
}

// The caret at 20 is row 3, column 4. The movement to column 9, position 25, was queued before the
// key and still counts, though no release ever comes.
TEST_F(MouseSelectionTest, AKeyEndsTheDrag) {
    setSelUnit(0);
    setLoneCaret(w, 20);
    at(3, 4, 1, 3);
    const int index = takeMouseEvent();
    at(3, 9, 1);
    pc::machine::pushKey('q', 0x10);
    EXPECT_EQ(trackDrag(w, 3, 4, index, 0), 0);
    EXPECT_EQ(selFirst, 20);
    EXPECT_EQ(selLast, 25);
    uint16_t key = 0;
    EXPECT_TRUE(pc::bios::peekKey(key)) << "the key stays for the main loop";
    EXPECT_EQ(key & 0xFF, 'q');
}

// Column 8 of the first text row would be position 7, yet the selection reaches 0: beyond the edge
// the first text cell decides, not the pointer's column.
TEST_F(MouseSelectionTest, BeyondTheWindowAtTheTextsEdge) {
    // The text cannot scroll further: the selection still reaches the
    // character under the first or last text cell.
    struct Case {
        int row;  // of the pointer, on or beyond a frame row
        int32_t first, last;
        const char* what;
    };
    for (const Case& k : {Case{1, 0, 24, "above, at the top of the text"},
                          Case{0, 0, 24, "on the menu line row above the window"}}) {
        mouseRingHead = mouseRingTail = 0;
        setSelUnit(0);
        setLoneCaret(w, 24);
        at(3, 8, 1, 3);
        const int index = takeMouseEvent();
        at(k.row, 8, 1);
        // Stands in for a release; without it the drag would have no end.
        pc::machine::pushKey('q', 0x10);
        EXPECT_EQ(trackDrag(w, 3, 8, index, 0), 0) << k.what;
        EXPECT_EQ(w->topPos, 0) << k.what;
        EXPECT_EQ(selFirst, k.first) << k.what;
        EXPECT_EQ(selLast, k.last) << k.what;
        // The key that ended the drag is still in the buffer and is drained, so that the next case
        // starts with none.
        uint16_t key = 0;
        while (pc::bios::peekKey(key)) pc::bios::readKey();
    }
}

// The cases build on each other. The first extends "epsilon" to the end of "theta", 23 to 44; the
// second clicks in "alpha" and moves the start to 0 while the end stays at 44. Reordering them
// changes the expected numbers.
TEST_F(MouseSelectionTest, ExtendCommand) {
    setSelUnit(1);
    setSelection(w, 23, 29);  // "epsilon"
    struct Case {
        int row, col;
        int32_t first, last;
        const char* what;
    };
    for (const Case& k : {Case{4, 6, 23, 44, "after: from the first unit to theta"},
                          Case{2, 2, 0, 44, "before: backward, keeping the end"}}) {
        mouseRingHead = mouseRingTail = 0;
        at(k.row, k.col, 1, 3);
        const int index = takeMouseEvent();
        // The release is already waiting, so the extension ends where it was clicked.
        at(k.row, k.col, 0, 4);
        EXPECT_EQ(extendWithMouse(w, clampedScreenToText(w, k.row, k.col), k.row, k.col, index), 0);
        EXPECT_EQ(selFirst, k.first) << k.what;
        EXPECT_EQ(selLast, k.last) << k.what;
    }
    // A window created in front does not take the selection with it, which the second assertion
    // makes sure of before the call is tried on it.
    Window* other = createWindow("CASE1.TXT", 5, 5, 15, 60, placeAtFront, drawWindowNow);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, selWindow);
    EXPECT_EQ(extendWithMouse(other, 0, 6, 6, 0), 0);
    EXPECT_EQ(selWindow, w) << "only the selection window extends";
}

}  // namespace
}  // namespace mvqn::test
