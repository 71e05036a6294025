// Routines below the DOS and BIOS wrappers: video-mode and mouse set-up, the
// mouse driver's event callback and its ring, the snow-free CGA copies and
// the fast block scans that line navigation and search are built on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/core/mainloop.h"

namespace mvqn {

// The event ring (MouseEvent, mouseEventRing, mouseRingHead, mouseRingTail)
// belongs to the main loop; mouseCallback is its only writer.

extern int16_t mouseSpeed;        // mickeys per 8 pixels horizontally; 4
extern int16_t noMousePointerX;   // remembered pointer without a mouse (pixels)
extern int16_t noMousePointerY;
// Where the pointer is (pixels), as the driver last reported it: placed by
// the set-up, then followed by every event through mouseCallback.
extern int16_t pointerX;
extern int16_t pointerY;

// Start-up state: speed 4, no pointer remembered.
void initLowlevel();

// With setMode, sets the video mode and screenRows; then finds and sets up
// the mouse with its pointer at (row, col).
void setupScreenAndMouse(int row, int col, bool setMode);
void resetMouse();
void mouseCallback(uint16_t mask, uint16_t buttons, uint16_t x, uint16_t y);

void fillWords(uint16_t value, void* address, size_t count);
// Forward: the index just past the nearest byte equal to c1 or c2, or -1.
int32_t scanTwo(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2);
// Backward from buffer[length - 1] down to buffer[0]: the index of the
// nearest byte equal to c1 or c2, or -1.
int32_t scanTwoBack(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2);
int32_t countLineFeeds(const uint8_t* buffer, int32_t length);
// The number of bytes after the first line feed, or -1 when there is none.
int32_t findLineFeed(const uint8_t* buffer, int32_t length);

// Copies to the text page at B800h, each word or byte written only while
// the CGA status port reports the horizontal retrace.
void cgaCopyWords(uint16_t destinationOffset, const uint8_t* source, int count);
void cgaCopyBytes(uint16_t destinationOffset, const uint8_t* source, int count);

}  // namespace mvqn
