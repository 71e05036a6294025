/*
 * Drives the emulated mouse from two sides, scripts fed through a headless host and direct calls
 * that put pointer, buttons and wheel in place, and checks what a program would see. In the script
 * tests, calls() installs record() as the event handler, polls until the script runs out and
 * returns the text that record() gathered in gCalls. The other tests ask for status, cursor or
 * pointer state straight after each change. Machine, profile and host are global, so the fixture
 * puts them back around each test. Script positions are rows and columns of text, while the mouse
 * answers in units of 8 per cell.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pc/bios.h"
#include "pc/host/headless.h"
#include "pc/mouse.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace {

using namespace pc;

// Shared by record() and the tests because the handler is a plain function and can't carry a
// string of its own.
std::string gCalls;

// Appends one call as text, with " | " before all but the first. The mask and shift flags are
// hexadecimal but buttons is decimal, so a wheel step of 1, 0100h, reads b256.
void record(uint16_t mask, uint16_t buttons, uint16_t x, uint16_t y) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%02X b%d %d,%d s%02X", gCalls.empty() ? "" : " | ", mask, buttons, x, y,
                  bios::shiftFlags());
    gCalls += buf;
}

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        setProfile(Profile{});
        resetMachine();
        gCalls.clear();
    }
    // A host is a local of the test that made it, so the pointer to it must not carry over into
    // the next test.
    void TearDown() override { setHost(nullptr); }

    // Carries out the script line by line with the handler installed for
    // mask, after asking for the wheel when wheel is set.
    static std::string calls(const std::string& script, uint16_t mask = 0x7F, bool wheel = false) {
        gCalls.clear();
        // Each script starts on a fresh machine, so a key or button still held at the end of one
        // case can't colour the next.
        resetMachine();
        HeadlessHost host(script);
        setHost(&host);
        // The reset has to come before checkWheel(), because a reset turns the wheel off again.
        EXPECT_EQ(mouse::reset(), 0xFFFF);
        if (wheel) {
            EXPECT_EQ(mouse::checkWheel(), 0x574D);
        }
        mouse::setEventHandler(mask, record);
        try {
            // The loop has no exit of its own: once the script has no lines left, pollInput throws
            // ProgramExit with status 124.
            for (;;) host.pollInput(InputWait::idle);
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.status, 124);
        }
        // Must happen before host goes out of scope on return.
        setHost(nullptr);
        return gCalls;
    }
};

// The first number of a call adds up what happened: 01 moved, 02 and 04 left pressed and released,
// 08 and 10 right, 20 middle pressed. "mouse press 3 4 left" from the origin moves and presses at
// once, so 01 + 02 = 03, at x = 4 * 8 = 32 and y = 3 * 8 = 24. A click is two calls, and its
// release carries no buttons.
TEST_F(MouseTest, HostEventsBecomeHandlerCalls) {
    struct Case {
        const char* script;
        uint16_t mask;
        const char* calls;
    } cases[] = {
        {"mouse move 3 4", 0x7F, "01 b0 32,24 s00"},
        {"mouse press 3 4 left", 0x7F, "03 b1 32,24 s00"},
        {"mouse move 3 4\nmouse press 3 4 left\nmouse release 3 4", 0x7F,
         "01 b0 32,24 s00 | 02 b1 32,24 s00 | 04 b0 32,24 s00"},
        {"mouse click 0 0 right", 0x7F, "09 b2 0,0 s00 | 10 b0 0,0 s00"},
        {"mouse press 1 1 left\nmouse press 1 1 right", 0x7F, "03 b1 8,8 s00 | 08 b3 8,8 s00"},
        {"mouse press 1 1 left+right\nmouse release 1 1", 0x7F, "0B b3 8,8 s00 | 14 b0 8,8 s00"},
        {"mouse press 24 79 middle\nmouse move 20 70 middle", 0x7F, "21 b4 632,192 s00 | 01 b4 560,160 s00"},
        {"hold shift\nmouse click 2 3 left", 0x7F, "03 b1 24,16 s02 | 04 b0 24,16 s02"},
        {"hold ctrl+alt\nmouse press 2 3 left", 0x7F, "03 b1 24,16 s0C"},
        // The handler sees only what its mask asks for.
        {"mouse move 5 5\nmouse click 5 5 left", 0x04, "04 b0 40,40 s00"},
        {"mouse press 5 5 left\nmouse move 6 6 left", 0x02, "02 b1 40,40 s00"},
    };
    for (const Case& c : cases) EXPECT_EQ(calls(c.script, c.mask), c.calls) << c.script;
}

// The movement is the signed high byte of buttons: FD00 is 3 notches up.
TEST_F(MouseTest, WheelOnlyWhenAskedFor) {
    struct Case {
        const char* script;
        uint16_t mask;
        bool wheel;
        const char* calls;
    } cases[] = {
        {"mouse move 3 4\nmouse wheel 3 4 1", 0xFF, true, "01 b0 32,24 s00 | 80 b256 32,24 s00"},
        {"mouse move 3 4\nmouse wheel 3 4 -3", 0xFF, true, "01 b0 32,24 s00 | 80 b64768 32,24 s00"},
        {"mouse move 3 4\nmouse wheel 3 4 127", 0xFF, true, "01 b0 32,24 s00 | 80 b32512 32,24 s00"},
        // The pointer moves there first; a button held stays in the low byte.
        {"mouse press 1 1 left\nmouse wheel 2 2 2", 0xFF, true,
         "03 b1 8,8 s00 | 01 b1 16,16 s00 | 80 b513 16,16 s00"},
        {"hold ctrl\nmouse move 3 4\nmouse wheel 3 4 1", 0x80, true, "80 b256 32,24 s04"},
        // A program that never called 11h, or a handler without the bit, sees no wheel.
        {"mouse move 3 4\nmouse wheel 3 4 1", 0xFF, false, "01 b0 32,24 s00"},
        {"mouse move 3 4\nmouse wheel 3 4 1", 0x7F, true, "01 b0 32,24 s00"},
    };
    for (const Case& c : cases) EXPECT_EQ(calls(c.script, c.mask, c.wheel), c.calls) << c.script;
}

TEST_F(MouseTest, StatusCarriesTheWheel) {
    mouse::reset();
    uint16_t b, x, y;
    machine::mouseWheel(2, 2, 1);
    mouse::getStatus(b, x, y);
    EXPECT_EQ(b, 0) << "not asked for: no wheel";
    EXPECT_EQ(mouse::checkWheel(), 0x574D);
    machine::mouseState(2, 2, mouse::kRight);
    // Movement adds up between reads: 2 + 3 = 5 notches, read as 0500h with the button in the low
    // byte. The read then clears it but leaves the button.
    machine::mouseWheel(2, 2, 2);
    machine::mouseWheel(2, 2, 3);
    mouse::getStatus(b, x, y);
    EXPECT_EQ(b, 0x0500 | mouse::kRight);
    mouse::getStatus(b, x, y);
    EXPECT_EQ(b, mouse::kRight) << "read once";
    // Three times -100 would be -300, which a signed byte can't hold; the sum stops at -128, 80h
    // in the high byte.
    for (int i = 0; i < 3; ++i) machine::mouseWheel(2, 2, -100);
    mouse::getStatus(b, x, y);
    EXPECT_EQ(b, 0x8000 | mouse::kRight) << "clamped at -128";
    mouse::reset();
    machine::mouseWheel(2, 2, 1);
    mouse::getStatus(b, x, y);
    EXPECT_EQ(b, 0) << "a reset turns the wheel off";

    Profile p;
    p.mouse = false;
    setProfile(p);
    resetMachine();
    EXPECT_EQ(mouse::checkWheel(), 0);
}

TEST_F(MouseTest, PositionsAreClampedToTheRanges) {
    mouse::reset();
    mouse::setHorizontalRange(80, 16);  // swapped bounds are taken in order
    mouse::setVerticalRange(8, 96);
    uint16_t b, x, y;
    // Cell 24,79 is x 632, y 192, outside both ranges, so each coordinate stops at its upper
    // bound.
    machine::mouseState(24, 79, 0);
    mouse::getStatus(b, x, y);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 96);
    machine::mouseState(0, 0, 0);
    mouse::getStatus(b, x, y);
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 8);
    // setPosition takes mouse units, not cells: 43 drops to the cell boundary at 40, and 1000 is
    // held at 96.
    mouse::setPosition(43, 1000);
    mouse::getStatus(b, x, y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 96);
}

TEST_F(MouseTest, StatusPollingSeesAClickAndTakesLinesAsAQuery) {
    HeadlessHost host("mouse click 4 2 left\nkey a");
    setHost(&host);
    mouse::reset();
    uint16_t b, x, y;
    mouse::getStatus(b, x, y);  // first empty query: only checks
    EXPECT_EQ(b, 0);
    mouse::getStatus(b, x, y);  // second: takes the click
    EXPECT_EQ(b, mouse::kLeft) << "a press already released shows once";
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 32);
    mouse::getStatus(b, x, y);  // the release is news: no line taken
    EXPECT_EQ(b, 0);
    uint16_t k;
    // Keyboard and mouse queries share one count of empty queries. The release just reported
    // started it again, so this query may only check and the next one takes "key a".
    EXPECT_FALSE(bios::peekKey(k)) << "nothing new since the release: only checks";
    EXPECT_TRUE(bios::peekKey(k)) << "the second empty query in a row waits";
    EXPECT_EQ(k & 0xFF, 'a');
}

TEST_F(MouseTest, AShownHardwarePointerIsTheDisplaysCursor) {
    mouse::reset();
    bios::setCursorPos(2, 3);
    mouse::setTextCursor(1, 1, 6);
    mouse::setPosition(80, 40);
    machine::CursorState c = machine::cursor();
    // Row and column are packed into one number for a single comparison, so row 2, column 3 is
    // 203. The pointer at 80,40 is column 10, row 5, or 510.
    EXPECT_EQ(c.row * 100 + c.col, 203) << "hidden pointer: the BIOS cursor";
    mouse::show();
    c = machine::cursor();
    EXPECT_EQ(c.row * 100 + c.col, 510);
    EXPECT_EQ(c.start, 1);
    EXPECT_EQ(c.end, 6);
    EXPECT_TRUE(c.visible);
    machine::mouseState(7, 8, 0);
    c = machine::cursor();
    EXPECT_EQ(c.row * 100 + c.col, 708);
    mouse::setTextCursor(0, 0xFFFF, 0x7700);  // software pointer: the BIOS cursor again
    c = machine::cursor();
    EXPECT_EQ(c.row * 100 + c.col, 203);
}

TEST_F(MouseTest, ResetShowHideAndNoDriver) {
    int buttons = 0;
    EXPECT_EQ(mouse::reset(&buttons), 0xFFFF);
    EXPECT_GE(buttons, 2);
    EXPECT_FALSE(mouse::pointerShown());
    mouse::show();
    EXPECT_TRUE(mouse::pointerShown());
    // Shows don't add up: after two of them a single hide is enough to hide the pointer.
    mouse::show();  // never above shown
    mouse::hide();
    EXPECT_FALSE(mouse::pointerShown());
    mouse::show();
    EXPECT_TRUE(mouse::pointerShown());

    Profile p;
    p.mouse = false;
    setProfile(p);
    resetMachine();
    EXPECT_FALSE(mouse::installed());
    EXPECT_EQ(mouse::reset(&buttons), 0);
    EXPECT_EQ(buttons, 0);
    // Without a driver the handler is never called, even for a press that would otherwise match
    // its mask.
    mouse::setEventHandler(0x7F, record);
    machine::mouseState(1, 1, mouse::kLeft);
    EXPECT_EQ(gCalls, "");
}

}  // namespace
