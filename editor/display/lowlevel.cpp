/*
 * Chooses the text mode, adapter class and screen segment, then sets up the screen and mouse from
 * them and turns driver events into editor input. initLowlevel resets what probeVideo finds, so it
 * has to run before the probe, and the probe before setupScreenAndMouse. After that the driver
 * calls mouseCallback, which feeds the wheel motion and the event ring.
 */
#include "editor/display/lowlevel.h"

#include "editor/common/options.h"
#include "editor/display/screen.h"
#include "editor/services/dosio.h"
#include "editor/services/mousering.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/memory.h"
#include "pc/mouse.h"

namespace mvqn {

int16_t initialVideoMode = 3;
int16_t videoType = 1;
int16_t mouseSpeed = 4;
int16_t noMousePointerX = 0;
int16_t noMousePointerY = 0;

void probeVideo() {
    int mode = pc::bios::getVideoMode();
    if (mode == 4) mode = 3;
    else if (mode == 5 || mode == 6) mode = 2;
    if (mode != pc::bios::getVideoMode()) pc::bios::setVideoMode(mode);
    initialVideoMode = static_cast<int16_t>(mode);
    setScreenSegment(mode == 7 ? pc::bios::kMonoPageSegment : pc::bios::kColourPageSegment);

    switch (pc::peekb(pc::bda::kSeg, pc::bda::kEgaSwitches) & 0x0F) {
    case 9: videoType = 2; break;
    case 10: case 11: videoType = 0; break;
    default: videoType = 1; break;
    }
    int active = 0;
    // 0x1A back means the BIOS knows this VGA call, which overrides the class taken from the EGA
    // switches.
    if (pc::bios::displayCombination(active) == 0x1A) {
        videoType = 3;
        setScreenSegment(pc::bios::kColourPageSegment);
    }
}

void initLowlevel() {
    initialVideoMode = 3;
    videoType = 1;
    mouseSpeed = 4;
    noMousePointerX = noMousePointerY = 0;
    setPointer(0, 0);
}

namespace {
constexpr uint16_t kConditionMask = 0x7F;
constexpr uint16_t kWheelPresent = 0x574D;  // what the wheel check answers when the driver has it

void pointerShape(uint8_t& start, uint8_t& end) {
    if (screenSeg == pc::bios::kMonoPageSegment) {
        start = 4;
        end = 9;
    } else {
        start = 2;
        end = 5;
    }
}

}  // namespace

void setupScreenAndMouse(int row, int col, bool setMode) {
    int rows = screenRows;
    if (setMode) {
        if (videoType == 3) {
            // The scan line choice takes effect at the next mode set, so it has to come first; 350
            // lines of 8-line characters give 43 rows.
            pc::bios::selectScanLines(lines43 ? 350 : 400);
            pc::bios::setVideoMode(3);
        } else {
            pc::bios::setVideoMode(initialVideoMode);
        }
        if (lines43 && (videoType == 2 || videoType == 3)) {
            // Loaded after the mode set, which would bring back the default font.
            pc::bios::loadFont8x8();
            rows = 43;
        } else {
            rows = 25;
        }
    }
    setScreenRows(rows);
    uint8_t start, end;
    pointerShape(start, end);

    // The vector is tested first because calling the driver through a null vector would jump to
    // address 0.
    if (pc::dos::getVector(0x33) == 0 || pc::mouse::reset() != 0xFFFF) {
        setMousePresent(0);
        cursorOn(0, lines43);
        setCursorPos(0, 0);
        noMousePointerX = int16_t(col * 8);
        noMousePointerY = int16_t(row * 8);
        return;
    }
    setMousePresent(1);
    pc::mouse::setTextCursor(1, start, end);
    // Pixels count 8 to a cell, so 25 rows give 0 to 192, the top of the last row.
    pc::mouse::setVerticalRange(0, uint16_t(screenRows * 8 - 8));
    pc::mouse::setPosition(uint16_t(col * 8), uint16_t(row * 8));
    setPointer(int16_t(col * 8), int16_t(row * 8));
    pc::mouse::setMickeyRatio(uint16_t(mouseSpeed), uint16_t(mouseSpeed * 2));
    pc::mouse::show();
    emptyMouseRing();
    // The wheel extension, where the driver has it (the reset above ends it).
    const bool wheel = pc::mouse::checkWheel() == kWheelPresent;
    pc::mouse::setEventHandler(uint16_t(kConditionMask | (wheel ? pc::mouse::kWheel : 0)), mouseCallback);
}

void resetMouse() {
    if (mousePresent) pc::mouse::reset();
}

void mouseCallback(uint16_t mask, uint16_t buttons, uint16_t x, uint16_t y) {
    // The wheel count is the signed high byte of buttons; an event with nothing but wheel motion
    // stops here and stays out of the ring.
    if (mask & pc::mouse::kWheel) {
        addWheelMotion(int8_t(buttons >> 8));
        setPointer(int16_t(x), int16_t(y));
        mask &= uint16_t(~pc::mouse::kWheel);
        if (mask == 0) return;
    }
    pushMouseEvent(mask, uint16_t(buttons & 0xFF), x, y);
}

}  // namespace mvqn
