/*
 * Turns a command number into an action on a window. dispatchCommand loops until the number is
 * settled: a menu number is replaced by what the popup yields, and the click menu command by a
 * table entry for the buttons held. Numbers below kCmdFirstMenuLevel then go to
 * dispatchEditCommand, whose nonzero result either asks for the click menu or travels up as the
 * exit status; the others go to runCommand, which cannot end the editor. Actions share the
 * selection (selWindow, selFirst, selLast), the latest click and the popup place, and each round
 * records the command as previous and, unless cancelled or empty, as last.
 */
#include "editor/core/dispatch.h"

#include <cstdint>
#include <cstdio>

#include "editor/common/commands.h"
#include "editor/common/keytables.h"
#include "editor/common/loopstate.h"
#include "editor/common/menu.h"
#include "editor/common/options.h"
#include "editor/config/optionsmenu.h"
#include "editor/config/setoption.h"
#include "editor/core/filecmds.h"
#include "editor/core/gesture.h"
#include "editor/core/input.h"
#include "editor/core/quit.h"
#include "editor/core/saving.h"
#include "editor/core/searchcmd.h"
#include "editor/display/cells.h"
#include "editor/display/layout.h"
#include "editor/display/lowlevel.h"
#include "editor/display/menuline.h"
#include "editor/display/messages.h"
#include "editor/display/motion.h"
#include "editor/display/mousesel.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/view.h"
#include "editor/display/windows.h"
#include "editor/editing/cutpaste.h"
#include "editor/editing/edit.h"
#include "editor/editing/reformat.h"
#include "editor/editing/typing.h"
#include "editor/editing/undo.h"
#include "editor/menus/keyref.h"
#include "editor/menus/popup.h"
#include "editor/menus/prompt.h"
#include "editor/services/dosio.h"
#include "editor/text/filetable.h"
#include "editor/text/linemarks.h"
#include "pc/mouse.h"

