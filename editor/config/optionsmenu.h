// The options menu (command 63): the settings as a pop-up menu in menu
// record 0, one item per shown option with its current value. Choosing an
// item switches a switch, asks for a number, or opens the colour page.
#pragma once

#include <cstdint>

namespace mvqn {

struct Menu;
struct Window;

constexpr int kOptionsCommandBase = 1000;   // an item's command: 1000 + option index

// Builds menu record 0 afresh: the title "Options", then one item per option
// whose kind is shown. The texts go into the string store behind its fill
// count, which stays where it is. The colour items need a window.
Menu* buildOptionsMenu(const Window* window);

// Command 63: the menu at (popupRow, popupCol), the choice carried out (a
// number asked for on the prompt line, a colour item opening the colour
// page), then the whole screen redrawn. window may be null.
void optionsMenu(Window* window);

}  // namespace mvqn
