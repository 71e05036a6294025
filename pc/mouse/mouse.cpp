// The int 33h mouse driver in text mode: one pointer cell is 8 x 8 pixels.
#include <algorithm>

#include "pc/bios.h"
#include "pc/bios/internal.h"
#include "pc/input.h"
#include "pc/mouse.h"
#include "pc/mouse/internal.h"
#include "pc/profile.h"

namespace pc::mouse {

namespace {

struct Driver {
    int hideLevel = -1;           // 0 = shown; hide/show move it, reset sets -1
    uint16_t x = 0, y = 0;        // pixels, multiples of 8
    uint16_t buttons = 0;
    uint16_t pressedSince = 0;    // buttons pressed since the last status read
    uint16_t shownButtons = 0, shownX = 0xFFFF, shownY = 0xFFFF;  // the last status read's answer
    uint16_t minX = 0, maxX = 639, minY = 0, maxY = 199;
    uint16_t handlerMask = 0;
    Handler handler = nullptr;
    uint16_t cursorType = 0, cursorA = 0xFFFF, cursorB = 0x7700;
    uint16_t mickeyX = 8, mickeyY = 16;
    bool wheelOn = false;         // the program asked for the wheel (11h)
    int wheelSince = 0;           // notches since the last status read, -128..127
};
Driver gDriver;

int clampWheel(int notches) { return std::clamp(notches, -128, 127); }

// The wheel's movement as the high byte of a button word.
uint16_t wheelByte(int notches) { return uint16_t(uint8_t(int8_t(clampWheel(notches))) << 8); }

uint16_t clampTo(int v, uint16_t lo, uint16_t hi) {
    return uint16_t(std::clamp(v, int(lo), int(hi)) & ~7);
}

void defaults() {
    int rows = bios::textRows();
    gDriver = Driver{};
    gDriver.maxY = uint16_t(rows * 8 - 1);
    // The driver starts with the pointer in the middle of the screen.
    gDriver.x = 320;
    gDriver.y = uint16_t((rows / 2) * 8);
    gDriver.shownX = gDriver.x;
    gDriver.shownY = gDriver.y;
}

}  // namespace

void resetDriver() { defaults(); }

bool installed() { return profile().mouse; }

uint16_t reset(int* buttons) {
    if (!installed()) {
        if (buttons) *buttons = 0;
        return 0;
    }
    defaults();
    bios::touchPage();
    if (buttons) *buttons = 3;
    return 0xFFFF;
}

void show() {
    if (gDriver.hideLevel < 0) ++gDriver.hideLevel;
    bios::touchPage();
}

void hide() {
    --gDriver.hideLevel;
    bios::touchPage();
}

bool pointerShown() { return installed() && gDriver.hideLevel == 0; }

void getStatus(uint16_t& buttons, uint16_t& x, uint16_t& y) {
    if (!installed()) {
        buttons = x = y = 0;
        return;
    }
    // A press that was already released again still shows once, as a
    // driver sampling the real button would have seen it held.
    auto answer = [] { return uint16_t(gDriver.buttons | gDriver.pressedSince); };
    // A status read is a query for input. One that tells the program of a
    // change found input; one that tells nothing new found nothing pending,
    // so a program waiting for a release it has already been given is not
    // taken for a program waiting for more.
    if (answer() == gDriver.shownButtons && gDriver.x == gDriver.shownX && gDriver.y == gDriver.shownY &&
        gDriver.wheelSince == 0)
        input::emptyQuery();
    else
        input::activity();
    buttons = answer();
    gDriver.shownButtons = buttons;
    buttons |= wheelByte(gDriver.wheelSince);
    gDriver.wheelSince = 0;
    gDriver.pressedSince = 0;
    x = gDriver.x;
    y = gDriver.y;
    gDriver.shownX = x;
    gDriver.shownY = y;
}

void setPosition(uint16_t x, uint16_t y) {
    gDriver.x = clampTo(x, gDriver.minX, gDriver.maxX);
    gDriver.y = clampTo(y, gDriver.minY, gDriver.maxY);
    if (pointerShown()) bios::touchPage();
}

void setHorizontalRange(uint16_t min, uint16_t max) {
    if (min > max) std::swap(min, max);
    gDriver.minX = min;
    gDriver.maxX = max;
    setPosition(gDriver.x, gDriver.y);
}

void setVerticalRange(uint16_t min, uint16_t max) {
    if (min > max) std::swap(min, max);
    gDriver.minY = min;
    gDriver.maxY = max;
    setPosition(gDriver.x, gDriver.y);
}

void setTextCursor(uint16_t type, uint16_t a, uint16_t b) {
    gDriver.cursorType = type;
    gDriver.cursorA = a;
    gDriver.cursorB = b;
    bios::touchPage();
}

bool hardwarePointer(int& row, int& col, uint8_t& start, uint8_t& end) {
    if (!pointerShown() || gDriver.cursorType != 1) return false;
    row = gDriver.y / 8;
    col = gDriver.x / 8;
    start = uint8_t(gDriver.cursorA);
    end = uint8_t(gDriver.cursorB);
    return true;
}

void setEventHandler(uint16_t mask, Handler handler) {
    gDriver.handler = handler;
    gDriver.handlerMask = handler ? mask : 0;
}

void setMickeyRatio(uint16_t horizontal, uint16_t vertical) {
    gDriver.mickeyX = horizontal;
    gDriver.mickeyY = vertical;
}

uint16_t checkWheel() {
    if (!installed()) return 0;
    gDriver.wheelOn = true;
    gDriver.wheelSince = 0;
    return 0x574D;
}

void hostWheel(int row, int col, int notches) {
    // To a program that never asked, the wheel is not there: not even a motion.
    if (!installed() || !gDriver.wheelOn) return;
    hostEvent(row, col, gDriver.buttons);  // the pointer gets there first, as a motion
    if (notches == 0) return;
    gDriver.wheelSince = clampWheel(gDriver.wheelSince + clampWheel(notches));
    input::activity();
    if ((gDriver.handlerMask & kWheel) && gDriver.handler)
        gDriver.handler(kWheel, uint16_t(wheelByte(notches) | gDriver.buttons), gDriver.x, gDriver.y);
}

void hostEvent(int row, int col, uint16_t buttons) {
    if (!installed()) return;
    buttons &= kLeft | kRight | kMiddle;
    uint16_t x = clampTo(col * 8, gDriver.minX, gDriver.maxX);
    uint16_t y = clampTo(row * 8, gDriver.minY, gDriver.maxY);
    uint16_t mask = 0;
    if (x != gDriver.x || y != gDriver.y) mask |= kMoved;
    uint16_t down = buttons & ~gDriver.buttons, up = gDriver.buttons & ~buttons;
    if (down & kLeft) mask |= kLeftDown;
    if (up & kLeft) mask |= kLeftUp;
    if (down & kRight) mask |= kRightDown;
    if (up & kRight) mask |= kRightUp;
    if (down & kMiddle) mask |= kMiddleDown;
    if (up & kMiddle) mask |= kMiddleUp;
    gDriver.x = x;
    gDriver.y = y;
    gDriver.buttons = buttons;
    gDriver.pressedSince |= down;
    if (mask) input::activity();
    if ((mask & kMoved) && pointerShown()) bios::touchPage();
    uint16_t wanted = mask & gDriver.handlerMask;
    if (wanted && gDriver.handler) gDriver.handler(wanted, buttons, x, y);
}

}  // namespace pc::mouse
