#include "editor/display/motion.h"

#include "editor/common/commands.h"
#include "editor/common/keytables.h"
#include "editor/common/loopstate.h"
#include "editor/common/options.h"
#include "editor/display/cells.h"
#include "editor/display/layout.h"
#include "editor/display/messages.h"
#include "editor/display/mousesel.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/view.h"
#include "editor/display/windows.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"

namespace mvqn {

namespace {

// textToScreen without the clamp to the window's rows: a position above the
// window gets a row above the first text row, one below a row below the last.
// Used for motion targets, which then scroll the window.
ScreenCell freeCell(const Window* w, int32_t pos) {
    const int16_t fileId = w->fileId;
    ScreenCell cell{w->top + 1, w->left + 1, w->topPos};
    int32_t start;
    int row;
    if (pos < w->topPos) {
        start = lineStartOf(w, pos);
        const int32_t lines = countLineFeedsBetween(fileId, start, w->topPos);
        row = w->top + 1 - (lines > 100 ? 100 : int(lines));
    } else {
        // A few rows beyond the window are enough for any motion target.
        walkRowsDown(w, pos, w->top + 1 + kMaxScreenRows * 2, row, start);
    }
    cell.row = row;
    cell.lineStart = start;
    cell.col = displayColumn(w, start, pos) + w->left + 1 - w->hScroll;
    return cell;
}

void openWindowClip(const Window* w) {
    openRegion(w->top, w->left, w->bottom, w->right, regionClip, w->attrText);
    maskFrontWindows(w);
}

// The rows w->top and w->bottom are not text rows: top 0 and bottom 24 leave 23, rows 1 to 23.
int textRows(const Window* w) { return w->bottom - w->top - 1; }

// The caret could not be found on the screen: bring it back from the
// window's saved caret, into the shown text if that is not shown.
void resynchronise(Window* w) {
    clearHighlight();
    setLoneCaret(w, w->savedCaret);
    if (currentWindow && currentWindow != w) {
        followCaret();
    } else if (selFirst < w->topPos || selFirst > w->endPos) {
        int row = w->top + 1 + (textRows(w) - 1) / 2;
        const int32_t pos = textPosAt(w, row, w->left + 1);
        setCaretAt(w, pos, row, w->left + 1, -1);
    } else {
        openWindowClip(w);
        relayoutRows(w, selFirst, selLast, true, writeOnce);
    }
    if (showCaretColumn() && selWindow) drawWindow(selWindow);
}

// After a motion: the caret (or, in line unit, the line) at pos.
void placeCaret(Window* w, bool redraw, int col, int row, int32_t pos) {
    if (redraw && makeColumnVisible(w, col)) drawWindow(w);
    const int16_t keep = selUnit == 1 ? 0 : selUnit;
    setCaretAt(w, pos, row, col, -1);
    setSelUnit(keep);
    if (selUnit == 2) {
        int32_t a, b;
        unitAround(w, selFirst, a, b);
        setSelectionRange(a, b);
        openWindowClip(w);
        relayoutRows(w, selFirst, selLast, redraw, writeOnce);
    }
}

void moveToRow(Window* w, int row, int col) {
    if (row < w->top + 1) row = w->top + 1;
    if (row > w->bottom - 1) row = w->bottom - 1;
    const int32_t pos = textPosAt(w, row, col);
    // The cell is taken from the position found, so that on a short line the column is that of the
    // character reached.
    ScreenCell cell = textToScreen(w, pos);
    int c = cell.col;
    makeColumnVisible(w, c);
    // extendTo reads goalCol, so it must be set before the mark-mode branch, and after
    // makeColumnVisible has adjusted c to the new scroll.
    setGoalCol(int16_t(c));
    drawWindow(w);
    if (markMode) {
        extendTo(w, pos);
    } else {
        placeCaret(w, false, c, cell.row, pos);
        refreshRows(w->top, w->bottom);
    }
}

void moveToCell(Window* w, int command, int row, int col) {
    const bool changed = makeColumnVisible(w, col) != 0;
    setGoalCol(int16_t(col));
    ScreenHit hit = screenToText(row, col);
    const bool covered = hit.zone == zoneText && hit.window != w;
    if (covered) switchWindow(w, switchToFront);
    if (!(hit.zone == zoneText && hit.window == w) || changed) {
        const int firstRow = w->top + 1, lastRow = w->bottom - 1;
        if (row > lastRow || row < firstRow) {
            const bool down = row > lastRow;
            int n = scrollRate > 0 ? scrollRate : 1;
            const int after = down ? row - n : row + n;
            if (after < firstRow || after > lastRow) n = 1;
            const int moved = moveTopLines(w, n, down ? 1 : 0);
            row += down ? -moved : moved;
        } else if (!changed && !covered) {
            switchWindow(w, switchToFront);
        }
        if (!markMode) drawWindow(w);
        hit = screenToText(row, col);
    }
    if (!(hit.zone == zoneText && hit.window == w)) return;
    int32_t pos = hit.pos;
    // A left motion never stops between a carriage return and its line feed.
    if (command == kCmdLeft && charAt(w, pos) == '\n' && pos > 0 && charAt(w, pos - 1) == '\r')
        pos = pos >= 2 && charAt(w, pos - 2) != '\n' ? pos - 2 : pos - 1;
    if (markMode) {
        extendTo(w, pos);
        return;
    }
    // The column of the character reached, not of the cell aimed at: a
    // short line's end can lie in the columns scrolled away.
    placeCaret(w, true, textToScreen(w, pos).col, hit.row, pos);
}

// Skips the blanks before p, line ends included, then goes back to the start of the word found. In
// "ab  cd" position 5 gives 4, and 4 gives 0.
int32_t wordLeft(const Window* w, int32_t p) {
    int32_t q = p - 1;
    auto blank = [](uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (q >= 0 && blank(charAt(w, q))) --q;
    while (q >= 0) {
        const uint8_t c = charAt(w, q);
        if (c == ' ' || c == '\t' || c == '\n' || c == 0) break;
        --q;
    }
    return q < 0 ? 0 : q + 1;
}

int32_t wordRight(const Window* w, int32_t p) {
    const int32_t length = lengthOf(w);
    // A target past the last column that can be shown cannot be reached
    // anyway, so the scan of a long line goes no further than that.
    const int32_t reach = columnLimit(w) + 2;
    const int32_t end = length - p > reach ? p + reach : length;
    int32_t q = p;
    while (q < end) {
        const uint8_t c = charAt(w, q);
        if (c == ' ' || c == '\t' || c == '\n' || c == 0) break;
        ++q;
    }
    if (q < end) ++q;
    while (q < end && (charAt(w, q) == ' ' || charAt(w, q) == '\t')) ++q;
    return q;
}

// The line feed that ends the line of p, or the end of the text: found by
// line navigation, which passes a long line it has met at once.
int32_t lineEndFrom(const Window* w, int32_t p) {
    const int32_t length = lengthOf(w);
    if (p >= length) return length;
    int16_t one = 1;
    const int32_t next = nextLine(w->fileId, p, one);
    return one == 1 && next > p && charAt(w, next - 1) == '\n' ? next - 1 : length;
}

bool isBackwardMotion(int command) {
    switch (command) {
    case kCmdTopOfFile: case kCmdPageUp: case kCmdUp: case kCmdLeft: case kCmdWordLeft:
    case kCmdLineStart: case kCmdWindowTop:
        return true;
    default: return false;
    }
}

}  // namespace

// motionCommand ignores whatever is not listed here. A new command also needs a case in its
// switch, and one in isBackwardMotion if it moves towards the start; without the latter it moves
// the forward end.
bool isMotionCommand(int command) {
    switch (command) {
    case kCmdTopOfFile: case kCmdEndOfFile: case kCmdPageUp: case kCmdPageDown: case kCmdUp: case kCmdDown: case kCmdLeft: case kCmdRight:
    case kCmdWordLeft: case kCmdWordRight: case kCmdLineStart: case kCmdLineEnd:
    case kCmdWindowTop: case kCmdWindowBottom:
        return true;
    default:
        return false;
    }
}

int setCaretAt(Window* w, int32_t pos, int row, int col, int trackMouse) {
    if (!w || w->fileId < 0) return -1;
    if (markMode) {
        endMarkMode();
        setSelUnit(0);
    }
    if (trackMouse != -1 && w == selWindow && pos >= selFirst && pos <= selLast)
        setSelUnit(int16_t(selUnit >= 2 ? 0 : selUnit + 1));
    else
        setSelUnit(0);
    if (w != selWindow || (selWindow && selFirst >= lengthOf(selWindow))) clearHighlight();

    // Rows the old and the new selection share are painted twice.
    openWindowClip(w);
    if (w == selWindow && selLast >= selFirst && selFirst <= w->endPos && selLast >= w->topPos) {
        const int32_t oldFirst = selFirst, oldLast = selLast;
        setSelectionRange(oldFirst, oldFirst - 1);
        relayoutRows(w, oldFirst, oldLast, true, writeAgain);
    }
    int32_t first, last;
    unitAround(w, pos, first, last);
    setSelection(w, first, last);
    // The rows are found from the position: a clicked row below the end of
    // the text is not the row the caret lands on.
    relayoutRows(w, selFirst, selLast, true, writeAgain);

    int result = -1;
    if (trackMouse != -1) result = trackDrag(w, row, col, trackMouse, 0);
    applyLineFeedRule();
    w->savedCaret = selFirst;
    return result;
}

// The column to show comes from goalCol, which the caller sets first. With markAnchor 10, a unit
// 4..4 selects 4..10 and a unit 15..15 selects 10..15, so the anchor stays inside whichever way
// the motion goes.
void extendTo(Window* w, int32_t pos) {
    int c = goalCol;
    makeColumnVisible(w, c);
    int32_t a, b;
    unitAround(w, pos, a, b);
    setSelectionRange(a < markAnchor ? a : markAnchor, b > markAnchor ? b : markAnchor);
    applyLineFeedRule();
    drawWindow(w);
}

int makeColumnVisible(Window* w, int& col) {
    const int width = w->right - w->left - 1;
    const int d = col - w->left + w->hScroll;
    const int16_t old = w->hScroll;
    if (d > w->hScroll && d <= w->hScroll + width) return 0;
    if (d > w->hScroll + width) {
        int h = d - width / 2;
        if (h + (selLast - selFirst) < col) h += selLast - selFirst;
        setHScroll(w, int16_t(h > 32767 ? 32767 : h));
    } else {
        const int h = d - width / 2;
        setHScroll(w, int16_t(h > 0 ? h : 0));
    }
    col = w->left + d - w->hScroll;
    return w->hScroll != old ? 1 : 0;
}

void motionCommand(int command) {
    Window* w = selWindow;
    if (!w || w->fileId < 0 || !isMotionCommand(command)) return;
    const bool backward = isBackwardMotion(command);
    auto movingEnd = [&] {
        if (backward) return markAnchor >= selLast ? selFirst : selLast;
        return markAnchor <= selFirst ? selLast : selFirst;
    };
    int32_t moving = movingEnd();
    ScreenCell cell = textToScreen(w, moving);
    if ((previousCommand == kCmdUp || previousCommand == kCmdDown) && goalCol >= 0) cell.col = goalCol;

    ScreenHit hit = screenToText(cell.row, cell.col);
    if (!(hit.zone == zoneText && hit.window == w) && command != kCmdPageUp && command != kCmdPageDown) {
        resynchronise(w);
        w = selWindow;
        if (!w) return;
        setGoalCol(-1);
        moving = movingEnd();
        cell = textToScreen(w, moving);
    }

    openWindowClip(w);
    int row = cell.row, col = cell.col;
    int32_t target = -1;
    bool byRow = false;
    const int rows = textRows(w);
    switch (command) {
    case kCmdUp: --row; break;
    case kCmdDown: ++row; break;
    case kCmdLeft: --col; break;
    case kCmdRight:
        if (charAt(w, moving) == '\t' && (markMode || isLoneCaret())) {
            target = moving + 1;
            if (charAt(w, target) == '\r') ++target;
        } else {
            ++col;
        }
        break;
    case kCmdWordLeft: target = wordLeft(w, moving); break;
    case kCmdWordRight: target = wordRight(w, moving); break;
    case kCmdLineStart: target = lineStartOf(w, moving); break;
    case kCmdLineEnd: {
        target = lineEndFrom(w, moving);
        // A line end beyond every column that can be shown: as far as the
        // window scrolls, the caret in its middle as End leaves it on any
        // long line, so that Right and Left go on from there.
        const int32_t start = lineStartOf(w, moving);
        if (displayColumn(w, start, target) >= columnLimit(w))
            target = posAtColumn(w, start, kMaxHScroll + textWidth(w) / 2 - 1);
        break;
    }
    case kCmdWindowTop: byRow = true; row = w->top + 1; break;
    case kCmdWindowBottom: byRow = true; row = w->bottom - 1; break;
    case kCmdTopOfFile:
        viewToFileTop(w);
        byRow = true;
        row = w->top + 1;
        col = w->left + 1;
        break;
    case kCmdEndOfFile: {
        rememberJumpStart(w);
        // The end of the text on the last text row, unless it shows already.
        int moved = 0;
        const int32_t top = linesBack(w->fileId, lastLineStart(w), rows - 1, moved);
        if (top > w->topPos) moveViewTop(w, top);
        setHScroll(w, 0);
        byRow = true;
        row = w->bottom - 1;
        break;
    }
    case kCmdPageUp:
    case kCmdPageDown: {
        const int moved = moveTopLines(w, rows - 2, command == kCmdPageDown ? 1 : 0);
        if (moved == 0) row = command == kCmdPageDown ? w->bottom - 1 : w->top + 1;
        byRow = true;
        break;
    }
    default: break;
    }
    if (byRow) {
        moveToRow(w, row, col);
        return;
    }
    if (target >= 0) {
        const ScreenCell t = freeCell(w, target);
        row = t.row;
        col = t.col;
    }
    moveToCell(w, command, row, col);
}

// The selection stays where it is, even out of view; the next motion other than a page motion then
// brings the caret back through resynchronise.
int scrollLines(Window* w, int n, int direction) {
    if (n <= 0) return 2;
    if (!w || w->fileId < 0) return 0;
    moveTopLines(w, n, direction);
    drawWindow(w);
    if (lastMessageKind == kMsgStanding) showMessage("", kMsgPassing);
    return 0;
}

int showCaretColumn() {
    Window* w = selWindow;
    if (!w || w->fileId < 0) return 0;
    return showCaretColumn(textToScreen(w, selFirst));
}

int showCaretColumn(const ScreenCell& cell) {
    Window* w = selWindow;
    if (!w || w->fileId < 0) return 0;
    const int width = w->right - w->left - 1;
    const int d = cell.col - w->left + w->hScroll;
    const int16_t old = w->hScroll;
    if (d > w->hScroll + width) {
        const int h = d - width / 2;
        const int t = h + (selLast - selFirst);
        const int value = d > t ? t : h;
        setHScroll(w, int16_t(value > 32767 ? 32767 : value));
    } else if (d <= w->hScroll) {
        // Column hScroll itself is scrolled away too.
        const int h = d - width / 2;
        setHScroll(w, int16_t(h > 0 ? h : 0));
    }
    return w->hScroll != old ? 1 : 0;
}

void showSelection(Window*) {
    Window* w = selWindow;
    if (!w || w->fileId < 0) return;
    rememberJumpStart(w);
    const int r = w->bottom - w->top - 2;
    int k = linesOverFind <= r ? linesOverFind : r / 2;
    if (k < 0) k = 0;
    int moved = 0;
    const int32_t top = linesBack(w->fileId, lineStartOf(w, selFirst), k, moved);
    moveViewTop(w, top);
    showCaretColumn();
    switchWindow(w, switchToFront);
    drawWindow(w);
}

int gotoLine(Window* w, int lineNo, int placeCaret) {
    if (lineNo == -1) return 14;
    if (!w || w->fileId < 0) return 0;
    if (lineNo < 1) lineNo = 1;
    rememberJumpStart(w);
    const int height = w->bottom - w->top;
    int k = 0;
    if (placeCaret) {
        k = linesOverFind >= height ? height / 2 : linesOverFind;
        if (k > lineNo - 1) k = lineNo - 1;
        // The caret's row must stay a text row.
        if (k > textRows(w) - 1) k = textRows(w) - 1;
        if (k < 0) k = 0;
    }
    const int delta = lineNo - w->topLine - k;
    if (delta > 0) moveTopLines(w, delta, 1);
    else if (delta < 0) moveTopLines(w, -delta, 0);
    setHScroll(w, 0);
    drawWindow(w);
    if (placeCaret) {
        setSelUnit(0);
        int row = w->top + 1 + k;
        const int col = w->left + 1;
        const int32_t pos = textPosAt(w, row, col);
        setCaretAt(w, pos, row, col, -1);
    }
    return 0;
}

}  // namespace mvqn
