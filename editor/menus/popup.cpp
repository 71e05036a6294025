#include "editor/menus/popup.h"

#include <cstring>

#include "editor/common/commands.h"
#include "editor/common/keytables.h"
#include "editor/common/loopstate.h"
#include "editor/common/menu.h"
#include "editor/common/options.h"
#include "editor/display/menuline.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/services/dosio.h"
#include "editor/services/mousering.h"
#include "pc/mouse.h"

namespace mvqn {

namespace {

constexpr uint8_t kNoHotLetter = 255;
constexpr int kKeyTab = 9, kKeyEnter = 13, kKeyEscape = 27;
constexpr uint8_t kScanTab = 15;  // Shift+Tab arrives as scan code 15 with no character
constexpr uint8_t kTitleLeft = 16, kTitleRight = 17;  // the pointing triangles of the title

uint8_t lowerLetter(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c - 'A' + 'a') : c; }

int textLength(const Menu* m, int i) { return m->entryText[i] ? int(std::strlen(m->entryText[i])) : 0; }

// The state of one open pop-up. Invariant: current is the title row, an item
// row (top + i * step for 1 <= i < shown) or the bottom frame row.
struct OpenMenu {
    const Menu* menu;
    MenuBox box;
    uint8_t hot[kMenuShown];  // lower-cased hot letter of each entry, kNoHotLetter none
    int current;
};

int itemOf(const OpenMenu& o, int row) { return (row - o.box.top) / o.box.step; }
bool isItemRow(const OpenMenu& o, int row) {
    const int i = itemOf(o, row);
    return row > o.box.top && row < o.box.bottom && (row - o.box.top) % o.box.step == 0 && i >= 1 &&
           i < o.box.shown;
}
int itemRow(const OpenMenu& o, int item) { return o.box.top + item * o.box.step; }

void drawItem(const OpenMenu& o, int item) {
    const MenuBox& b = o.box;
    const int row = itemRow(o, item);
    const uint8_t attr = row == o.current ? displayAttr[partSelection] : displayAttr[partText];
    const uint8_t hotAttr = hotLetterAttr(attr);
    const char* text = o.menu->entryText[item] ? o.menu->entryText[item] : "";
    const int length = textLength(o.menu, item);
    int lead = centerMenus ? (b.right - b.left - length - 1) / 2 : 1;
    if (lead < 1) lead = 1;
    int col = b.left + 1;
    for (int k = 0; k < lead && col < b.right; ++k) putCell(row, col++, ' ', attr);
    // A text wider than the screen is cut at the frame.
    for (int k = 0; k < length && col < b.right; ++k)
        putCell(row, col++, uint8_t(text[k]), k + 1 == o.menu->entryHotkey[item] ? hotAttr : attr);
    while (col < b.right) putCell(row, col++, ' ', attr);
}

void openInterior(const OpenMenu& o) {
    const MenuBox& b = o.box;
    openRegion(b.top + 1, b.left + 1, b.bottom - 1, b.right - 1, regionClip, displayAttr[partText]);
}

void drawBoxAndItems(const OpenMenu& o) {
    const MenuBox& b = o.box;
    openRegion(b.top, b.left, b.bottom, b.right, regionClear, displayAttr[partText]);
    const char* title = o.menu->entryText[0] ? o.menu->entryText[0] : "";
    const int titleLength = textLength(o.menu, 0);
    int col = b.left + (b.right - b.left - titleLength - 3) / 2;
    if (col < b.left + 1) col = b.left + 1;
    const uint8_t elevator = displayAttr[partElevator];
    const auto titleCell = [&](uint8_t c) {
        if (col < b.right) putCell(b.top, col++, c, elevator);
    };
    titleCell(kTitleLeft);
    titleCell(' ');
    for (int k = 0; k < titleLength; ++k) titleCell(uint8_t(title[k]));
    titleCell(' ');
    titleCell(kTitleRight);
    drawBox(frameCurrent, b.top, b.left, b.bottom, b.right, displayAttr[partBorder], false);
    openInterior(o);
    for (int i = 1; i < b.shown; ++i) drawItem(o, i);
    refreshRows(b.top, b.bottom);
}

void redrawItems(const OpenMenu& o, int oldRow) {
    openInterior(o);
    for (int row : {oldRow, o.current})
        if (isItemRow(o, row)) {
            drawItem(o, itemOf(o, row));
            refreshRows(row, row);
        }
}

// The command the highlight stands for becomes the help subject.
void offerHelp(const OpenMenu& o) {
    if (o.menu == menuTable[0]) return;
    const int command = isItemRow(o, o.current) ? o.menu->entryCommand[itemOf(o, o.current)] : o.menu->entryCommand[0];
    if (command != kCmdHelpDefault) setLastCommand(int16_t(command));
    if (helpMode > 0) showMessage(commandHelpText(command), kMsgPassing);
}

bool isSeparator(const OpenMenu& o, int row) {
    return isItemRow(o, row) && o.menu->entryCommand[itemOf(o, row)] == kCmdCancelled;
}

// Separators are passed in the direction of the motion; passing the first or
// the last item leaves the highlight on nothing (the title row).
void skipSeparators(OpenMenu& o, int direction) {
    while (isSeparator(o, o.current)) {
        o.current += direction * o.box.step;
        if (!isItemRow(o, o.current)) {
            o.current = o.box.top;
            return;
        }
    }
}

// One item up or down. Past the first item the title row, past the last the
// bottom frame row, both highlighting nothing; one step more wraps.
void moveHighlight(OpenMenu& o, int direction) {
    const MenuBox& b = o.box;
    if (b.shown < 2) {
        o.current = b.top;
        return;
    }
    if (direction > 0)
        o.current = o.current == b.bottom ? itemRow(o, 1) : o.current + b.step;
    else
        o.current = o.current == b.top ? itemRow(o, b.shown - 1) : o.current - b.step;
    skipSeparators(o, direction);
}

// The pointer on the interior makes its row current (an empty row of a
// double-spaced menu counts as the item above it); outside, the title row.
void pointTo(OpenMenu& o, int row, int col) {
    const MenuBox& b = o.box;
    if (row > b.top && row < b.bottom && col > b.left && col < b.right) {
        o.current = (row - b.top) % b.step ? row - 1 : row;
        if (o.current != b.top && !isItemRow(o, o.current)) o.current = b.top;
    } else {
        o.current = b.top;
    }
    skipSeparators(o, 1);
}

int hotEntry(const OpenMenu& o, uint8_t letter) {
    if (letter == kNoHotLetter) return -1;
    for (int i = 0; i < o.box.shown; ++i)
        if (o.hot[i] == letter) return i;
    return -1;
}

enum class Outcome { waiting, chosen, clickMenu, closedByKey };

}  // namespace

