/*
 * Keeps the one selection in file-scope variables that other files see only as const references.
 * The range includes both ends, and first 0 with last -1 is the empty state. The setters neither
 * draw nor check the range, so callers repaint and keep positions inside the file.
 */
#include "editor/display/selection.h"

#include "editor/display/window.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"

namespace mvqn {

namespace {
Window* window = nullptr;
int32_t first = 0;
int32_t last = -1;
int16_t unit = 0;
int16_t mark = 0;
int32_t anchor = 0;
int16_t goal = -1;
}  // namespace

Window* const& selWindow = window;
const int32_t& selFirst = first;
const int32_t& selLast = last;
const int16_t& selUnit = unit;
const int16_t& markMode = mark;
const int32_t& markAnchor = anchor;
const int16_t& goalCol = goal;

void initSelection() {
    window = nullptr;
    first = 0;
    last = -1;
    unit = 0;
    mark = 0;
    anchor = 0;
    goal = -1;
}

void setSelection(Window* w, int32_t f, int32_t l) {
    window = w;
    first = f;
    last = l;
}

void setSelectionRange(int32_t f, int32_t l) {
    first = f;
    last = l;
}

void setSelUnit(int16_t u) { unit = u; }

void startMarkMode(int32_t at) {
    unit = 0;
    mark = 1;
    anchor = at;
}

void endMarkMode() { mark = 0; }

void setGoalCol(int16_t col) { goal = col; }

// A carriage return at the very end of the file makes no pair; the length test comes before the
// read beyond it.
bool crLfAt(int16_t fileId, int32_t pos) {
    return fileId >= 0 && getChar(fileId, pos) == '\r' && pos + 1 < fileLength(fileId) &&
           getChar(fileId, pos + 1) == '\n';
}

// Only the start moves: with a pair at 10 and 11, a first of 11 becomes 10 and last stays.
void applyLineFeedRule() {
    if (window && window->fileId >= 0 && first > 0 && first < fileLength(window->fileId) &&
        getChar(window->fileId, first) == '\n' && getChar(window->fileId, first - 1) == '\r')
        --first;
}

void setLoneCaret(Window* w, int32_t pos) {
    window = w;
    first = last = pos;
    if (w && crLfAt(w->fileId, pos)) last = pos + 1;
}

// An empty selection fails both tests, since its last lies before first.
bool isLoneCaret() {
    if (!window) return false;
    return last == first || (last == first + 1 && crLfAt(window->fileId, first));
}

}  // namespace mvqn
