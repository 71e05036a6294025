#include "editor/core/dispatch.h"

#include "editor/config/options.h"
#include "editor/services/dosio.h"
#include "editor/core/input.h"
#include "editor/core/keytables.h"
#include "editor/core/lowlevel.h"
#include "editor/core/mainloop.h"
#include "editor/core/messages.h"
#include "editor/core/pending.h"
#include "editor/core/startup.h"
#include "editor/display/motion.h"
#include "editor/display/mousesel.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/windows.h"
#include "editor/menus/menuline.h"
#include "editor/text/filetable.h"
#include "pc/mouse.h"

namespace mvqn {

namespace {

// A click position handed on by the mouse: kept inside the window's text,
// since a key bound to a mouse command finds the latest click's position.
int32_t clickPosIn(const Window* w) {
    const int32_t length = fileLength(w->fileId);
    if (clickPos < 0) return 0;
    return clickPos > length ? length : clickPos;
}

void escapeCommand(Window* w) {
    if (pendingEndDuplicateExtract()) showMessage("", kMsgInfo);
    if (!w) return;
    const bool wasMark = markMode != 0;
    endMarkMode();
    setSelUnit(0);
    if (selWindow) {
        setLoneCaret(selWindow, selFirst);
        drawWindow(selWindow);
    }
    if (w == selWindow) {
        if (selFirst < w->topPos || selFirst > w->endPos || showCaretColumn()) showSelection(w);
    } else {
        followCaret();
    }
    if (wasMark) showCatalogueMessage(63, kMsgPassing);
}

void startOfFile(Window* w) {
    w->prevTopLine = w->topLine;
    w->topPos = 0;
    w->topLine = 1;
    w->hScroll = 0;
    clearHighlight();
    setLoneCaret(w, 0);
    w->savedCaret = 0;
    drawWindow(w);
}

void gotoWrittenLine(Window* w) {
    char text[64];
    int n = 0;
    if (selWindow && selWindow->fileId >= 0)
        for (int32_t p = selFirst; p <= selLast && n < 63; ++p)
            text[n++] = char(getChar(selWindow->fileId, p));
    text[n] = 0;
    const int line = lineNumberIn(text, n);
    if (line != 0)
        gotoLine(w, line, 1);
    else
        showCatalogueMessage(14, kMsgInput);
}

// Command 71: the click table entry for the buttons down now.
int clickMenuCommand() {
    uint16_t buttons = 0;
    int modifier = 0;
    if (mousePresent) {
        uint16_t x = 0, y = 0;
        pc::mouse::getStatus(buttons, x, y);
        popupRow = int16_t(y / 8);
        popupCol = int16_t(x / 8);
        modifier = mouseModifier();
    } else {
        int row = 0, col = 0;
        getCursorPos(row, col);
        popupRow = int16_t(row);
        popupCol = int16_t(col);
    }
    const int command = clickCommandTable[(modifier & 7) * 8 + (buttons & 7)];
    // An entry naming the click menu itself would never end.
    return command == 71 ? 31 : command;
}

void dragTransfer(Window* w, int move) {
    int row = 0, col = 0;
    waitButtonRelease(row, col);
    const ScreenHit hit = screenToText(row, col);
    if (hit.zone == zoneText && hit.window == w) pendingTransferText(w, hit.pos, move);
}

// Commands 50 to 199 that are not menus. The command to go on with, or -1.
void runCommand(int command, Window* w) {
    const bool sel = selWindow != nullptr;
    switch (command) {
    case 55: if (sel) pendingPasteCut(w); break;
    case 56: if (w) gotoLine(w, w->prevTopLine, 1); break;
    case 57:
        endMarkMode();
        if (sel) pendingCopySelection(w);
        break;
    case 58: if (w) showSelection(w); break;
    case 59:
        overType = overType == 1 ? 0 : 1;
        redrawWholeScreen();
        break;
    case 61: if (sel) pendingDeleteSelection(w); break;
    case 62:
        endMarkMode();
        if (sel) pendingExchangeWithCut(w);
        break;
    case 63: pendingOptionsMenu(w); break;
    case 66: if (w) pendingSearch(w, 1); break;
    case 69: case 70: if (w) dragTransfer(w, command == 70); break;
    case 73:
        if (w) loadFileCommand(w);
        else newWindowCommand(0);
        break;
    case 74: case 75: case 105: case 106: case 107: case 108: motionCommand(command); break;
    case 78: if (w && w->fileId >= 0) startOfFile(w); break;
    case 82: newWindowCommand(0); break;
    case 84: if (w) gotoWrittenLine(w); break;
    case 85: if (w) pendingReformatParagraph(w); break;
    case 88: if (w) switchWindow(w, 3); break;
    case 102:
        if (w) {
            startMarkMode(selFirst);
            showCatalogueMessage(3, kMsgPassing);
        }
        break;
    case 103:
        if (w) {
            if (markMode) {
                endMarkMode();
                setSelUnit(0);
                showCatalogueMessage(6, kMsgPassing);
            } else {
                showCatalogueMessage(13, kMsgPassing);
            }
        }
        break;
    default: showCatalogueMessage(15, kMsgPassing); break;
    }
}

}  // namespace

int lineNumberIn(const char* text, int n) {
    if (n > 63) n = 63;
    int i = 0;
    while (i < n && !(text[i] >= '0' && text[i] <= '9')) ++i;
    int64_t value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) value = INT32_MAX;
    }
    return int(value);
}

