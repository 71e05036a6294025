// Commands whose actions arrive with later parts of the editor (editing,
// cut and paste, undo, search, the options page, gesture menus,
// paragraph filling). Until then each says that the command has no action
// (catalogue message 15) and changes nothing, so that every key, menu and
// mouse binding is safe to use. Each is replaced by the real operation.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

void pendingTypeChar(Window* window, int character);          // 1
void pendingDuplicate(Window* window);                        // 2
void pendingExtract(Window* window);                          // 3
void pendingCutSelection(Window* window);                     // 4
void pendingSearch(Window* window, int kind);                 // 19, 27, 66
void pendingReplace(Window* window);                          // 20
void pendingInsertCharByCode(Window* window);                 // 23
void pendingRepeatInsertion(Window* window);                  // 24
void pendingUndoChange(Window* window, int logged);           // 25, 40
void pendingGestureMenu(Window* window, int menu);            // 45, 46
void pendingPasteCut(Window* window);                         // 55
// 57: once it copies, it also shows catalogue message 1 (kind 1); the stub
// must not, or a copy that did not happen would be reported as done.
void pendingCopySelection(Window* window);                    // 57
void pendingDeleteSelection(Window* window);                  // 61
void pendingExchangeWithCut(Window* window);                  // 62
void pendingOptionsMenu(Window* window);                      // 63
void pendingTransferText(Window* window, int32_t pos, int move);  // 69, 70
void pendingReformatParagraph(Window* window);                // 85
// Duplicate and extract mode: true when one of them was on and is now off.
bool pendingEndDuplicateExtract();

}  // namespace mvqn
