// Selecting with the mouse: following a drag from a click or from the extend
// command, scrolling the window while the pointer is above or below it.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

// Follows the pointer while a button stays down. startNow 0: wait for the
// pointer to move (after a click); 1: take (row, col) at once (after the
// extend command). 0 when the drag ended (release or a key), 1 when another
// button was pressed.
int trackDrag(Window* window, int row, int col, int eventIndex, int startNow);
// The extend command: 0 when window is not selWindow, else trackDrag's result.
int extendWithMouse(Window* window, int32_t pos, int row, int col, int eventIndex);

}  // namespace mvqn
