#include "editor/display/window.h"

namespace mvqn {

Window windowTable[kMaxWindows];
Window* windowList = nullptr;
Window* currentWindow = nullptr;

}  // namespace mvqn