char altLetter(uint8_t scanCode) {
    static const struct Table {
        char letter[256];
        Table() {
            std::memset(letter, '~', sizeof letter);
            const auto fill = [this](int from, const char* letters) {
                for (int i = 0; letters[i]; ++i) letter[from + i] = letters[i];
            };
            fill(16, "qwertyuiop");
            fill(30, "asdfghjkl");
            fill(44, "zxcvbnm");
            fill(120, "1234567890-=");  // Alt+1 ... Alt+= have scan codes of their own
        }
    } table;
    const char c = table.letter[scanCode];
    return c == '~' ? 0 : c;
}

MenuBox placeMenu(const Menu* m, int row, int col) {
    MenuBox b{};
    const int n = m->entryCount < kMenuShown ? m->entryCount : kMenuShown;
    int widest = 0;
    for (int i = 0; i < n; ++i) {
        const int w = textLength(m, i) + (i == 0 ? 4 : 0);
        if (w > widest) widest = w;
    }
    b.step = lines43 && n <= 19 ? 2 : 1;
    b.shown = n;
    b.top = row < 0 ? 0 : row;
    b.left = col < 0 ? 0 : col;
    b.bottom = b.top + n * b.step;
    b.right = b.left + widest + (centerMenus ? 5 : 3);
    const int last = screenRows - 1;
    // Under a bottom menu line the message line is the row above it, and a
    // box ending there would lose its frame to the help texts.
    if (b.bottom >= (menuLineCount < 0 ? last - 1 : last)) {
        // Above the message line, and above a menu line at the bottom too.
        int shift = b.bottom - last;
        const int top = b.top - shift;
        if (menuLineCount < 0) shift += top > 1 ? 2 : top == 1 ? 1 : 0;
        if (b.bottom - shift == last) ++shift;
        b.top -= shift;
        b.bottom -= shift;
    }
    if (b.right > kScreenCols - 1) {
        b.left -= b.right - (kScreenCols - 1);
        b.right = kScreenCols - 1;
    }
    // A box larger than the screen starts at its edge and is cut: the texts
    // at the right frame, the entries that do not fit below the last row.
    if (b.left < 0) b.left = 0;
    if (b.top < 0) {
        b.top = 0;
        b.shown = last / b.step;
        if (b.shown > n) b.shown = n;
        b.bottom = b.top + b.shown * b.step;
    }
    return b;
}

