// Commands whose actions arrive with later parts of the editor (search and
// replace). Until then each says that the command has no action
// (catalogue message 15) and changes nothing, so that every key, menu and
// mouse binding is safe to use. Each is replaced by the real operation.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

void pendingSearch(Window* window, int kind);                 // 19, 27, 66
void pendingReplace(Window* window);                          // 20

}  // namespace mvqn
