// The window operations: creating, closing, ordering and drawing windows.
// The records and the list are in window.h; the commands that open a file
// in a window are in core/filecmds.h.
#pragma once

#include <cstdint>

#include "editor/display/window.h"
#include "editor/text/closefile.h"

namespace mvqn {

// Empty list, all slots free, no current or selection window.
void initWindows();

// Where a new window goes in the list.
enum WindowPlace : int { placeAtFront = 0, placeAtBack = 1 };
// Whether a new window is drawn (and made current) at once.
enum WindowDraw : int {
    drawCancelled = 0,  // the new-window command: nothing is asked, the creation is cancelled
    drawWindowNow = 1,
    drawLater = 4,      // left undrawn and not current: the caller draws the screen itself
};
Window* createWindow(const char* fileName, int top, int left, int bottom, int right, WindowPlace place,
                     WindowDraw drawMode);
int closeWindow(Window* window, CloseMode closeMode, int redraw);
void bringToFront(Window* window);
// How switchWindow reorders the list.
enum SwitchHow : int {
    switchToFront = 0,        // window to the front and current (in front already: current)
    switchFrontOrBack = 1,    // to the front, or to the back when it is in front
    switchToBack = 2,         // to the back; if it was current, the new front one becomes current
    switchSecondToFront = 3,  // the window behind the front one to the front (window unused)
};
void switchWindow(Window* window, SwitchHow how);
void drawWindow(Window* window);
void redrawRegion(int top, int left, int bottom, int right);
void redrawFrames(int bottomOnly);
// Every window and the menu line drawn again, the whole screen refreshed.
void redrawWholeScreen();
// The window shows the file from its start (the file opened; the one it
// showed is closed already).
void showFileInWindow(Window* window, int16_t fileId);
void saveCaret();
void followCaret();

// Number of windows in the list.
int windowCount();
// Rows of the window area: the whole screen except the menu line.
int windowAreaTop();
int windowAreaBottom();

}  // namespace mvqn