namespace mvqn {

namespace {

// A click position handed on by the mouse: kept inside the window's text,
// since a key bound to a mouse command finds the latest click's position.
int32_t clickPosIn(const Window* w) {
    // With a text of 100 characters, a clickPos of 250 gives 100, the place after the last
    // character, and the -1 stored for a click outside any text gives 0.
    const int32_t length = fileLength(w->fileId);
    if (clickPos < 0) return 0;
    return clickPos > length ? length : clickPos;
}

// Works on two windows that may differ: the selection collapses to its first character in
// selWindow, while w only decides what is brought into view. A pending duplicate or extract is
// ended even when w is null.
void escapeCommand(Window* w) {
    if (endDuplicateExtract()) showMessage("", kMsgInfo);
    if (!w) return;
    // Read before endMarkMode, because the closing message depends on whether the mode was on when
    // Escape came.
    const bool wasMark = markMode != 0;
    endMarkMode();
    setSelUnit(0);
    if (selWindow) {
        setLoneCaret(selWindow, selFirst);
        drawWindow(selWindow);
    }
    if (w == selWindow) {
        // showCaretColumn is called only when the caret lies between topPos and endPos; a caret
        // outside that range goes straight to showSelection.
        if (selFirst < w->topPos || selFirst > w->endPos || showCaretColumn()) showSelection(w);
    } else {
        followCaret();
    }
    if (wasMark) showCatalogueMessage(kCatMarkEnded, kMsgPassing);
}

// The caret goes to 0 twice, in the selection and in savedCaret, since gotoAskedLine reads
// savedCaret for a window that does not hold the selection.
void startOfFile(Window* w) {
    viewToFileTop(w);
    clearHighlight();
    setLoneCaret(w, 0);
    w->savedCaret = 0;
    drawWindow(w);
}

// The number is read from the selection, which may lie in another window, and the jump is made in
// w. No selection leaves the text empty, and both an empty text and a written 0 end in the "no
// line number" message.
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
        showCatalogueMessage(kCatNoLineNumber, kMsgInput);
}

// Command 111: the line asked for on the prompt line, the caret's offered.
void gotoAskedLine(Window* w) {
    if (w->fileId < 0) return;
    // Only the window holding the selection has its caret in selFirst; for any other window the
    // caret is the one kept in savedCaret.
    const int32_t caret = w == selWindow ? selFirst : w->savedCaret;
    char offered[16];
    // Lines count from 1: with four line feeds before the caret, the offer is 5.
    std::snprintf(offered, sizeof offered, "%ld", long(lineFeedsBefore(w->fileId, caret)) + 1);
    const char* answer = promptLine("Go to line: ", offered, kPromptText);
    if (!answer) {
        showMessage("Go to line cancelled", kMsgPassing);
        return;
    }
    char message[kCatalogueEntrySize + kAnswerSize];
    int32_t line = 0;
    if (!parseLineNumber(answer, line)) {
        std::snprintf(message, sizeof message, "Not a line number: \"%s\"", answer);
        showMessage(message, kMsgInput);
        return;
    }
    // parseLineNumber takes no sign, so only an answer of zeros, such as 0 or 00, gets here.
    if (line < 1) {
        std::snprintf(message, sizeof message, "There is no line %s: lines are counted from 1", answer);
        showMessage(message, kMsgInput);
        return;
    }
    int32_t lineFeeds = line - 1;
    afterLineFeed(w->fileId, lineFeeds);  // lowered to the line feeds the text holds
    if (lineFeeds < line - 1) {
        std::snprintf(message, sizeof message, "There is no line %s: the text has lines 1 to %ld", answer,
                      long(lineFeeds) + 1);
        showMessage(message, kMsgInput);
        return;
    }
    gotoLine(w, line, 1);
}

// Command 71: the click table entry for the buttons down now.
int clickMenuCommand() {
    uint16_t buttons = 0;
    int modifier = 0;
    // The popup place is set here as well, because the command found may be a menu, which
    // dispatchCommand then opens at popupRow and popupCol. Mouse coordinates are divided by 8 to
    // get character cells. Without a mouse the text cursor gives the place, and modifier and
    // buttons stay 0, so the first table entry is used.
    if (mousePresent) {
        uint16_t x = 0, y = 0;
        pc::mouse::getStatus(buttons, x, y);
        setPopupPlace(y / 8, x / 8);
        modifier = mouseModifier();
    } else {
        int row = 0, col = 0;
        getCursorPos(row, col);
        setPopupPlace(row, col);
    }
    // The table has eight button entries for each modifier value: modifier 2 with button 1 is
    // entry 2 * 8 + 1 = 17.
    const int command = clickCommandTable[(modifier & 7) * 8 + (buttons & 7)];
    // An entry naming the click menu itself would never end.
    return command == kCmdClickMenu ? kCmdCancelled : command;
}

// The drop counts only if the button is released over the text of w itself; a release on a frame,
// the menu line or another window changes nothing. The text moved or copied is the selection,
// whichever window holds it.
void dragTransfer(Window* w, int move) {
    int row = 0, col = 0;
    waitButtonRelease(row, col);
    const ScreenHit hit = screenToText(row, col);
    if (hit.zone == zoneText && hit.window == w && selWindow)
        transferText(selWindow, selFirst, selLast, w, pastePosition(w->fileId, hit.pos), move);
}

// Commands 50 to 199 that are not menus; menu is the menu that chose the
// command, 0 when none did.
void runCommand(int command, Window* w, int menu) {
    // Taken once on entry. Commands that need selected text test sel, those that need a window
    // test w, and a command lacking its object does nothing, without a message.
    const bool sel = selWindow != nullptr;
    switch (command) {
    case kCmdPaste: if (sel) pasteCut(); break;
    case kCmdBackToJump: if (w) gotoLine(w, w->prevTopLine, 1); break;
    case kCmdCopy:
        // Mark mode ends even when there is nothing selected to copy.
        endMarkMode();
        if (sel) {
            copySelection(selWindow, selFirst, selLast);
            showCatalogueMessage(kCatCopied, kMsgPassing);
        }
        break;
    case kCmdShowSelection: if (w) showSelection(w); break;
    case kCmdInsertOrOvertype:
        // Any value other than 1 counts as insert and switches to 1.
        setOverType(overType == 1 ? 0 : 1);
        redrawWholeScreen();
        break;
    case kCmdDeleteSelection: if (sel) deleteRange(selWindow->fileId, 1, DeleteMode::log); break;
    case kCmdExchangeWithCut:
        endMarkMode();
        if (sel) exchangeWithCut();
        break;
    case kCmdOptions: optionsMenu(w); break;
    // From the File menu forward; from any other menu, a key or a mouse
    // table backward (its gesture is the drag upward).
    case kCmdSearchOnce: if (w) searchWithMode(w, menu == 1 ? 0 : 1); break;
    // One case serves both commands: the comparison yields 1 for a move and 0 for a copy.
    case kCmdDragCopy: case kCmdDragMove: if (w) dragTransfer(w, command == kCmdDragMove); break;
    case kCmdLoadFile:
        if (w) loadFileCommand(w);
        else newWindowCommand(drawCancelled);
        break;
    case kCmdWordLeft: case kCmdWordRight: case kCmdLineStart: case kCmdLineEnd:
    case kCmdWindowTop: case kCmdWindowBottom:
        motionCommand(command);
        break;
    case kCmdStartOfFile: if (w && w->fileId >= 0) startOfFile(w); break;
    case kCmdNewWindow: newWindowCommand(drawCancelled); break;
    case kCmdGotoWrittenLine: if (w) gotoWrittenLine(w); break;
    case kCmdReformat: if (w && sel) reformatParagraph(); break;
    case kCmdSecondToFront: if (w) switchWindow(w, switchSecondToFront); break;
    case kCmdKeyReference: showKeyReference(); break;
    case kCmdGotoAskedLine: if (w) gotoAskedLine(w); break;
    case kCmdSaveGoOn: saveAndGoOnCommand(windowList); break;
    case kCmdMarkOn:
        if (w) {
            startMarkMode(selFirst);
            showCatalogueMessage(kCatMarkOn, kMsgPassing);
        }
        break;
    case kCmdMarkOff:
        if (w) {
            if (markMode) {
                endMarkMode();
                setSelUnit(0);
                showCatalogueMessage(kCatMarkOff, kMsgPassing);
            } else {
                showCatalogueMessage(kCatMarkNotOn, kMsgPassing);
            }
        }
        break;
    default: showCatalogueMessage(kCatNoAction, kMsgPassing); break;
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
        // Clamped after every digit, so the next multiplication by ten stays far inside 64 bits
        // however many digits follow.
        if (value > INT32_MAX) value = INT32_MAX;
    }
    return int(value);
}

// Unlike lineNumberIn, the whole text must be the number: " 42 " is taken, while "4x", "-3" and an
// empty text are refused. line is written only on success, so a caller's value survives a refusal.
bool parseLineNumber(const char* text, int32_t& line) {
    while (*text == ' ') ++text;
    if (!(*text >= '0' && *text <= '9')) return false;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT32_MAX) value = INT32_MAX;
    }
    while (*text == ' ') ++text;
    if (*text) return false;
    line = int32_t(value);
    return true;
}

