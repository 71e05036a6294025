#include "editor/display/cells.h"

#include "editor/common/keytables.h"
#include "editor/common/options.h"
#include "editor/display/layout.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/view.h"
#include "editor/text/linemarks.h"
#include "editor/text/lines.h"

namespace mvqn {

namespace {

// Jumps of at least this many lines go by the line-number checkpoints.
constexpr int kFarLines = 1000;

bool crLfAt(const Window* w, int32_t pos) {
    return charAt(w, pos) == '\r' && pos + 1 < lengthOf(w) && charAt(w, pos + 1) == '\n';
}

bool isWordChar(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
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

// The cell's zone within window w (the cell lies in its rectangle).
int zoneIn(const Window* w, int row, int col) {
    if (row == w->top) return col == w->left ? zoneTopLeft : col == w->right ? zoneTopRight : zoneBanner;
    if (row == w->bottom)
        return col == w->left ? zoneBottomLeft : col == w->right ? zoneBottomRight : zoneBottomFrame;
    if (col == w->right) return zoneRightFrame;
    if (col == w->left) return zoneLeftFrame;
    return zoneText;
}

}  // namespace

int32_t lengthOf(const Window* w) { return w->fileId >= 0 ? fileLength(w->fileId) : 0; }

uint8_t charAt(const Window* w, int32_t pos) {
    return pos >= 0 && pos < lengthOf(w) ? getChar(w->fileId, pos) : 0;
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
        setRowCache(w, int16_t(k), start);
    } else {
        dropRowCache(w);
    }

    return posAtColumn(w, start, col + w->hScroll - w->left - 1);
}

int32_t posAtColumn(const Window* w, int32_t start, int t) {
    Reader r(w->fileId, start);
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
void walkRowsDown(const Window* w, int32_t pos, int rowLimit, int& row, int32_t& start) {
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
// CR LF pair taking none. A NUL byte takes a column, as the layout shows it
// in a cell of its own and the way back from a cell counts it.
int displayColumn(const Window* w, int32_t start, int32_t pos) {
    Reader r(w->fileId, start);
    int count = 0;
    const int limit = columnLimit(w);
    while (r.pos < pos) {
        if (count >= limit) return limit;
        const int c = r.peek();
        if (c < 0 || c == '\n') break;
        if (c == '\t')
            count = tabStopAfter(count);
        else if (!(c == '\r' && r.lineFeedFollows()))
            ++count;
        r.next();
    }
    return count;
}

int textWidth(const Window* w) { return w->right - w->left - 1; }
int columnLimit(const Window* w) { return kMaxHScroll + textWidth(w); }

int moveTopLines(Window* w, int n, int direction) {
    if (!w || w->fileId < 0 || n <= 0) return 0;
    if (n >= kFarLines) {
        // By line numbers: the checkpoints find a line start without a walk
        // over the lines between. Like the walk, never past the start of
        // the last line.
        const int32_t line = 1 + lineFeedsBefore(w->fileId, w->topPos);
        const int64_t want = direction ? int64_t(line) + n : int64_t(line) - n;
        int32_t k = int32_t((want < 1 ? 1 : want > INT32_MAX ? INT32_MAX : want) - 1);
        const int32_t top = afterLineFeed(w->fileId, k);  // k becomes the line feeds before top
        setViewTop(w, top, k + 1);
        return line > k + 1 ? line - (k + 1) : k + 1 - line;
    }
    int moved = 0;
    const int32_t top =
        direction ? linesForward(w, w->topPos, n, moved) : linesBack(w->fileId, w->topPos, n, moved);
    setViewTop(w, top, top == 0 ? 1 : direction ? w->topLine + moved : w->topLine - moved);
    return moved;
}

ScreenCell textToScreen(const Window* w, int32_t pos) {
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

void unitAround(const Window* w, int32_t pos, int32_t& first, int32_t& last) {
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

void relayoutRows(const Window* w, int32_t first, int32_t last, bool refresh, WriteMode mode) {
    if (!w || w->fileId < 0 || last < first) return;
    int32_t start = w->topPos;
    for (int row = w->top + 1; row <= w->bottom - 1 && start <= last; ++row) {
        int16_t one = 1;
        const int32_t next = nextLine(w->fileId, start, one);
        const bool lastLine = one == 0 || next <= start;
        if (lastLine || next > first) {
            const int32_t after = layoutLine(w, start, row, w->left + 1, w->right - 1, mode);
            if (refresh) refreshRows(row, row);
            if (after < 0) break;
        }
        if (lastLine) break;
        start = next;
    }
}

}  // namespace mvqn
