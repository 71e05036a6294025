#include "editor/core/searchcmd.h"

#include <cctype>
#include <cstring>

#include "editor/common/commands.h"
#include "editor/common/options.h"
#include "editor/display/layout.h"
#include "editor/display/messages.h"
#include "editor/display/motion.h"
#include "editor/display/selection.h"
#include "editor/display/view.h"
#include "editor/display/windows.h"
#include "editor/editing/edit.h"
#include "editor/menus/prompt.h"
#include "editor/text/changelog.h"
#include "editor/text/edits.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"

namespace mvqn {

char searchTyped[kSearchTextMax + 1];
char replaceTyped[kSearchTextMax + 1];
char replacementTyped[kSearchTextMax + 1];

namespace {

struct Key {
    uint8_t bytes[kSearchKeyMax];
    int length;
    int fold;  // the case mode in effect: 1 the text's capitals compare as small
};

void keep(char* kept, const char* text) {
    std::strncpy(kept, text, kSearchTextMax);
    kept[kSearchTextMax] = 0;
}

// The key of a typed text: escapes, at most 49 characters (the typed text
// cut to what the key holds), folded.
Key keyFromTyped(char* typed) {
    Key key;
    int used = 0;
    key.length = expandEscapes(typed, key.bytes, kSearchKeyMax, used);
    typed[used] = 0;
    key.fold = foldKey(key.bytes, key.length, ignoreCase);
    return key;
}

// The selection's characters, unchanged, as the typed text and the key.
Key keyFromSelection() {
    Key key;
    key.length = 0;
    int n = 0;
    // Only characters of the text: a caret at the very end selects none.
    const int32_t end = selWindow ? fileLength(selWindow->fileId) : 0;
    if (selWindow && selWindow->fileId >= 0)
        for (int32_t p = selFirst; p <= selLast && p < end && n < kSearchTextMax; ++p) {
            const uint8_t c = getChar(selWindow->fileId, p);
            searchTyped[n++] = char(c);
            if (key.length < kSearchKeyMax) key.bytes[key.length++] = c;
        }
    searchTyped[n] = 0;
    key.fold = foldKey(key.bytes, key.length, ignoreCase);
    return key;
}

// The key as a message argument (a zero inside ends it, as in the typed text).
const char* keyText(const Key& key) {
    static char text[kSearchKeyMax + 1];
    std::memcpy(text, key.bytes, size_t(key.length));
    text[key.length] = 0;
    return text;
}

// Line number of position pos (which need not start a line) in window's file.
int32_t lineOf(const Window* w, int32_t pos) {
    return lineNumberAt(w->fileId, w->topPos, w->topLine, pos);
}

// The match m..m+length-1 becomes the selection and the window shows it:
// when it lies outside the rows shown, its line (numbered matchLine, asked
// for only then) goes rowsOverFind rows below the top.
void selectMatch(Window* w, int32_t m, int length) {
    if (w != selWindow) clearHighlight();
    setSelection(w, m, m + length - 1);
    setSelUnit(0);
    w->savedCaret = m;
}

// The window placed around the selected match and drawn.
template <class LineOfMatch>
void placeMatch(Window* w, int32_t m, LineOfMatch matchLine) {
    if (m < w->topPos || m >= w->endPos) {
        rememberJumpStart(w);
        const int32_t line = matchLine();
        int16_t n = -1;
        const int32_t lineStart = prevLine(w->fileId, m, n);
        n = int16_t(rowsOverFind(w));
        const int32_t top = prevLine(w->fileId, lineStart, n);
        setViewTop(w, top, line - n);
    }
    showCaretColumn();
    if (topOnFind) bringToFront(w);
    drawWindow(w);
}

template <class LineOfMatch>
void showMatch(Window* w, int32_t m, int length, LineOfMatch matchLine) {
    selectMatch(w, m, length);
    placeMatch(w, m, matchLine);
}

bool isLetter(const char* answer, char letter) {
    return std::tolower(static_cast<unsigned char>(answer[0])) ==
           std::tolower(static_cast<unsigned char>(letter));
}

int percentOf(int32_t pos, int32_t length) {
    return length > 0 ? int(int64_t(pos) * 100 / length) : 0;
}

// The spill piece that every replacement of one run inserts: the text is
// written to the spill file once.
Piece* spillReplacement(const uint8_t* text, int length) {
    const int32_t at = appendSpill(text, length);
    return newSpillPiece(at, length);
}

// searchText after the text, in the given searchMode: found 1, else 0.
// escaped tells a cancelled prompt.
int search(int kind, Window* w, bool& escaped, int mode) {
    escaped = false;
    Key key;
    if (kind == 1) {
        key = keyFromSelection();
    } else {
        if (kind == 0) {
            const char* answer = promptLine(catalogueMessage(kCatSearchFor), searchTyped, kPromptText);
            if (!answer) {
                showCatalogueMessage(kCatSearchCancelled, kMsgInfo);
                escaped = true;
                return 1;
            }
            keep(searchTyped, answer);
        }
        key = keyFromTyped(searchTyped);
    }
    if (key.length == 0) {
        showCatalogueMessage(kCatNothingToSearch, kMsgInfo);
        return 0;
    }
    if (mode == 3) {
        const char* name = fileName(w->fileId);
        if (!name) name = "";
        if (!pathNames && w->nameOffset < std::strlen(name)) name += w->nameOffset;
        char shown[kCatalogueEntrySize];
        formatCatalogue(shown, sizeof shown, name, {searchTyped});
        showMessage(shown, kMsgInfo);
    } else {
        showCatalogueMessage(mode == 1 ? kCatSearchingBack : kCatSearchingForward, kMsgInfo,
                             {searchTyped});
    }

    const int16_t file = w->fileId;
    const int32_t length = fileLength(file);
    int32_t lines = 0, m = -1;
    if (mode == 1) {
        const int32_t start = w == selWindow ? selFirst - 1 : length - 1;
        m = searchBackward(file, 0, start, key.bytes, key.length, key.fold, lines);
        if (m >= 0) {
            // lines counts m..start: the line of start, less those.
            const int32_t lfAtStart = start < length && getChar(file, start) == '\n';
            showMatch(w, m, key.length, [&] { return lineOf(w, start) - lines + lfAtStart; });
        }
    } else {
        int32_t from = w == selWindow ? selFirst + 1 : 0;
        bool fromTop = false;
        if (from >= length) {
            if (mode == 2) from = 0;
            else from = -1;  // nothing after the caret: fails at once
        }
        if (from >= 0) {
            m = searchForward(file, from, length, key.bytes, key.length, key.fold, lines);
            if (m < 0 && mode == 2 && from > 0) {
                m = searchForward(file, 0, from, key.bytes, key.length, key.fold, lines);
                fromTop = true;
            }
        }
        if (m >= 0) {
            // lines counts from..m; a line feed at m still belongs to m's line.
            const int32_t lfAtMatch = getChar(file, m) == '\n';
            showMatch(w, m, key.length, [&] {
                return (fromTop || from == 0 ? 1 : lineOf(w, from)) + lines - lfAtMatch;
            });
        }
    }
    if (m < 0) {
        showCatalogueMessage(kCatNotFound, kMsgInfo, {keyText(key)});
        return 0;
    }
    showMessage("", kMsgInfo);
    return 1;
}

}  // namespace

void initSearchCommands() {
    searchTyped[0] = 0;
    replaceTyped[0] = 0;
    replacementTyped[0] = 0;
}

void replaceText(Window* w) {
    if (!w || w->fileId < 0) return;
    const int16_t file = w->fileId;
    const char* answer = promptLine(catalogueMessage(kCatReplaceWhat), replaceTyped, kPromptText);
    if (!answer || !answer[0]) {
        showCatalogueMessage(kCatReplaceCancelled, kMsgInfo);
        return;
    }
    keep(replaceTyped, answer);
    const Key key = keyFromTyped(replaceTyped);

    char question[kCatalogueEntrySize * 2];
    formatCatalogueMessage(question, sizeof question, kCatReplaceWith, {replaceTyped});
    answer = promptLine(question, replacementTyped, kPromptText);
    if (!answer) {
        showCatalogueMessage(kCatReplaceCancelled, kMsgInfo);
        return;
    }
    keep(replacementTyped, answer);
    // The escapes apply to the whole reply, which may hold 99 characters: one
    // that does not fit the 50 of a replacement is refused, never cut.
    uint8_t replacement[kReplacementMax];
    int used = 0;
    const int replacementLength = expandEscapes(answer, replacement, kReplacementMax, used);
    if (answer[used]) {
        showMessage("Replacement too long: at most 50 characters", kMsgInfo);
        return;
    }

    answer = promptLine(catalogueMessage(kCatReplaceRange), "g", kPromptKey);
    if (!answer) {
        showCatalogueMessage(kCatReplaceCancelled, kMsgInfo);
        return;
    }
    const bool toEnd = isLetter(answer, 'g') || isLetter(answer, yesLetter());
    const char yes[2] = {yesLetter(), 0};
    answer = promptLine(catalogueMessage(kCatConfirmEach), yes, kPromptKey);
    if (!answer) {
        showCatalogueMessage(kCatReplaceCancelled, kMsgInfo);
        return;
    }
    const bool confirm = !isLetter(answer, noLetter());

    int32_t pos = 0, end = 0;
    if (toEnd) {
        pos = w == selWindow ? selFirst : 0;
        end = fileLength(file);
    } else if (w == selWindow) {
        pos = selFirst;
        end = selLast;
    } else {
        end = -1;  // the selection lies in another window's text: nothing in range
    }
    if (!roomToGrow(-1, 0, replacementLength)) return;
    Piece* r = spillReplacement(replacement, replacementLength);
    Window* const keptWindow = selWindow;
    const int32_t keptFirst = selFirst;
    int32_t keptLast = selLast;
    // A caret stays a caret, whatever the run puts at its place.
    const bool keptCaret = isLoneCaret();
    const int32_t delta = replacementLength - key.length;
    int count = 0, shownPercent = -1;
    bool memoryLow = false;
    for (;;) {
        const int percent = percentOf(pos, fileLength(file));
        if (!confirm && percent != shownPercent) {
            // The same text again would only cost a repaint.
            showCatalogueMessage(kCatReplacing, kMsgInfo, {percent});
            shownPercent = percent;
        }
        int32_t lines = 0;
        const int32_t m = end >= pos ? searchForward(file, pos, end, key.bytes, key.length, key.fold, lines) : -1;
        if (m < 0) break;
        selectMatch(w, m, key.length);
        rememberJumpStart(w);
        if (confirm) {
            const int32_t top = w->topLine;
            placeMatch(w, m, [&] { return lineOf(w, m); });
            setJumpStart(w, top);
            formatCatalogueMessage(question, sizeof question, kCatReplaceThis, {percent});
            answer = promptLine(question, yes, kPromptKey);
            if (!answer) break;
            if (!isLetter(answer, yesLetter())) {
                pos = m + 1;
                continue;
            }
        }
        // The deletion and the insertion are logged as a pair, so that one
        // undo takes the whole replacement back. A run without questions
        // holds the selection in no window while it deletes: the caret's
        // column would be looked for from the window's top, which lies far
        // behind the run, and the selection is put back at the end anyway.
        if (delta > 0 && !roomToGrow(file, delta, 0)) break;
        if (!confirm) setSelection(nullptr, m, m + key.length - 1);
        deleteRange(file, 0, DeleteMode::log);
        logChange(ChangeKind::typed, file, m, replacementLength, copyPieceList(r));
        insertPieces(r, w, m, replacementLength, confirm ? 1 : 0);
        pos = m + replacementLength;
        end += delta;
        if (!toEnd && !confirm) keptLast += delta;
        ++count;
        if (pieceMemoryLow(10)) {
            memoryLow = true;
            break;
        }
    }
    freePieceList(r);
    if (!confirm) {
        if (keptWindow && keptWindow != selWindow) clearHighlight();
        if (keptWindow && (keptCaret || keptLast < keptFirst)) {
            setLoneCaret(keptWindow, keptFirst);
        } else {
            setSelection(keptWindow, keptFirst, keptLast);
        }
        // Every window on the text followed it undrawn.
        for (Window* v = windowList; v; v = v->next)
            if (v->fileId == file) drawWindow(v);
        if (keptWindow && keptWindow->fileId != file) drawWindow(keptWindow);
        if (!toEnd && keptWindow && (selFirst < keptWindow->topPos || selFirst >= keptWindow->endPos))
            showSelection(keptWindow);
    }
    // Its key wait comes once the screen shows what was replaced.
    if (memoryLow) showCatalogueMessage(kCatMemoryLow, kMsgError);
    showCatalogueMessage(kCatReplacements, kMsgInfo, {count, count == 1 ? "" : "s"});
}

int rowsOverFind(const Window* w) {
    const int half = (w->bottom - w->top - 1) / 2;
    const int k = linesOverFind < half ? linesOverFind : half;
    return k > 0 ? k : 0;
}

int searchText(int kind, Window* w) {
    if (!w || w->fileId < 0) return 0;
    bool escaped = false;
    return search(kind, w, escaped, searchMode);
}

void searchCommand(Window* w, int kind) {
    if (!w || w->fileId < 0) return;
    if (searchMode != 3) {
        searchText(kind, w);
        return;
    }
    bool escaped = false;
    Window* found = w;
    int result = search(kind, found, escaped, searchMode);
    // The windows behind search for the same text without asking again.
    while (!result && found->next) {
        found = found->next;
        if (found->fileId >= 0) result = search(kind == 0 ? 2 : kind, found, escaped, searchMode);
    }
    if (!result || escaped) return;
    for (int turns = 0; windowList && windowList != found && turns < kMaxWindows; ++turns)
        switchWindow(windowList, switchToBack);
}

void searchWithMode(Window* w, int mode) {
    if (!w || w->fileId < 0) return;
    bool escaped = false;
    search(1, w, escaped, mode);
}

}  // namespace mvqn