int dispatchEditCommand(int command, int character, Window* w) {
    const bool sel = selWindow != nullptr;
    switch (command) {
    case 0: case 31: return 0;
    case 1: if (sel) pendingTypeChar(w, character); return 0;
    case 2: if (sel) pendingDuplicate(w); return 0;
    case 3: if (sel) pendingExtract(w); return 0;
    case 4: if (sel) pendingCutSelection(w); return 0;
    case 5: return quitCommand(5, 0) ? 1 : 0;
    case 48: return quitCommand(48, 0) ? 1 : 0;
    case 49: return quitCommand(49, 1) ? 5 : 0;
    case 8: case 9: case 14: case 15: case 34: case 35: case 36: case 37:
        motionCommand(command);
        return 0;
    case 10: redrawWholeScreen(); return 0;
    case 12: if (w) switchWindow(w, 0); return 0;
    case 16: if (w) gotoLine(w, -1, 1); return 0;
    case 19: if (w) pendingSearch(w, 0); return 0;
    case 20: if (w) pendingReplace(w); return 0;
    case 22: escapeCommand(w); return 0;
    case 23: if (sel) pendingInsertCharByCode(w); return 0;
    case 24: if (w) pendingRepeatInsertion(w); return 0;
    case 25: if (w) pendingUndoChange(w, 1); return 0;
    case 26:
        if (w && w->fileId >= 0)
            return setCaretAt(w, clickPosIn(w), popupRow, popupCol, clickEventIndex) > 0 ? 2 : 0;
        return 0;
    case 27: if (w) pendingSearch(w, 1); return 0;
    case 28: if (w) switchWindow(w, 1); return 0;
    case 29: if (w) switchWindow(w, 2); return 0;
    case 39:
        if (w && w->fileId >= 0)
            return extendWithMouse(w, clickPosIn(w), popupRow, popupCol, clickEventIndex) ? 2 : 0;
        return 0;
    case 40: if (w) pendingUndoChange(w, 0); return 0;
    case 45: case 46: if (w) pendingGestureMenu(w, command - 44); return 0;
    default: showCatalogueMessage(15, kMsgPassing); return 0;
    }
}

int dispatchCommand(int command, int character, Window* w) {
    hoverHelpShown = 0;
    for (;;) {
        if (lastCommand > 200) lastCommand = 64;
        if (command >= 200) {
            if (command >= 210 && command <= 245)
                setupScreenAndMouse(5, 10, false);
            else
                showMessage("Invalid Assist command", kMsgPassing);
            break;
        }
        if (command < 50) {
            const int status = dispatchEditCommand(command, character, w);
            if (command > 0 && command != 31 && command != 45 && command != 46) lastCommand = int16_t(command);
            previousCommand = int16_t(command);
            if (status != 2) return status;
            command = 71;
        }
        if (const int menu = menuForCommand(command)) {
            command = pendingPopupMenu(menu, popupRow, popupCol);
            continue;
        }
        if (command == 71) {
            command = clickMenuCommand();
            continue;
        }
        runCommand(command, w);
        break;
    }
    previousCommand = int16_t(command);
    if (command > 0 && command != 31) lastCommand = int16_t(command);
    return 0;
}

}  // namespace mvqn
