/*
 * Prepares the text screen and the mouse, collects the driver's events, and supplies byte scans
 * and retrace-timed screen copies. setupScreenAndMouse settles screenRows first, because the
 * pointer's vertical range depends on it, and registers mouseCallback last. From then on each
 * event advances the ring and updates pointerX and pointerY. The scans keep no state, but their
 * results count differently: scanTwo gives one past the hit, scanTwoBack its index, findLineFeed
 * the bytes behind it.
 */
#include "editor/core/lowlevel.h"

#include <cstring>

#include "editor/config/options.h"
#include "editor/core/dosio.h"
#include "editor/core/startup.h"
#include "editor/display/screen.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/mouse.h"

namespace mvqn {

int16_t mouseSpeed = 4;
int16_t noMousePointerX = 0;
int16_t noMousePointerY = 0;
int16_t pointerX = 0;
int16_t pointerY = 0;

void initLowlevel() {
    mouseSpeed = 4;
    noMousePointerX = noMousePointerY = 0;
    pointerX = pointerY = 0;
}

namespace {
constexpr uint16_t kStatusPort = 0x3DA;  // CGA status: bit 0 = horizontal retrace
constexpr uint16_t kConditionMask = 0x7F;

// Segment 0xB000 is monochrome text, whose taller character cells put the pointer's scan lines
// lower.
void pointerShape(uint8_t& start, uint8_t& end) {
    if (screenSeg == 0xB000) {
        start = 4;
        end = 9;
    } else {
        start = 2;
        end = 5;
    }
}

// Waits for the start of a horizontal retrace. Bounded, so that a status
// port that never changes cannot hang the editor.
void waitRetrace() {
    constexpr int kPatience = 1 << 16;
    // Lets a retrace already under way run out, so that the second loop catches the beginning of
    // the next one.
    for (int i = 0; i < kPatience && (pc::bios::inPort(kStatusPort) & 1); ++i) {
    }
    for (int i = 0; i < kPatience && !(pc::bios::inPort(kStatusPort) & 1); ++i) {
    }
}
}  // namespace

void setupScreenAndMouse(int row, int col, bool setMode) {
    if (setMode) {
        if (videoType == 3) {
            // The BIOS applies the scan-line choice at the next mode set, so it has to come first.
            pc::bios::selectScanLines(lines43 ? 350 : 400);
            pc::bios::setVideoMode(3);
        } else {
            pc::bios::setVideoMode(initialVideoMode);
        }
        // The 8x8 font fits 350 / 8 = 43 whole rows. It is loaded after the mode set, which would
        // bring back the mode's own font.
        if (lines43 && (videoType == 2 || videoType == 3)) {
            pc::bios::loadFont8x8();
            screenRows = 43;
        } else {
            screenRows = 25;
        }
    }
    if (screenRows > kMaxScreenRows) screenRows = kMaxScreenRows;
    uint8_t start, end;
    pointerShape(start, end);

    // A null vector means that no driver is loaded, and the reset is then skipped; a driver that
    // finds a mouse answers 0xFFFF.
    if (pc::dos::getVector(0x33) == 0 || pc::mouse::reset() != 0xFFFF) {
        mousePresent = 0;
        cursorOn(0);
        setCursorPos(0, 0);
        // A text cell counts 8 pixels both ways: row 3, column 10 becomes x 80, y 24.
        noMousePointerX = int16_t(col * 8);
        noMousePointerY = int16_t(row * 8);
        return;
    }
    mousePresent = 1;
    pc::mouse::setTextCursor(1, start, end);
    // The range ends at the top pixel of the last row: 192 for 25 rows, 336 for 43.
    pc::mouse::setVerticalRange(0, uint16_t(screenRows * 8 - 8));
    pc::mouse::setPosition(uint16_t(col * 8), uint16_t(row * 8));
    pointerX = int16_t(col * 8);
    pointerY = int16_t(row * 8);
    pc::mouse::setMickeyRatio(uint16_t(mouseSpeed), uint16_t(mouseSpeed * 2));
    pc::mouse::show();
    // Emptied before the handler is registered, since events can arrive right after that.
    mouseRingHead = mouseRingTail = 0;
    pc::mouse::setEventHandler(kConditionMask, mouseCallback);
}

void resetMouse() {
    if (mousePresent) pc::mouse::reset();
}

// Head is the newest entry and tail the last one taken, so equal indexes mean empty and at most
// kMouseRingSize - 1 events wait. From 0 and 0, the first event lands at index 1.
void mouseCallback(uint16_t mask, uint16_t buttons, uint16_t x, uint16_t y) {
    // Head first, then the entry: the main loop runs between events, never
    // inside one, so it cannot see the half-written entry.
    mouseRingHead = int16_t(mouseRingHead >= kMouseRingSize - 1 ? 0 : mouseRingHead + 1);
    // A full ring gives up its oldest unread event: with head on tail it
    // would look empty and every unread event would be lost.
    if (mouseRingHead == mouseRingTail)
        mouseRingTail = int16_t(mouseRingTail >= kMouseRingSize - 1 ? 0 : mouseRingTail + 1);
    MouseEvent& e = mouseEventRing[mouseRingHead];
    e.mask = mask;
    e.buttons = buttons;
    e.x = x;
    e.y = y;
    pointerX = int16_t(x);
    pointerY = int16_t(y);
}

// count is in words. Storing single bytes, low one first, lets address be odd.
void fillWords(uint16_t value, void* address, size_t count) {
    auto* p = static_cast<uint8_t*>(address);
    const uint8_t lo = uint8_t(value & 0xFF), hi = uint8_t(value >> 8);
    for (size_t i = 0; i < count; ++i) {
        p[2 * i] = lo;
        p[2 * i + 1] = hi;
    }
}

// Returns the first hit's index plus one: a hit on the third byte gives 3.
int32_t scanTwo(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2) {
    if (length <= 0) return -1;
    if (c1 == c2) {
        const void* hit = std::memchr(buffer, c1, size_t(length));
        return hit ? int32_t(static_cast<const uint8_t*>(hit) - buffer) + 1 : -1;
    }
    for (int32_t i = 0; i < length; ++i)
        if (buffer[i] == c1 || buffer[i] == c2) return i + 1;
    return -1;
}

// Returns the plain index, so 0 is a hit on the first byte; a length of 0 or less gives -1.
int32_t scanTwoBack(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2) {
    for (int32_t i = length - 1; i >= 0; --i)
        if (buffer[i] == c1 || buffer[i] == c2) return i;
    return -1;
}

int32_t countLineFeeds(const uint8_t* buffer, int32_t length) {
    int32_t n = 0;
    const uint8_t* p = buffer;
    const uint8_t* end = buffer + (length > 0 ? length : 0);
    while (p < end) {
        const void* hit = std::memchr(p, '\n', size_t(end - p));
        if (!hit) break;
        ++n;
        p = static_cast<const uint8_t*>(hit) + 1;
    }
    return n;
}

// Returns how many bytes follow the first line feed: with 5 bytes and the line feed at index 2, 5
// - 2 - 1 = 2.
int32_t findLineFeed(const uint8_t* buffer, int32_t length) {
    if (length <= 0) return -1;
    const void* hit = std::memchr(buffer, '\n', size_t(length));
    if (!hit) return -1;
    return length - int32_t(static_cast<const uint8_t*>(hit) - buffer) - 1;
}

// One character with its attribute goes out per retrace, because CGA memory written while the beam
// draws shows as snow.
void cgaCopyWords(uint16_t destinationOffset, const uint8_t* source, int count) {
    for (int i = 0; i < count; ++i) {
        waitRetrace();
        pc::bios::writePage(uint16_t(destinationOffset + 2 * i), source + 2 * i, 2);
    }
}

void cgaCopyBytes(uint16_t destinationOffset, const uint8_t* source, int count) {
    for (int i = 0; i < count; ++i) {
        waitRetrace();
        pc::bios::writePage(uint16_t(destinationOffset + i), source + i, 1);
    }
}

}  // namespace mvqn
