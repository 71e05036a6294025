// The menu line: the top or bottom screen row that shows one menu's items.
#pragma once

#include <cstdint>

namespace mvqn {

extern int16_t menuLineMenu;   // menu shown on the menu line, 0 none

void initMenuLine();           // no menu shown

// The hot letter's variant of attribute a (highlightMode 1: underline).
uint8_t hotLetterAttr(uint8_t a);
// The menu that a menu-opening command opens (kCmdMenu1 -> 1 ... kCmdMenu16 -> 16), else 0.
int menuForCommand(int command);
// Row of the menu line: 0 when menuLineCount > 0, else the last row.
int menuLineRow();
// Draws the items of the menu on the menu line and records it in
// menuLineMenu; 28 without drawing when there is no menu line, else 0.
// Does not refresh.
int drawMenuLine(int menuNumber);
// Picks the menu-line menu from the menu-line click table and draws it.
void chooseMenuLineMenu();

}  // namespace mvqn
