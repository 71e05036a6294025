// Video-mode and mouse set-up and the mouse driver's event handler, which
// fills the event ring and follows the pointer.
#pragma once

#include <cstdint>

namespace mvqn {

// Found by the video probe at start-up; the set-up works from them.
extern int16_t initialVideoMode;   // the BIOS mode restored at exit (after correction)
extern int16_t videoType;          // 0 EGA mono, 1 CGA or unknown, 2 EGA, 3 VGA

extern int16_t mouseSpeed;        // mickeys per 8 pixels horizontally; 4
extern int16_t noMousePointerX;   // remembered pointer without a mouse (pixels)
extern int16_t noMousePointerY;

// The video probe at start-up: the mode corrected to a text mode, the
// adapter class, the text page's segment.
void probeVideo();

// Start-up state: mode 3 on a CGA class adapter, speed 4, no pointer remembered (the driver's pointer is in
// services/mousering.h).
void initLowlevel();

// With setMode, sets the video mode and screenRows; then finds and sets up
// the mouse with its pointer at (row, col).
void setupScreenAndMouse(int row, int col, bool setMode);
void resetMouse();
void mouseCallback(uint16_t mask, uint16_t buttons, uint16_t x, uint16_t y);

}  // namespace mvqn
