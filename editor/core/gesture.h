// Gesture menus: while the button stays down after a click, the direction
// the pointer moved away from the click chooses one of nine commands; the
// release runs it.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

// The direction index (0 none, 1 up, then clockwise to 8 up-left) of a
// pointer dy rows above and dx columns right of the click, for table.
int gestureDirection(const int16_t* table, int dy, int dx);
// Runs a chosen command as the dispatcher does.
using CommandRunner = int (*)(int command, int character, Window* window);
// Commands 45 (menu 1) and 46 (menu 2); the chosen command goes to run.
void gestureMenu(int command, Window* window, int32_t clickPos, int row, int col, int eventIndex,
                 CommandRunner run);

}  // namespace mvqn