// A nonzero result has two meanings: kEditAsksClickMenu is used up by dispatchCommand, which goes
// on to the click menu, and the exit values are returned to the event loop. Quit commands give an
// exit value only when quitCommand agrees; otherwise editing goes on.
int dispatchEditCommand(int command, int character, Window* w) {
    const bool sel = selWindow != nullptr;
    switch (command) {
    case kCmdNone: case kCmdCancelled: return 0;
    case kCmdTypeChar: if (sel) typeChar(character, 1); return 0;
    case kCmdDuplicate: if (sel) duplicateCommand(); return 0;
    case kCmdExtract: if (sel) extractCommand(); return 0;
    case kCmdCut:
        if (sel) {
            // Same deletion as kCmdDeleteSelection in runCommand, but the mode also fills the cut
            // buffer.
            deleteRange(selWindow->fileId, 1, DeleteMode::logAndCut);
            endMarkMode();
        }
        return 0;
    case kCmdSaveQuit5: return quitCommand(kCmdSaveQuit5, 0) ? kExitDone : 0;
    case kCmdSaveQuit: return quitCommand(kCmdSaveQuit, 0) ? kExitDone : 0;
    case kCmdQuit: return quitCommand(kCmdQuit, 1) ? kExitQuitUnsaved : 0;
    case kCmdTopOfFile: case kCmdEndOfFile: case kCmdPageUp: case kCmdPageDown:
    case kCmdUp: case kCmdDown: case kCmdLeft: case kCmdRight:
        motionCommand(command);
        return 0;
    case kCmdRedraw: redrawWholeScreen(); return 0;
    case kCmdSwitchWindow: if (w) switchWindow(w, switchToFront); return 0;
    case kCmdGotoNoLine: if (w) gotoLine(w, -1, 1); return 0;
    case kCmdFind: if (w) searchCommand(w, 0); return 0;
    case kCmdReplace: if (w) replaceText(w); return 0;
    case kCmdEscape: escapeCommand(w); return 0;
    case kCmdInsertByCode: if (sel) insertCharByCode(); return 0;
    case kCmdRepeatInsertion: if (w && sel) repeatInsertion(); return 0;
    case kCmdReverseChange: if (w) undoChange(1); return 0;
    case kCmdPlaceCaret:
        if (w && w->fileId >= 0)
            return setCaretAt(w, clickPosIn(w), popupRow, popupCol, clickEventIndex) > 0 ? kEditAsksClickMenu : 0;
        return 0;
    case kCmdFindSelected: if (w) searchCommand(w, 1); return 0;
    case kCmdFrontOrBack: if (w) switchWindow(w, switchFrontOrBack); return 0;
    case kCmdToBack: if (w) switchWindow(w, switchToBack); return 0;
    case kCmdExtendWithMouse:
        if (w && w->fileId >= 0)
            return extendWithMouse(w, clickPosIn(w), popupRow, popupCol, clickEventIndex) ? kEditAsksClickMenu : 0;
        return 0;
    case kCmdUndo: if (w) undoChange(0); return 0;
    case kCmdGestureMenu1: case kCmdGestureMenu2:
        // dispatchCommand is handed in as the runner, so the chosen command makes a full pass of
        // its own through the dispatcher, menus included.
        if (w) gestureMenu(command, w, clickPos, popupRow, popupCol, clickEventIndex, dispatchCommand);
        return 0;
    default: showCatalogueMessage(kCatNoAction, kMsgPassing); return 0;
    }
}

