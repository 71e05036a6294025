// The interactive commands that open a file in a window: a new window on a
// name from the file browser, or the selected name loaded into a window.
#pragma once

#include "editor/display/windows.h"

namespace mvqn {

// Returns the window created, or null.
Window* newWindowCommand(WindowDraw drawMode);
// newWindowCommand after the browser step, with the name already chosen.
Window* newWindowNamed(const char* name, WindowDraw drawMode);
void loadFileCommand(Window* window);

}  // namespace mvqn
