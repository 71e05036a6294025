/*
 * Collects keys, pasted text, mouse events and wheel motion, and turns them into commands or
 * direct scrolling. mainLoop passes keys to handleKey and mouse events to handleMouseEvent; both
 * set the popup place and call dispatchCommand, whose nonzero status ends the loop. A press on a
 * frame or the menu line is often finished here by waiting for the release, with waitButtonRelease
 * and isCleanClick taking further events from the same ring, so events they consume never reach
 * mainLoop.
 */
#include "editor/core/input.h"

#include <cstring>

#include "editor/common/commands.h"
#include "editor/common/keytables.h"
#include "editor/common/loopstate.h"
#include "editor/common/menu.h"
#include "editor/common/options.h"
#include "editor/core/dispatch.h"
#include "editor/display/cells.h"
#include "editor/display/lowlevel.h"
#include "editor/display/menuline.h"
#include "editor/display/messages.h"
#include "editor/display/motion.h"
#include "editor/display/screen.h"
#include "editor/display/view.h"
#include "editor/display/windows.h"
#include "editor/editing/termpaste.h"
#include "editor/services/dosio.h"
#include "editor/services/mousering.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"
#include "pc/bios.h"
#include "pc/mouse.h"

namespace mvqn {

namespace {

const char kNoMouseAction[] = "No action is defined for that mouse button";

void noMouseAction() {
    int row, col;
    waitButtonRelease(row, col);
    showMessage(kNoMouseAction, kMsgPassing);
}

// The item of a menu-line menu under column col: the first whose running
// total of text lengths exceeds col, else the last; 0 for a menu without items.
int menuItemAt(const Menu* m, int col) {
    // Entry 0 is not an item, so a menu needs two entries to have one. With texts of 6 and 8
    // characters, columns 0 to 5 give item 1 and columns 6 to 13 give item 2.
    const int entries = m->entryCount < kMenuEntries ? m->entryCount : kMenuEntries;
    if (entries < 2) return 0;
    int total = 0;
    for (int i = 1; i < entries; ++i) {
        total += m->entryText[i] ? int(std::strlen(m->entryText[i])) : 0;
        if (total > col) return i;
    }
    return entries - 1;
}

// Null for 0 and for numbers outside the table, so callers can pass an unchecked menu number.
const Menu* definedMenu(int n) { return n > 0 && n < kMenuCount ? menuTable[n] : nullptr; }

int hoverRow() { return menuLineCount > 0 ? 0 : screenRows - 1; }

void hover(int row, int col) {
    // Off the menu row, hover help is taken down only if it is showing, so ordinary pointer moves
    // leave other messages alone.
    if (row != hoverRow()) {
        if (helpMode > 1 && hoverHelpShown == 1) {
            dropHoverHelp();
            showMessage("", kMsgPassing);
        }
        return;
    }
    const Menu* m = menuLineMenu ? definedMenu(menuLineMenu) : nullptr;
    if (!m) return;
    const int item = menuItemAt(m, col);
    if (item == 0) return;
    // The item under the pointer becomes the last command even when helpMode is too low to show
    // its help.
    setLastCommand(m->entryCommand[item]);
    if (helpMode > 1) showHoverHelp(commandHelpText(lastCommand));
}

// The step is the distance from the left corner: a click five columns right of w->left scrolls by
// 4, and never by less than 1. The left button lowers the scroll and the right raises it, held
// within 0 to 32767 to fit 16 bits.
void scrollByFrame(Window* w, int col, bool leftButton) {
    int n = col - w->left - 1;
    if (n < 1) n = 1;
    const int h = leftButton ? w->hScroll - n : w->hScroll + n;
    setHScroll(w, int16_t(h < 0 ? 0 : h > 32767 ? 32767 : h));
    drawWindow(w);
}

void setScrollFromColumn(Window* w, int col) {
    const int h = col - w->left - 1;
    setHScroll(w, int16_t(h < 0 ? 0 : h));
    drawWindow(w);
}

void dragFrame(Window* w) {
    int row, col;
    waitButtonRelease(row, col);
    setScrollFromColumn(w, col);
}

void lineScroll(Window* w, int row, bool leftButton) {
    // Bit 0 of rightBack swaps the buttons' directions. From 2 up, scrolling back is measured from
    // the bottom frame: with top 0, bottom 20 and a click on row 5, back moves 14 lines and
    // forward 4.
    const bool back = (rightBack & 1) ? !leftButton : leftButton;
    int n = back && rightBack >= 2 ? w->bottom - row - 1 : row - w->top - 1;
    if (n < 1) n = 1;
    openRegion(w->top, w->left, w->bottom, w->right, regionClip, 0x07);
    maskFrontWindows(w);
    scrollLines(w, n, back ? 0 : 1);
}

int32_t startOfLineAt(int16_t fileId, int32_t pos) {
    int16_t n = -1;
    return prevLine(fileId, pos, n);
}

// Maps the release row to a place in the text. With top 0 and bottom 22, h is 20; releasing on row
// 11 gives r = 10, and a text of 999 characters gives p = 1000 * 10 / 20 = 500, from which the
// next line start becomes the top. The first row gives the start of the text.
void elevator(Window* w) {
    int releaseRow, releaseCol;
    waitButtonRelease(releaseRow, releaseCol);
    if (w->fileId < 0) return;
    rememberJumpStart(w);
    const int16_t fileId = w->fileId;
    const int32_t length = fileLength(fileId);
    const int h = w->bottom - w->top - 2;
    int r = releaseRow - w->top - 1;
    if (r < 0) r = 0;
    if (r > h) r = h;
    int32_t top = 0;
    // The bottom row is not left to the proportion: the top is taken h lines before the last line,
    // which fills the window with the end of the text.
    if (r == h) {
        if (length > 0) {
            int16_t n = int16_t(h);
            top = prevLine(fileId, startOfLineAt(fileId, length - 1), n);
        }
    } else {
        // 64-bit: the product passes 2^31 for files of some 100 MB.
        const int64_t p = (int64_t(length) + 1) * r / (h > 0 ? h : 1);
        if (p != 0) {
            int16_t n = 1;
            top = nextLine(fileId, int32_t(p), n);
            // A last line without a line feed is started, never passed.
            if (top >= length && length > 0 && getChar(fileId, length - 1) != '\n')
                top = startOfLineAt(fileId, length - 1);
        }
    }
    moveViewTop(w, top);
    drawWindow(w);
}

int menuLineClick(int index, int row, int col, int buttons) {
    int command = menuLineCommandTable[(mouseModifier() & 7) * 8 + (buttons & 7)];
    const int n = menuForCommand(command);
    const int lineRow = menuLineRow();
    // The chosen menu is drawn on the line before any wait, so its items can be seen while the
    // button is held.
    if (n != 0) {
        openRegion(lineRow, 0, lineRow, kScreenCols - 1, regionClear, 0x07);
        drawMenuLine(n);
        refreshRows(lineRow, lineRow);
    }
    int atRow = row, atCol = col;
    // With more than one menu line either way, the item is chosen where the button is released;
    // otherwise where it was pressed.
    if (menuLineCount > 1 || menuLineCount < -1) waitButtonRelease(atRow, atCol);
    setPopupPlace(atRow, atCol);
    const Menu* m = n ? definedMenu(n) : nullptr;
    if (m) {
        const int item = menuItemAt(m, popupCol);
        if (item) command = m->entryCommand[item];
    }
    // Ending off the line cancels a plain command, but with a defined menu it runs that menu's
    // entry 0.
    if (popupRow != lineRow) command = n == 0 ? kCmdCancelled : m ? m->entryCommand[0] : command;
    // One row lower, so that a popup opened by the command leaves the menu line visible.
    setPopupPlace(popupRow + 1, popupCol);
    setClickEventIndex(int16_t(index));
    return dispatchCommand(command, 0, currentWindow);
}

}  // namespace

void beforeEvent() {
    // Informational messages stay; any other kind lasts only until the next key or press.
    if (lastMessageKind != kMsgInfo) showMessage("", kMsgPassing);
}

int handleKey(uint8_t ascii, uint8_t scan) {
    beforeEvent();
    const int16_t command = keyToCommand(ascii, scan);
    // Keys without a character code pass their scan code instead.
    const int character = ascii ? ascii : scan;
    setPopupPlace(4, 24);
    return dispatchCommand(command, character, currentWindow);
}

// Folds the BIOS shift flags into three bits: either Shift gives 1, Ctrl 2 and Alt 4. Left Shift
// (2) becomes 2 >> 1 = 1, and right Shift (1) is kept by the second term.
int mouseModifier() {
    const int s = pc::bios::shiftFlags() & 0x0F;
    return (s >> 1) | (s & 1);
}

// Lets motion keys work while a button is held. Any other key read here is consumed without
// effect.
bool pollMouse(bool processKeys) {
    if (processKeys && keyWaiting()) {
        uint8_t scan = 0;
        const uint8_t ascii = readKey(scan);
        const int command = keyToCommand(ascii, scan);
        if (isMotionCommand(command)) motionCommand(command);
    }
    return mouseEventPending();
}

void waitButtonRelease(int& row, int& col) {
    for (;;) {
        // Queued events come first, so the position is that of the release itself. The driver's
        // status is asked only when the queue is empty, which covers a release whose event was
        // already taken.
        if (mouseEventPending()) {
            const MouseEvent& e = mouseEventAt(takeMouseEvent());
            if (e.buttons == 0) {
                row = e.y / 8;
                col = e.x / 8;
                return;
            }
            continue;
        }
        if (!mousePresent) {
            row = noMousePointerY / 8;
            col = noMousePointerX / 8;
            return;
        }
        uint16_t buttons = 0, x = 0, y = 0;
        pc::mouse::getStatus(buttons, x, y);
        if (buttons == 0) {
            row = y / 8;
            col = x / 8;
            return;
        }
    }
}

// Returns 0 for a release with no disturbance, and 1 when a key is waiting or the buttons become
// anything but left or right alone. The key is left unread for the main loop. releaseCol is
// written only for a clean release, and moving the pointer does not spoil a click.
int isCleanClick(int* releaseCol) {
    for (;;) {
        if (keyWaiting()) return 1;
        if (!mouseEventPending()) continue;
        const MouseEvent e = mouseEventAt(takeMouseEvent());
        const uint16_t buttons = e.buttons;
        if (buttons == 0) {
            if (releaseCol) *releaseCol = e.x / 8;
            return 0;
        }
        if (buttons != 1 && buttons != 2) return 1;
    }
}

int handleMouseEvent(int index) {
    if (index < 0 || index >= kMouseRingSize) return 0;
    // A copy, since the waits below take more events from the ring.
    const MouseEvent e = mouseEventAt(index);
    const int row = e.y / 8, col = e.x / 8;
    if (e.buttons == 0) {
        // Only a pure move hovers; a release that nobody waited for is ignored.
        if (e.mask == pc::mouse::kMoved) hover(row, col);
        return 0;
    }
    beforeEvent();
    const ScreenHit hit = screenToText(row, col);
    Window* w = hit.window;
    const int buttons = e.buttons & 7;
    const bool left = buttons == 1, right = buttons == 2;
    switch (hit.zone) {
    case zoneNone:
    case zoneText: {
        const int command = clickCommandTable[(mouseModifier() & 7) * 8 + buttons];
        setPopupPlace(row, col);
        // Outside any text the position is -1 and the command gets no window.
        setClick(hit.zone == zoneText ? hit.pos : -1, int16_t(index));
        return dispatchCommand(command, 0, hit.zone == zoneText ? w : nullptr);
    }
    case zoneTopLeft:
    case zoneTopRight:
    case zoneBottomLeft:
    case zoneBottomRight: {
        // Each corner has two entries: the even one for a clean left click, the odd one for button
        // combinations other than left or right alone. Entries 8 and 9 belong to the right frame.
        const int entry = hit.zone == zoneTopLeft    ? 0
                          : hit.zone == zoneTopRight ? 2
                          : hit.zone == zoneBottomLeft ? 4
                                                       : 6;
        if (left) {
            if (isCleanClick() == 0) return dispatchCommand(cornerCommandTable[entry], 0, w);
            noMouseAction();
            return 0;
        }
        if (right) {
            noMouseAction();
            return 0;
        }
        return dispatchCommand(cornerCommandTable[entry + 1], 0, w);
    }
    case zoneBanner:
        if (left && isCleanClick() == 0) {
            setCurrentWindow(w);
            redrawFrames(0);
            refreshRows(0, screenRows - 1);
        }
        return 0;
    case zoneBottomFrame: {
        // Released where it was pressed, a click scrolls by the distance from
        // the corner; released elsewhere, it was a drag that sets the scroll.
        int releaseCol = col;
        if (!(left || right) || isCleanClick(&releaseCol) != 0)
            dragFrame(w);
        else if (releaseCol == col)
            scrollByFrame(w, col, left);
        else
            setScrollFromColumn(w, releaseCol);
        return 0;
    }
    case zoneRightFrame:
        if ((left || right) && isCleanClick() == 0)
            return dispatchCommand(cornerCommandTable[left ? 8 : 9], 0, w);
        return 0;
    case zoneLeftFrame:
        // A clean release on any row counts as a click and scrolls by the row pressed. Other
        // buttons, or a second one pressed meanwhile, lead to the elevator.
        if ((left || right) && isCleanClick() == 0)
            lineScroll(w, row, left);
        else
            elevator(w);
        return 0;
    case zoneMenuLine: return menuLineClick(index, row, col, buttons);
    default: return 0;
    }
}

int mainLoop() {
    // Pasted text is told from typing from here on.
    askForPastedKeys();
    for (;;) {
        // A file about to be changed by another program waits for this.
        keepTextsOfChangingFiles();
        // Each turn takes at most one key and one mouse event, so neither can hold up the other
        // for long.
        if (keyWaiting()) {
            // Pasted text is inserted as text and never looked up as commands.
            if (keyPasted()) {
                beforeEvent();
                insertPastedText();
                continue;
            }
            uint8_t scan = 0;
            const uint8_t ascii = readKey(scan);
            if (const int status = handleKey(ascii, scan)) return status;
        }
        if (mouseEventPending()) {
            if (const int status = handleMouseEvent(takeMouseEvent())) return status;
        }
        if (const int notches = takeWheelMotion()) wheelScroll(notches);
    }
}

// Scrolls the window under the pointer, which need not be the current one. A scrollRate of 3 and
// -2 notches give 6 lines; a rate below 1 counts as 1. Positive notches use the direction value
// that lineScroll uses for forward.
void wheelScroll(int notches) {
    Window* w = screenToText(pointerY / 8, pointerX / 8).window;
    if (!w) return;
    const int rate = scrollRate > 0 ? scrollRate : 1;
    const int n = rate * (notches < 0 ? -notches : notches);
    openRegion(w->top, w->left, w->bottom, w->right, regionClip, 0x07);
    maskFrontWindows(w);
    scrollLines(w, n, notches > 0 ? 1 : 0);
}

}  // namespace mvqn
