/*
 * Turns keys into edits at the caret and keeps the screen in step with little drawing. Characters
 * go in through insertChar, which changes the text, moves the windows' positions and then the
 * caret; a backspace first tries to take back the character typed last and otherwise deletes a
 * logged range. typeChar drives this: it applies one key and repaints, then applies the printable
 * keys already waiting and puts their repaint off to the end, unless a wrap or a scroll draws
 * earlier. The selection serves as the caret throughout, so the helpers set it before they edit
 * and leave it where typing goes on.
 */
#include "editor/editing/typing.h"

#include <cstring>

#include "editor/common/commands.h"
#include "editor/common/options.h"
#include "editor/display/cells.h"
#include "editor/display/layout.h"
#include "editor/display/messages.h"
#include "editor/display/motion.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/view.h"
#include "editor/display/window.h"
#include "editor/display/windows.h"
#include "editor/editing/edit.h"
#include "editor/menus/prompt.h"
#include "editor/services/dosio.h"
#include "editor/text/edits.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"
#include "editor/text/pieces.h"

namespace mvqn {

int32_t typeAheadKeys = 0;

namespace {

bool isWordChar(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool isBlank(uint8_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool isControl(uint8_t c) { return c < 32 || c == 127; }
bool isPrintable(int c) { return c >= 32 && c <= 126; }

int16_t fileOfSel() { return selWindow ? selWindow->fileId : -1; }

// On a CR LF pair the selection covers both characters, so that the line end is handled as one;
// elsewhere it covers the single position.
void caretTo(int32_t pos) { setSelectionRange(pos, crLfAt(fileOfSel(), pos) ? pos + 1 : pos); }

bool unixEnds(const Window* w) { return (w->lineEnds & kUnixLineEnds) != 0; }

// The other windows on fileId drawn again, behind the windows in front of them.
void repaintOtherWindows(Window* w) { repaintWindowsOn(w->fileId, w, nullptr); }

// Deletes first..last of the caret's file without a redraw; deleteRange's flag.
int deleteQuietly(int32_t first, int32_t last) {
    setSelectionRange(first, last);
    return deleteRange(fileOfSel(), 0, DeleteMode::log);
}

// Skips the blanks behind the caret, then takes one run of a kind, letters and digits or other
// visible characters. With "foo, bar  " and the caret at its end, the first call removes "bar  "
// and the second ", ". The result is 1 when typeChar has to repaint as for a line end.
int deleteWordBeforeCaret() {
    const int16_t f = fileOfSel();
    const int32_t caret = selFirst;
    int32_t p = caret;
    while (p > 0 && isBlank(getChar(f, p - 1))) --p;
    if (p > 0) {
        const uint8_t c = getChar(f, p - 1);
        if (isWordChar(c)) {
            while (p > 0 && isWordChar(getChar(f, p - 1))) --p;
        } else if (!isControl(c)) {
            while (p > 0) {
                const uint8_t d = getChar(f, p - 1);
                if (isWordChar(d) || isBlank(d) || isControl(d)) break;
                --p;
            }
        }
    }
    // The caret is at the start of the text or right after a control character that is no blank:
    // nothing is deleted.
    if (p == caret) {
        caretTo(caret);
        return 0;
    }
    return deleteQuietly(p, caret - 1);
}

int backspace() {
    const int16_t f = fileOfSel();
    const int32_t caret = selFirst;
    if (caret <= 0) return 0;
    const uint8_t before = getChar(f, caret - 1);
    // A line feed is kept from the fast path, since rubout tells adjustWindows that no line feed
    // was removed.
    if (before != '\n' && rubout()) return 0;
    int32_t first = caret - 1;
    // A CR LF pair goes as a whole: with the caret at 10 and the pair at 8 and 9, first becomes 8
    // and 8..9 is deleted.
    if (before == '\n' && first > 0 && getChar(f, first - 1) == '\r') --first;
    return deleteQuietly(first, caret - 1);
}

// Breaks the line of the caret before the margin: after the nearest space
// back from the caret, or before the character typed last.
void wrapAtMargin(Window* w) {
    const int16_t f = w->fileId;
    const int32_t caret = selFirst;
    // In "aaa bbb" with the caret at 7 the search stops at the space at 3, so the line breaks at
    // 4; with CR LF and no indentation the caret ends at 9, still behind the last b.
    int32_t at = caret - 1;
    int32_t p = caret - 1;
    while (p >= 0) {
        const uint8_t c = getChar(f, p);
        if (c == ' ') {
            at = p + 1;
            break;
        }
        if (c == '\n') break;
        --p;
    }
    if (at < 0) at = 0;
    setSelectionRange(at, at);
    int inserted = 0;
    // Counts just the characters that found room, so that the caret comes out right even when the
    // text fills up halfway.
    if (!unixEnds(w) && insertChar('\r')) ++inserted;
    if (insertChar('\n')) ++inserted;
    if (autoIndent) inserted += indentNewLine();
    caretTo(caret + inserted);
    refreshAfterEdit(f, at, 0, 0);
    const ScreenCell cell = textToScreen(w, selFirst);
    if (cell.row >= w->bottom - 1 && selFirst >= w->topPos) {
        moveTopLines(w, (w->bottom - w->top + 1) / 3, 1);
        drawWindow(w);
    }
}

}  // namespace

bool insertChar(uint8_t c) {
    Window* w = selWindow;
    if (!w || w->fileId < 0 || !roomToGrow(w->fileId, 1, 1)) return false;
    const int32_t p = selFirst < 0 ? 0 : selFirst > fileLength(w->fileId) ? fileLength(w->fileId) : selFirst;
    // The text changes first; then the positions behind p move by one, and the row cache from p on
    // is dropped because it describes the old text.
    typeInto(w->fileId, p, c);
    adjustWindows(w->fileId, p, 1);
    dropRowCacheAfter(w, p);
    caretTo(p + 1);
    return true;
}

int rubout() {
    Window* w = selWindow;
    if (!w || w->fileId < 0) return 0;
    const int32_t p = selFirst;
    if (!takeBack(w->fileId, p)) return 0;
    adjustWindows(w->fileId, p - 1, -1, 0);   // never a line feed
    dropRowCacheAfter(w, p - 1);
    caretTo(p - 1);
    return 1;
}

int indentNewLine() {
    const int16_t f = fileOfSel();
    if (f < 0) return 0;
    // The line end just inserted ends before the caret: a line feed, after a
    // carriage return unless the window uses UNIX line ends.
    int32_t end = selFirst - 1;
    // end now marks where the closed line's own characters stop, before its CR LF or LF.
    if (end > 0 && getChar(f, end - 1) == '\r') --end;
    int16_t n = -1;
    int32_t p = prevLine(f, end, n);
    int count = 0;
    for (;;) {
        // The copies go in at the caret, which lies after p, so p keeps reading the closed line
        // undisturbed. The test against end stops a line of nothing but blanks at its own line
        // end.
        const uint8_t c = getChar(f, p);
        if (p >= end || (c != ' ' && c != '\t') || !insertChar(c)) break;
        ++count;
        ++p;
    }
    return count;
}

bool parseCharCode(const char* s, int& code) {
    auto digit = [](char ch, int base) {
        int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : 99;
        return d < base ? d : -1;
    };
    while (*s == ' ') ++s;
    // "0x41", "0101" and "65" all give 65. A lone "0" stays decimal, while "08" has no octal digit
    // after its zero and is refused.
    int base = 10;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    } else if (s[0] == '0' && s[1]) {
        base = 8;
        ++s;
    }
    bool any = false;
    long value = 0;
    for (; *s && digit(*s, base) >= 0; ++s) {
        any = true;
        // Masking at each digit keeps a long reply from overflowing and leaves the low byte
        // intact: "321" gives 65.
        value = (value * base + digit(*s, base)) & 0xFFFF;
    }
    if (!any) return false;
    code = int(value & 0xFF);
    return true;
}

void insertCharByCode() {
    if (!selWindow) return;
    char prompt[kCatalogueEntrySize];
    formatCatalogueMessage(prompt, sizeof prompt, kCatCharCodePrompt);
    if (int(std::strlen(prompt)) > screenCols - 1) prompt[screenCols - 1] = 0;
    const char* reply = promptLine(prompt, "", kPromptText);
    int code = 0;
    // A reply without a number types nothing.
    if (!reply || !parseCharCode(reply, code)) {
        showCatalogueMessage(kCatCharCodeCancelled, kMsgInfo);
        return;
    }
    typeChar(code, 0);
}

void typeChar(int c, int enterAddsLineFeed) {
    Window* w = selWindow;
    if (!w || w->fileId < 0) return;
    const int16_t f = w->fileId;
    // Taken before the edit, so that refreshChangeMark can tell whether this key changed the mark.
    const int wasModified = isModified(f);
    // A lone caret stays on the row the repaint below lays out anyway.
    if (!isLoneCaret()) clearHighlight();
    setSelUnit(0);
    caretTo(selFirst);
    bool ahead = false;
    int aheadCount = 0;
    int baseCol = 0;   // the caret's screen column when the type-ahead began
    // The screen brought up to date once after keys typed ahead.
    auto endTypeAhead = [&] {
        if (!ahead) return;
        ahead = false;
        // A sideways scroll moves every row, so the caret's row alone would not do.
        if (showCaretColumn()) {
            drawWindow(w);
        } else {
            repaintCaretRow(writeAgain);
        }
        refreshChangeMark(w, wasModified);
        repaintOtherWindows(w);
    };
    for (;;) {
        // Chooses the repaint: true when line ends were touched and rows below may move, false
        // when the caret's row is enough.
        bool asReturn = c == '\r';
        bool deleted = false;
        if (c == 127) {
            asReturn = deleteWordBeforeCaret() == 1;
            deleted = true;
        } else if (c == 8) {
            asReturn = backspace() == 1;
            deleted = true;
        } else {
            // No room: nothing typed, and nothing overtyped either.
            if (!(c == '\r' && unixEnds(w)) && !insertChar(uint8_t(c))) {
                endTypeAhead();
                return;
            }
            if (rightMargin < 999 && c != '\r') {
                // During type-ahead the column is counted from baseCol instead of laying the row
                // out for each key.
                const int col = ahead ? baseCol + aheadCount : textToScreen(w, selFirst).col;
                // Turns the screen column into a text column: left 0, hScroll 0 and col 74 give
                // 73, which is past a margin of 72.
                if (col - w->left - 1 + w->hScroll > rightMargin) {
                    wrapAtMargin(w);
                    if (ahead) {
                        baseCol = textToScreen(w, selFirst).col;
                        aheadCount = 0;
                    }
                }
            }
            if (c == '\r' && enterAddsLineFeed) {
                insertChar('\n');
                if (autoIndent) indentNewLine();
            }
            // Enter inserts a line end and overwrites nothing.
            if (overType && c != '\r') {
                // The new character went in before the one it replaces, so the caret stands on the
                // latter. Line ends and the end of the text are spared, and the line grows there.
                const uint8_t at = getChar(f, selFirst);
                if (selFirst < fileLength(f) && at != '\n' && at != '\r') {
                    const int32_t caret = selFirst;
                    deleteQuietly(caret, caret);
                }
            }
        }
        if (asReturn) {
            // Steps back over the line end just typed, two characters for CR LF and one for a lone
            // LF, to see whether it was on the window's last row.
            int32_t before = selFirst - (deleted || !unixEnds(w) ? 2 : 1);
            if (before < 0) before = 0;
            if (textToScreen(w, before).row >= w->bottom - 1 && before >= w->topPos)
                moveTopLines(w, scrollRate, 1);
            if (w->endPos <= 0) w->endPos = selFirst;
            const int scrolled = showCaretColumn();
            refreshAfterEdit(f, w->topPos, 0, 0);
            if (scrolled) {
                drawWindow(w);
                return;
            }
        } else {
            if (selFirst < w->topPos ||
                (selFirst > w->endPos && selFirst < fileLength(f) && getChar(f, w->endPos) == '\r'))
                showSelection(w);
            // The caret's cell, worked out once for the checks and the repaint below.
            ScreenCell cell{};
            if (!ahead) {
                cell = textToScreen(w, selFirst);
                // Windows earlier in the list lie in front. If one covers the caret's cell, w is
                // brought to the front, and the cell is worked out anew.
                if (w != windowList) {
                    bool covered = false;
                    for (Window* v = windowList; v && v != w; v = v->next)
                        if (cell.row >= v->top && cell.row <= v->bottom && cell.col >= v->left && cell.col <= v->right)
                            covered = true;
                    if (covered) {
                        switchWindow(w, switchToFront);
                        cell = textToScreen(w, selFirst);
                    }
                }
                baseCol = cell.col;
            }
            if ((ahead && baseCol + aheadCount >= w->right) || (ahead ? showCaretColumn() : showCaretColumn(cell))) {
                drawWindow(w);
                repaintOtherWindows(w);
                return;
            }
            if (!ahead) {
                repaintCaretRow(writeAgain, cell);
                refreshChangeMark(w, wasModified);
                repaintOtherWindows(w);
            }
        }
        uint8_t scan = 0;
        int next = peekKey(scan);
        // A held backspace key must not run on after the repaint.
        while (deleted && next == 8) {
            readKey(scan);
            next = peekKey(scan);
        }
        // Other keys, Enter among them, stay waiting for the caller.
        if (next >= 0 && isPrintable(next)) {
            readKey(scan);
            c = next;
            ++aheadCount;
            ++typeAheadKeys;
            ahead = true;
            continue;
        }
        endTypeAhead();
        return;
    }
}

}  // namespace mvqn
