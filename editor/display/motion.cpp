#include "editor/display/motion.h"

#include "editor/core/commands.h"
#include "editor/config/options.h"
#include "editor/core/keytables.h"
#include "editor/core/mainloop.h"
#include "editor/core/messages.h"
#include "editor/display/layout.h"
#include "editor/display/mousesel.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/windows.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"

namespace mvqn {

namespace {

// Reads a text forward span by span.
struct Reader {
    int16_t fileId;
    int32_t pos;
    int32_t length;
    uint8_t* p = nullptr;
    uint8_t* last = nullptr;

    Reader(int16_t f, int32_t at) : fileId(f), pos(at), length(fileLength(f)) {}
    // The character at pos, -1 at the end of the text.
    int peek() {
        if (pos < 0 || pos >= length) return -1;
        if (!p || p > last) {
            if (getSpan(fileId, pos, p, last, 0) != 0) {
                p = nullptr;
                return -1;
            }
        }
        return *p;
    }
    void next() {
        ++pos;
        if (p) ++p;
    }
    bool lineFeedFollows() {
        if (p && p < last) return p[1] == '\n';
        p = nullptr;  // getChar may move the span
        return pos + 1 < length && getChar(fileId, pos + 1) == '\n';
    }
};

int tabStopAfter(int col) {
    const int width = tabWidth > 0 ? tabWidth : 1;
    return col + width - col % width;
}

int32_t lengthOf(const Window* w) { return w->fileId >= 0 ? fileLength(w->fileId) : 0; }

uint8_t charAt(const Window* w, int32_t pos) {
    return pos >= 0 && pos < lengthOf(w) ? getChar(w->fileId, pos) : 0;
}

bool crLfAt(const Window* w, int32_t pos) {
    return charAt(w, pos) == '\r' && pos + 1 < lengthOf(w) && charAt(w, pos + 1) == '\n';
}

bool isWordChar(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int32_t lineStartOf(const Window* w, int32_t pos) {
    int16_t n = -1;
    return prevLine(w->fileId, pos, n);
}

// Start of the last line of the text: where the end mark or the last
// characters are shown.
int32_t lastLineStart(const Window* w) {
    const int32_t length = lengthOf(w);
    if (length == 0) return 0;
    if (charAt(w, length - 1) == '\n') return length;
    return lineStartOf(w, length - 1);
}

int32_t linesBack(int16_t fileId, int32_t pos, int want, int& moved) {
    moved = 0;
    while (want > 0 && pos > 0) {
        int16_t n = int16_t(want > 30000 ? 30000 : want);
        const int16_t asked = n;
        pos = prevLine(fileId, pos, n);
        moved += n;
        want -= n;
        if (n < asked) break;
    }
    return pos;
}

// Forward by whole lines; a last line without a line feed is never passed,
// so the result is always a line start.
int32_t linesForward(const Window* w, int32_t pos, int want, int& moved) {
    moved = 0;
    const int32_t length = lengthOf(w);
    while (want > 0 && pos < length) {
        int16_t n = int16_t(want > 30000 ? 30000 : want);
        const int16_t asked = n;
        const int32_t next = nextLine(w->fileId, pos, n);
        if (n <= 0) break;
        if (next >= length && charAt(w, length - 1) != '\n') {
            // Stopped on the start of the unterminated last line instead.
            if (n > 1) {
                moved += n - 1;
                pos = lastLineStart(w);
            }
            break;
        }
        pos = next;
        moved += n;
        want -= n;
        if (n < asked) break;
    }
    return pos;
}

// Zone 9 mapping of a cell inside window's text rows; row is lowered onto
// the last row that has text.
int32_t textPosAt(Window* w, int& row, int col) {
    if (w->fileId < 0) return 0;
    const int16_t fileId = w->fileId;
    const int32_t length = lengthOf(w);
    const int d = row - w->top - 1;
    int32_t start = w->topPos;
    int k = 0;
    if (w->rowCacheTag == w->topPos && w->rowCacheRow >= 0) {
        if (w->rowCacheRow <= d) {
            start = w->rowCachePos;
            k = w->rowCacheRow;
        } else {
            const int16_t back = int16_t(w->rowCacheRow - d);
            int16_t n = back;
            start = prevLine(fileId, w->rowCachePos, n);
            k = d;
            if (n != back) {  // a cache that does not fit the text: walk from the top
                start = w->topPos;
                k = 0;
            }
        }
    }
    while (k < d) {
        int16_t n = 1;
        const int32_t next = nextLine(fileId, start, n);
        if (n == 0) break;
        // A last line without a line feed has no row after it.
        if (next >= length && !(next > 0 && charAt(w, next - 1) == '\n')) break;
        start = next;
        ++k;
    }
    const bool lowered = k < d;
    row -= d - k;
    if (!lowered && length - start > 3) {
        w->rowCacheRow = int16_t(k);
        w->rowCachePos = start;
        w->rowCacheTag = w->topPos;
    } else {
        w->rowCacheTag = -1;
    }

    const int t = col + w->hScroll - w->left - 1;
    Reader r(fileId, start);
    int count = 0;
    for (;;) {
        const int c = r.peek();
        if (c < 0 || c == '\n') break;
        int width = 1;
        if (c == '\t')
            width = tabStopAfter(count) - count;
        else if (c == '\r' && r.lineFeedFollows())
            width = 0;
        if (count + width > t) break;
        count += width;
        r.next();
    }
    return r.pos;
}

// From the window's first text row down towards pos, below rowLimit: the
// row and the start of the line that holds pos (or the last one reached).
static void walkRowsDown(Window* w, int32_t pos, int rowLimit, int& row, int32_t& start) {
    const int32_t length = lengthOf(w);
    row = w->top + 1;
    start = w->topPos;
    while (row < rowLimit) {
        int16_t n = 1;
        const int32_t next = nextLine(w->fileId, start, n);
        if (n == 0 || next > pos) break;
        if (next >= length) {
            if (next > 0 && charAt(w, next - 1) == '\n') {
                ++row;
                start = next;
            }
            break;
        }
        ++row;
        start = next;
    }
}

// Display columns from the line start to pos, tabs expanded, a CR of a
// CR LF pair taking none.
static int displayColumn(Window* w, int32_t start, int32_t pos) {
    Reader r(w->fileId, start);
    int count = 0;
    while (r.pos < pos) {
        const int c = r.peek();
        if (c < 0 || c == '\n' || c == 0) break;
        if (c == '\t')
            count = tabStopAfter(count);
        else if (!(c == '\r' && r.lineFeedFollows()))
            ++count;
        r.next();
    }
    return count;
}

// textToScreen without the clamp to the window's rows: a position above the
// window gets a row above the first text row, one below a row below the last.
// Used for motion targets, which then scroll the window.
ScreenCell freeCell(Window* w, int32_t pos) {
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

void openWindowClip(Window* w) {
    openRegion(w->top, w->left, w->bottom, w->right, regionClip, w->attrText);
    maskFrontWindows(w);
}

int textRows(const Window* w) { return w->bottom - w->top - 1; }

// The cell's zone within window w (the cell lies in its rectangle).
int zoneIn(const Window* w, int row, int col) {
    if (row == w->top) return col == w->left ? zoneTopLeft : col == w->right ? zoneTopRight : zoneBanner;
    if (row == w->bottom)
        return col == w->left ? zoneBottomLeft : col == w->right ? zoneBottomRight : zoneBottomFrame;
    if (col == w->right) return zoneRightFrame;
    if (col == w->left) return zoneLeftFrame;
    return zoneText;
}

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
        relayoutRows(w, selFirst, selLast, true);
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
        relayoutRows(w, selFirst, selLast, redraw);
    }
}

void moveToRow(Window* w, int row, int col) {
    if (row < w->top + 1) row = w->top + 1;
    if (row > w->bottom - 1) row = w->bottom - 1;
    const int32_t pos = textPosAt(w, row, col);
    ScreenCell cell = textToScreen(w, pos);
    int c = cell.col;
    makeColumnVisible(w, c);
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
    if (covered) switchWindow(w, 0);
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
            switchWindow(w, 0);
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
    int32_t q = p;
    while (q < length) {
        const uint8_t c = charAt(w, q);
        if (c == ' ' || c == '\t' || c == '\n' || c == 0) break;
        ++q;
    }
    if (q < length) ++q;
    while (q < length && (charAt(w, q) == ' ' || charAt(w, q) == '\t')) ++q;
    return q;
}

int32_t lineEndFrom(const Window* w, int32_t p) {
    const int32_t length = lengthOf(w);
    Reader r(w->fileId, p);
    for (;;) {
        const int c = r.peek();
        if (c < 0) return length;
        if (c == '\n') return r.pos;
        r.next();
    }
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

int moveTopLines(Window* w, int n, int direction) {
    if (!w || w->fileId < 0 || n <= 0) return 0;
    int moved = 0;
    if (direction)
        w->topPos = linesForward(w, w->topPos, n, moved);
    else
        w->topPos = linesBack(w->fileId, w->topPos, n, moved);
    w->topLine = direction ? w->topLine + moved : w->topLine - moved;
    if (w->topPos == 0) w->topLine = 1;
    return moved;
}

ScreenCell textToScreen(Window* w, int32_t pos) {
    ScreenCell cell{w->top + 1, w->left + 1, w->topPos};
    if (pos < w->topPos || w->fileId < 0) return cell;
    int row;
    int32_t start;
    walkRowsDown(w, pos, w->bottom - 1, row, start);
    cell.row = row;
    cell.col = displayColumn(w, start, pos) + w->left + 1 - w->hScroll;
    cell.lineStart = start;
    return cell;
}

ScreenHit screenToText(int row, int col) {
    ScreenHit hit{zoneNone, nullptr, -1, row};
    if ((menuLineCount > 0 && row == 0) || (menuLineCount < 0 && row == screenRows - 1)) {
        hit.zone = zoneMenuLine;
        return hit;
    }
    for (Window* w = windowList; w; w = w->next) {
        if (row < w->top || row > w->bottom || col < w->left || col > w->right) continue;
        hit.window = w;
        hit.zone = zoneIn(w, row, col);
        if (hit.zone == zoneText) hit.pos = textPosAt(w, hit.row, col);
        return hit;
    }
    return hit;
}

int32_t clampedScreenToText(Window* w, int row, int col) {
    if (row < w->top + 1) row = w->top + 1;
    if (row > w->bottom - 1) row = w->bottom - 1;
    if (col < w->left + 1) col = w->left + 1;
    if (col > w->right - 1) col = w->right - 1;
    return textPosAt(w, row, col);
}

void unitAround(Window* w, int32_t pos, int32_t& first, int32_t& last) {
    first = last = pos;
    if (!w || w->fileId < 0) return;
    if (selUnit == 2) {
        first = lineStartOf(w, pos);
        int16_t n = 1;
        const int32_t next = nextLine(w->fileId, first, n);
        last = next - 1;
        // The empty line at the end of the text: the end mark alone.
        if (last < first) last = first;
        return;
    }
    if (selUnit == 1 && isWordChar(charAt(w, pos))) {
        while (first > 0 && isWordChar(charAt(w, first - 1))) --first;
        const int32_t length = lengthOf(w);
        while (last + 1 < length && isWordChar(charAt(w, last + 1))) ++last;
        return;
    }
    if (crLfAt(w, pos)) last = pos + 1;
}

void relayoutRows(Window* w, int32_t first, int32_t last, bool refresh) {
    if (!w || w->fileId < 0 || last < first) return;
    int32_t start = w->topPos;
    for (int row = w->top + 1; row <= w->bottom - 1 && start <= last; ++row) {
        int16_t one = 1;
        const int32_t next = nextLine(w->fileId, start, one);
        const bool lastLine = one == 0 || next <= start;
        if (lastLine || next > first) {
            const int32_t after = layoutLine(w, start, row, w->left + 1, w->right - 1);
            if (refresh) refreshRows(row, row);
            if (after < 0) break;
        }
        if (lastLine) break;
        start = next;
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

    openWindowClip(w);
    maskAfterWrite = 1;
    if (w == selWindow && selLast >= selFirst && selFirst <= w->endPos && selLast >= w->topPos) {
        const int32_t oldFirst = selFirst, oldLast = selLast;
        setSelectionRange(oldFirst, oldFirst - 1);
        relayoutRows(w, oldFirst, oldLast, true);
    }
    int32_t first, last;
    unitAround(w, pos, first, last);
    setSelection(w, first, last);
    // The rows are found from the position: a clicked row below the end of
    // the text is not the row the caret lands on.
    relayoutRows(w, selFirst, selLast, true);

    int result = -1;
    if (trackMouse != -1) result = trackDrag(w, row, col, trackMouse, 0);
    applyLineFeedRule();
    w->savedCaret = selFirst;
    maskAfterWrite = 0;
    return result;
}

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
        w->hScroll = int16_t(h > 32767 ? 32767 : h);
    } else {
        const int h = d - width / 2;
        w->hScroll = int16_t(h > 0 ? h : 0);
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
    case kCmdLineEnd: target = lineEndFrom(w, moving); break;
    case kCmdWindowTop: byRow = true; row = w->top + 1; break;
    case kCmdWindowBottom: byRow = true; row = w->bottom - 1; break;
    case kCmdTopOfFile:
        w->prevTopLine = w->topLine;
        w->topPos = 0;
        w->topLine = 1;
        w->hScroll = 0;
        byRow = true;
        row = w->top + 1;
        col = w->left + 1;
        break;
    case kCmdEndOfFile: {
        w->prevTopLine = w->topLine;
        // The end of the text on the last text row, unless it shows already.
        int moved = 0;
        const int32_t top = linesBack(w->fileId, lastLineStart(w), rows - 1, moved);
        if (top > w->topPos) {
            w->topLine = lineNumberAt(w->fileId, w->topPos, w->topLine, top);
            w->topPos = top;
        }
        w->hScroll = 0;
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
    const ScreenCell cell = textToScreen(w, selFirst);
    const int width = w->right - w->left - 1;
    const int d = cell.col - w->left + w->hScroll;
    const int16_t old = w->hScroll;
    if (d > w->hScroll + width) {
        const int h = d - width / 2;
        const int t = h + (selLast - selFirst);
        const int value = d > t ? t : h;
        w->hScroll = int16_t(value > 32767 ? 32767 : value);
    } else if (d <= w->hScroll) {
        // Column hScroll itself is scrolled away too.
        const int h = d - width / 2;
        w->hScroll = int16_t(h > 0 ? h : 0);
    }
    return w->hScroll != old ? 1 : 0;
}

void showSelection(Window*) {
    Window* w = selWindow;
    if (!w || w->fileId < 0) return;
    w->prevTopLine = w->topLine;
    const int r = w->bottom - w->top - 2;
    int k = linesOverFind <= r ? linesOverFind : r / 2;
    if (k < 0) k = 0;
    int moved = 0;
    const int32_t top = linesBack(w->fileId, lineStartOf(w, selFirst), k, moved);
    w->topLine = lineNumberAt(w->fileId, w->topPos, w->topLine, top);
    w->topPos = top;
    showCaretColumn();
    switchWindow(w, 0);
    drawWindow(w);
}

int gotoLine(Window* w, int lineNo, int placeCaret) {
    if (lineNo == -1) return 14;
    if (!w || w->fileId < 0) return 0;
    if (lineNo < 1) lineNo = 1;
    w->prevTopLine = w->topLine;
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
    w->hScroll = 0;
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
