#include "editor/editing/reformat.h"

#include "editor/common/options.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/window.h"
#include "editor/display/windows.h"
#include "editor/editing/edit.h"
#include "editor/editing/typing.h"
#include "editor/text/edits.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"

namespace mvqn {

namespace {

// Deletes first..last without a redraw; the cursor stays at first.
void removeAt(int16_t f, int32_t first, int32_t last) {
    setSelectionRange(first, last);
    deleteRange(f, 0, DeleteMode::log);
    setSelectionRange(first, first);
}

void insertAt(int32_t pos, uint8_t c) {
    setSelectionRange(pos, pos);
    insertChar(c);
    setSelectionRange(selFirst, selFirst);
}

}  // namespace

void reformatParagraph() {
    Window* w = selWindow;
    if (!w || w->fileId < 0) return;
    const int16_t f = w->fileId;
    // A UNIX window's line break is a lone line feed, a carriage return
    // there being an ordinary character; the breaks written are its own.
    const bool unix = (w->lineEnds & kUnixLineEnds) != 0;
    const int breakLength = unix ? 1 : 2;
    setSelUnit(0);
    int16_t n = -1;
    const int32_t start = prevLine(f, selFirst, n);
    n = 1;
    int32_t end = nextLine(f, selLast < selFirst ? selFirst : selLast, n);
    // The caret on the empty line after the text's last line end touches no
    // line: there is no paragraph, and a line end of its own would only add
    // an empty line.
    if (start >= end) return;
    // A line break for every blank at most, and one at the end: checked
    // first, so that a paragraph is never left half done.
    if (!roomToGrow(f, int64_t(end - start) + 2, 2 * int64_t(end - start) + 2)) return;
    auto insertBreak = [&](int32_t at) {
        if (!unix) insertAt(at++, '\r');
        insertAt(at, '\n');
    };
    int32_t cur = start;
    int col = 0;
    int prev = -1;
    while (cur < end) {
        int c = getChar(f, cur);
        const bool lineBreak = unix ? c == '\n'
                                    : c == '\r' && cur + 1 < fileLength(f) && getChar(f, cur + 1) == '\n';
        if (lineBreak) {
            removeAt(f, cur, cur + breakLength - 1);
            if (prev == ' ' || prev == '\n') {
                // Nothing takes the break's place: look at what follows it.
                end -= breakLength;
                continue;
            }
            insertAt(cur, ' ');
            end -= breakLength - 1;
            c = ' ';
        }
        if (col < rightMargin) {
            col = c == '\t' ? tabStopAfter(col) : col + 1;
            ++cur;
            prev = c;
            continue;
        }
        int32_t p = cur;
        while (p >= start) {
            const uint8_t b = getChar(f, p);
            if (b == ' ' || b == '\t' || b == '\n') break;
            --p;
        }
        if (p >= start && getChar(f, p) != '\n') {
            removeAt(f, p, p);
            insertBreak(p);
            cur = p + breakLength;
            end += breakLength - 1;
        }
        prev = '\n';
        col = 0;
    }
    int32_t trail = cur;
    while (trail > start && (getChar(f, trail - 1) == ' ' || getChar(f, trail - 1) == '\t')) --trail;
    if (trail < cur) {
        removeAt(f, trail, cur - 1);
        end -= cur - trail;
        cur = trail;
    }
    if (prev != '\n') {
        insertBreak(cur);
        end += breakLength;
    }
    setSelectionRange(start, end - 1);
    redrawRegion(w->top, w->left, w->bottom, w->right);
}

}  // namespace mvqn
