// The window operations: creating, closing, ordering and drawing windows.
// The records and the list are in window.h; the commands that open a file
// in a window are in core/filecmds.h.
#pragma once

#include <cstdint>

#include "editor/display/window.h"

namespace mvqn {

// Empty list, all slots free, no current or selection window.
void initWindows();

Window* createWindow(const char* fileName, int top, int left, int bottom, int right, int atBack,
                     int drawMode);
int closeWindow(Window* window, int closeMode, int redraw);
void bringToFront(Window* window);
void switchWindow(Window* window, int how);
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
