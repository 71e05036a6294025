// The interactive commands that open a file in a window: a new window on a
// name from the file browser, or the selected name loaded into a window.
#pragma once

namespace mvqn {

struct Window;

// Returns the window created, or null.
Window* newWindowCommand(int drawMode);
// newWindowCommand after the browser step, with the name already chosen.
Window* newWindowNamed(const char* name, int drawMode);
void loadFileCommand(Window* window);

}  // namespace mvqn
