// Pop-up menus: a framed box of a menu's items over the screen, from which
// the user picks an item with the keyboard or the mouse.
#pragma once

#include <cstdint>

namespace mvqn {

struct Menu;

// Only the first 23 entries of a menu (the title and 22 items) are shown.
constexpr int kMenuShown = 23;

// Shows menu with its top-left corner at (row, col), moved to fit the
// screen, and returns the command chosen: the item's command, entry 0's
// when cancelled, 71 when a mouse button not held at the start is pressed,
// or the command of a key that is no menu key (31 for a character key).
// 31 for no menu or an empty one. The screen is left as it was found.
int popupMenu(const Menu* menu, int row, int col);

// The letter that Alt with the key of this scan code gives, or 0.
char altLetter(uint8_t scanCode);

// Where a menu of these entries opens for the wished corner (row, col):
// the box rows and columns (inclusive) and whether items stand on every
// other row. shown is the number of entries that fit, the title included.
struct MenuBox {
    int top, left, bottom, right;
    int step;   // rows from one item to the next: 1, or 2 when double-spaced
    int shown;  // entries shown, the title included
};
MenuBox placeMenu(const Menu* menu, int row, int col);

}  // namespace mvqn
