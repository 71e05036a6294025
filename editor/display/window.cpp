/*
 * Holds the window records and the front and focus pointers, which other code reads through const
 * references and changes through two setters.
 */
#include "editor/display/window.h"

namespace mvqn {

Window windowTable[kMaxWindows];
namespace {
Window* head = nullptr;
Window* focus = nullptr;
}  // namespace

Window* const& windowList = head;
Window* const& currentWindow = focus;

void setWindowList(Window* w) { head = w; }
void setCurrentWindow(Window* w) { focus = w; }

}  // namespace mvqn
