// Commands whose actions arrive with later parts of the editor (search,
// menus and the prompt line, the options page). Until then each says that the command has no action
// (catalogue message 15) and changes nothing, so that every key, menu and
// mouse binding is safe to use. Each is replaced by the real operation.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

void pendingSearch(Window* window, int kind);                 // 19, 27, 66
void pendingReplace(Window* window);                          // 20
// 23 asks for the code on the prompt line, which arrives with the menus.
void pendingInsertCharByCode(Window* window);                 // 23
void pendingOptionsMenu(Window* window);                      // 63
// The pop-up menu engine: the command chosen from menu number, or 31 when
// cancelled. Until it exists every menu is cancelled.
int pendingPopupMenu(int menu, int row, int col);

}  // namespace mvqn