// Each turn of the loop either finishes the command or replaces it with another and goes round
// again. A menu entry may therefore name a further menu, an edit command or the click menu, with
// no recursion needed.
int dispatchCommand(int command, int character, Window* w) {
    dropHoverHelp();
    int fromMenu = 0;
    for (;;) {
        // A last command from the assist range is replaced before it can be kept for the next
        // round.
        if (lastCommand > kCmdFirstAssist) setLastCommand(kCmdHelpDefault);
        if (command >= kCmdFirstAssist) {
            if (command >= kCmdFirstMouseReset && command <= kCmdLastMouseReset)
                setupScreenAndMouse(5, 10, false);
            else
                showMessage("Invalid Assist command", kMsgPassing);
            break;
        }
        if (command < kCmdFirstMenuLevel) {
            const int status = dispatchEditCommand(command, character, w);
            // A gesture command is left out because the command it chose has already recorded
            // itself as last in its own pass; recording the gesture here would overwrite that.
            if (command > kCmdNone && command != kCmdCancelled && command != kCmdGestureMenu1 &&
                command != kCmdGestureMenu2)
                setLastCommand(int16_t(command));
            setPreviousCommand(int16_t(command));
            // Returns 0 or an exit status. Only the request for the click menu stays in the loop.
            if (status != kEditAsksClickMenu) return status;
            command = kCmdClickMenu;
        }
        if (const int menu = menuForCommand(command)) {
            command = popupMenu(menuTable[menu], popupRow, popupCol);
            // Remembers the latest menu, since runCommand searches forward only for a choice made
            // from menu 1.
            fromMenu = menu;
            continue;
        }
        if (command == kCmdClickMenu) {
            command = clickMenuCommand();
            // A command taken from the click table was not chosen in a menu, so an earlier menu
            // number must not cling to it.
            fromMenu = 0;
            continue;
        }
        runCommand(command, w, fromMenu);
        break;
    }
    // Reached by assist commands and by those given to runCommand; edit commands have recorded
    // themselves and returned above.
    setPreviousCommand(int16_t(command));
    if (command > kCmdNone && command != kCmdCancelled) setLastCommand(int16_t(command));
    return 0;
}

}  // namespace mvqn
