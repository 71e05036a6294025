// The block scans, the mouse event ring, the mouse set-up and the CGA copies.
#include "display_fixture.h"

#include <cstring>
#include <string>

#include "editor/core/input.h"
#include "pc/mouse.h"

namespace mvqn::test {
namespace {

// The pointer looks into the string's own storage, so it holds only while that string lives and is
// unchanged.
const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(LowLevelScans, TableOfCases) {
    struct Case {
        std::string text;
        // two is the index just past the first match and twoBack the index of the last match
        // itself: in "xxBxxax" the B at 2 gives 3 and the a at 5 gives 5. afterLineFeed is not a
        // position but the count of bytes left after the first line feed: "x\n\n\n" has it at 1 of
        // 4 bytes, leaving 2. Without a match all three are -1.
        int32_t two, twoBack, lineFeeds, afterLineFeed;  // scans for 'a' or 'B'
    };
    const Case cases[] = {
        {"", -1, -1, 0, -1},
        {"xyz", -1, -1, 0, -1},
        {"a", 1, 0, 0, -1},
        {"xxBxxax", 3, 5, 0, -1},
        {"\nxa\nB", 3, 4, 2, 4},
        {"abc\n", 1, 0, 1, 0},
        {"x\n\n\n", -1, -1, 3, 2},
    };
    for (const Case& k : cases) {
        const int32_t n = int32_t(k.text.size());
        EXPECT_EQ(scanTwo(bytes(k.text), n, 'a', 'B'), k.two) << k.text;
        EXPECT_EQ(scanTwoBack(bytes(k.text), n, 'a', 'B'), k.twoBack) << k.text;
        EXPECT_EQ(countLineFeeds(bytes(k.text), n), k.lineFeeds) << k.text;
        EXPECT_EQ(findLineFeed(bytes(k.text), n), k.afterLineFeed) << k.text;
    }
    // The same byte given twice must still stop at the first match.
    EXPECT_EQ(scanTwo(bytes("qqq"), 3, 'q', 'q'), 1);
}

TEST(LowLevelFill, FillsWordsLowByteFirst) {
    uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // The count is in words, so 3 fills six bytes; the two 9s left at the end show that nothing is
    // written beyond them.
    fillWords(0x1F41, buffer, 3);
    const uint8_t expected[8] = {0x41, 0x1F, 0x41, 0x1F, 0x41, 0x1F, 9, 9};
    EXPECT_EQ(std::memcmp(buffer, expected, 8), 0);
}

TEST(LowLevelRing, CallbackAdvancesTheHeadAndWrapsAfterThirtyEntries) {
    initLoopState();
    // The head moves before the event is stored, so after a reset the first event lands in slot 1,
    // not slot 0.
    mouseCallback(2, 1, 80, 16);
    EXPECT_EQ(mouseRingHead, 1);
    EXPECT_EQ(mouseEventRing[1].mask, 2);
    EXPECT_EQ(mouseEventRing[1].buttons, 1);
    EXPECT_EQ(mouseEventRing[1].x, 80);
    EXPECT_EQ(mouseEventRing[1].y, 16);
    // These fill slots 2 to 29 with x from 0 to 27, then wrap to put x = 28 in slot 0.
    for (int i = 0; i < 29; ++i) mouseCallback(1, 0, uint16_t(i), 0);
    EXPECT_EQ(mouseRingHead, 0);
    EXPECT_EQ(mouseEventRing[0].x, 28);
    // Thirty unread events: the oldest gives way, the ring never looks empty.
    ASSERT_TRUE(mouseEventPending());
    EXPECT_EQ(mouseEventRing[takeMouseEvent()].x, 0) << "the first event gave way";
    mouseCallback(4, 0, 7, 8);
    EXPECT_EQ(mouseRingHead, 1);
    EXPECT_EQ(mouseEventRing[1].mask, 4);
    int unread = 0;
    // One slot stays free to tell full from empty: 29 events were held, one was taken and one
    // added. The bound of 40 ends the loop even if the ring never reports empty.
    while (mouseEventPending() && unread < 40) {
        takeMouseEvent();
        ++unread;
    }
    EXPECT_EQ(unread, 29);
}

// The parameter decides whether the fixture has a mouse, so the same body runs with and without
// one.
class MouseSetupTest : public DisplayTest, public ::testing::WithParamInterface<bool> {
    bool mouse() const override { return GetParam(); }
};

TEST_P(MouseSetupTest, SetsModeAndFindsTheMouse) {
    videoType = 3;
    initialVideoMode = 3;
    mouseRingHead = 7;
    mouseRingTail = 3;
    // Row 5 and column 10 become y 40 and x 80, at 8 units a cell.
    setupScreenAndMouse(5, 10, true);
    EXPECT_EQ(screenRows, 25);
    EXPECT_EQ(pc::bios::getVideoMode(), 3);
    EXPECT_EQ(mousePresent, GetParam() ? 1 : 0);
    if (GetParam()) {
        uint16_t buttons, x, y;
        pc::mouse::getStatus(buttons, x, y);
        EXPECT_EQ(x, 80);
        EXPECT_EQ(y, 40);
        EXPECT_TRUE(pc::mouse::pointerShown());
        EXPECT_EQ(mouseRingHead, 0);
        EXPECT_EQ(mouseRingTail, 0);
        // Events now arrive through the callback.
        pc::machine::mouseState(3, 4, pc::mouse::kLeft);
        EXPECT_EQ(mouseRingHead, 1);
        EXPECT_EQ(mouseEventRing[1].buttons, pc::mouse::kLeft);
        EXPECT_EQ(mouseEventRing[1].x, 32);
        EXPECT_EQ(mouseEventRing[1].y, 24);
    } else {
        // Without a mouse the starting position is kept in these variables, in the same units.
        EXPECT_EQ(noMousePointerX, 80);
        EXPECT_EQ(noMousePointerY, 40);
        EXPECT_FALSE(pc::machine::cursor().visible);
        int row, col;
        pc::bios::getCursorPos(row, col);
        EXPECT_EQ(row, 0);
        EXPECT_EQ(col, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Mouse, MouseSetupTest, ::testing::Bool());

using CgaCopyTest = DisplayTest;

TEST_F(CgaCopyTest, WordsAndBytesReachThePage) {
    pc::bios::setVideoMode(3);
    const uint8_t cells[6] = {'a', 0x1E, 'b', 0x2F, 'c', 0x07};
    // Offsets are in bytes, two to a cell, so 160 is the start of row 1 on an 80-column page. The
    // byte copy below starts at an odd offset, on an attribute byte, and has an odd length.
    cgaCopyWords(160, cells, 3);
    EXPECT_EQ(std::memcmp(pc::bios::page() + 160, cells, 6), 0);
    cgaCopyBytes(320 + 1, cells, 5);
    EXPECT_EQ(std::memcmp(pc::bios::page() + 321, cells, 5), 0);
}

}  // namespace
}  // namespace mvqn::test

namespace mvqn::test {
namespace {

class MouseResetTest : public DisplayTest {
    bool mouse() const override { return true; }
    pc::Adapter adapter() const override { return pc::Adapter::cga; }
};

TEST_F(MouseResetTest, VideoModeOnlyWithSetModeThenThePointerWithinTheRows) {
    const struct {
        bool setMode;
        int16_t type, initial;
        int modeBefore, modeAfter;
    } cases[] = {
        {true, 3, 7, 2, 3},   // VGA: always mode 3
        {true, 1, 2, 3, 2},   // otherwise the initial mode again
        {false, 1, 3, 2, 2},  // the mouse re-set leaves the mode alone
    };
    for (const auto& c : cases) {
        videoType = c.type;
        initialVideoMode = c.initial;
        pc::bios::setVideoMode(c.modeBefore);
        pc::bios::setCursorPos(3, 3);
        // Written at the cursor just set, and only after the mode set above, which would clear it.
        // It marks whether the set-up sets the mode again.
        pc::bios::writeCharAttr('K', 0x07, 1);
        mouseRingHead = mouseRingTail = 9;
        setupScreenAndMouse(5, 10, c.setMode);
        EXPECT_EQ(pc::bios::getVideoMode(), c.modeAfter) << c.setMode;
        EXPECT_EQ(pc::bios::page()[(3 * 80 + 3) * 2] == 'K', !c.setMode) << "a mode set clears the page";
        EXPECT_EQ(mouseRingHead, 0);
        EXPECT_EQ(mouseRingTail, 0);
        // The vertical range ends on the last row: a pointer taken further
        // down is reported there.
        pc::machine::mouseState(40, 10, 0);
        // Row 40 would give y 320; with 25 rows the report stops at 192. The head is the slot of
        // the newest event.
        EXPECT_EQ(mouseEventRing[mouseRingHead].y, (screenRows - 1) * 8) << c.setMode;
    }
}

}  // namespace
}  // namespace mvqn::test