int popupMenu(const Menu* m, int row, int col) {
    uint16_t held = 0;
    if (mousePresent) {
        uint16_t x = 0, y = 0;
        pc::mouse::getStatus(held, x, y);
    }
    if (!m || m->entryCount <= 0) return kCmdCancelled;

    OpenMenu o{};
    o.menu = m;
    o.box = placeMenu(m, row, col);
    const MenuBox& b = o.box;
    const int rows = b.bottom - b.top + 1;
    uint8_t* saved = dosAllocFar(uint32_t(rows) * kScreenCols * 2);
    if (!saved) {
        showCatalogueMessage(kCatNoMemory, kMsgError);
        return kCmdCancelled;
    }
    std::memcpy(saved, shadowCell(b.top, 0), size_t(rows) * kScreenCols * 2);

    for (int i = 0; i < b.shown; ++i) {
        const int hot = m->entryHotkey[i];
        o.hot[i] = hot >= 1 && hot <= textLength(m, i) ? lowerLetter(uint8_t(m->entryText[i][hot - 1])) : kNoHotLetter;
    }
    o.current = b.top;
    drawBoxAndItems(o);
    offerHelp(o);

    Outcome outcome = Outcome::waiting;
    int keyCommand = kCmdCancelled;
    while (outcome == Outcome::waiting) {
        const int before = o.current;
        if (keyWaiting()) {
            uint8_t scan = 0;
            const uint8_t ascii = readKey(scan);
            const int hit = ascii ? hotEntry(o, lowerLetter(ascii)) : -1;
            if (hit >= 0) {
                o.current = itemRow(o, hit);
                outcome = Outcome::chosen;
            } else if (ascii == kKeyTab) {
                moveHighlight(o, 1);
            } else if (ascii == 0 && scan == kScanTab && extendedCommandTable[kScanTab] == 0) {
                moveHighlight(o, -1);
            } else if (ascii == kKeyEnter) {
                outcome = Outcome::chosen;
            } else if (ascii == kKeyEscape) {
                o.current = b.top;
                outcome = Outcome::chosen;
            } else {
                const int command = keyToCommand(ascii, scan);
                if (command == kCmdUp || command == kCmdDown) {
                    moveHighlight(o, command == kCmdDown ? 1 : -1);
                } else {
                    const int altHit = ascii == 0 ? hotEntry(o, uint8_t(altLetter(scan))) : -1;
                    if (ascii == 0 && altLetter(scan) && altHit >= 0) {
                        o.current = itemRow(o, altHit);
                        outcome = Outcome::chosen;
                    } else {
                        keyCommand = ascii ? kCmdCancelled : command;
                        outcome = Outcome::closedByKey;
                    }
                }
            }
        } else if (mouseEventPending()) {
            const MouseEvent e = mouseEventAt(takeMouseEvent());
            if (e.mask == pc::mouse::kMoved && mouseEventPending()) continue;
            if (e.buttons & ~held) {
                outcome = Outcome::clickMenu;
            } else if (held && e.buttons == 0) {
                outcome = Outcome::chosen;
            } else {
                pointTo(o, e.y / 8, e.x / 8);
            }
        } else {
            continue;
        }
        if (outcome == Outcome::waiting && o.current != before) {
            redrawItems(o, before);
            offerHelp(o);
        }
    }

    std::memcpy(shadowCell(b.top, 0), saved, size_t(rows) * kScreenCols * 2);
    dosFreeFar(saved);
    refreshRows(b.top, b.bottom);
    if (outcome == Outcome::closedByKey) {
        showMessage("", kMsgPassing);
        return keyCommand;
    }
    showMessage("", kMsgInfo);
    if (outcome == Outcome::clickMenu) return kCmdClickMenu;
    const int item = itemOf(o, o.current);
    return item >= 1 && item < b.shown ? m->entryCommand[item] : m->entryCommand[0];
}

}  // namespace mvqn
