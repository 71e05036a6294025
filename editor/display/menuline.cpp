/*
 * Paints one menu's items across a single screen row, with an item's hot letter in a variant of
 * the row's attribute, and blanks the rest. chooseMenuLineMenu picks the menu through
 * menuForCommand and hands it to drawMenuLine, which records it in menuLineMenu.
 */
#include "editor/display/menuline.h"

#include "editor/common/commands.h"
#include "editor/common/keytables.h"
#include "editor/common/menu.h"
#include "editor/common/options.h"
#include "editor/display/screen.h"

namespace mvqn {

int16_t menuLineMenu;

void initMenuLine() { menuLineMenu = 0; }

uint8_t hotLetterAttr(uint8_t a) {
    // Bits 1 and 2 are cleared and bit 0 is set, so 0x07 becomes 0x01; the other branch flips the
    // intensity bit, so 0x07 becomes 0x0F and 0x1F becomes 0x17.
    if (highlightMode == 1) return uint8_t((a & 0xF9) | 1);
    return uint8_t((((a + 8) & 0x0F)) | (a & 0xF0));
}

int menuForCommand(int command) {
    switch (command) {
    case kCmdMenu1: return 1;
    case kCmdMenu2: return 2;
    case kCmdMenu3: return 3;
    case kCmdMenu4: return 4;
    case kCmdMenu5: return 5;
    case kCmdMenu6: return 6;
    case kCmdMenu7: return 7;
    case kCmdMenu8: return 8;
    default: return command >= kCmdMenu9 && command <= kCmdMenu16 ? command - kCmdMenu9 + 9 : 0;
    }
}

int menuLineRow() { return menuLineCount > 0 ? 0 : screenRows - 1; }

int drawMenuLine(int menuNumber) {
    if (menuLineCount == 0) return 28;
    const int row = menuLineRow();
    menuLineMenu = int16_t(menuNumber);
    const uint8_t attr = displayAttr[partTopLine];
    const uint8_t hot = hotLetterAttr(attr);
    int col = 0;
    // A number outside the table leaves m null, and the row is then blanked.
    const Menu* m = menuNumber >= 0 && menuNumber < kMenuCount ? menuTable[menuNumber] : nullptr;
    if (m) {
        const int entries = m->entryCount < kMenuEntries - 1 ? m->entryCount : kMenuEntries - 1;
        for (int i = 1; i < entries && col < kScreenCols; ++i) {
            const char* text = m->entryText[i];
            if (!text) continue;
            // entryHotkey counts from 1, so 0 marks no letter.
            for (int k = 0; text[k] && col < kScreenCols; ++k, ++col)
                putCell(row, col, uint8_t(text[k]), k + 1 == m->entryHotkey[i] ? hot : attr);
        }
    }
    for (; col < kScreenCols; ++col) putCell(row, col, ' ', attr);
    return 0;
}

void chooseMenuLineMenu() {
    int menu = 1;
    // The first nonzero command decides; one that opens no menu gives menu 1.
    for (uint8_t command : menuLineCommandTable)
        if (command != 0) {
            const int m = menuForCommand(command);
            menu = m ? m : 1;
            break;
        }
    drawMenuLine(menu);
}

}  // namespace mvqn
