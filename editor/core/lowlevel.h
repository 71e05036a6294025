// Video-mode and mouse set-up and the mouse driver's event handler, which
// fills the event ring and follows the pointer.
#pragma once

#include <cstdint>

namespace mvqn {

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

}  // namespace mvqn
