#include "editor/display/selection.h"

#include "editor/display/layout.h"
#include "editor/display/screen.h"
#include "editor/display/windows.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"

namespace mvqn {

Window* selWindow = nullptr;
int32_t selFirst = 0;
int32_t selLast = -1;
int16_t selUnit = 0;
int16_t markMode = 0;
int32_t markAnchor = 0;
int16_t goalCol = -1;

void initSelection() {
    selWindow = nullptr;
    selFirst = 0;
    selLast = -1;
    selUnit = 0;
    markMode = 0;
    markAnchor = 0;
    goalCol = -1;
}

namespace {
bool crLfAt(int16_t fileId, int32_t pos) {
    return fileId >= 0 && getChar(fileId, pos) == '\r' && pos + 1 < fileLength(fileId) &&
           getChar(fileId, pos + 1) == '\n';
}
}  // namespace

void setLoneCaret(Window* w, int32_t pos) {
    selWindow = w;
    selFirst = selLast = pos;
    if (w && crLfAt(w->fileId, pos)) selLast = pos + 1;
}

bool isLoneCaret() {
    if (!selWindow) return false;
    return selLast == selFirst || (selLast == selFirst + 1 && crLfAt(selWindow->fileId, selFirst));
}

void clearHighlight() {
    const int32_t oldFirst = selFirst, oldLast = selLast;
    selLast = selFirst - 1;
    Window* w = selWindow;
    if (!w || oldLast < oldFirst || w->fileId < 0) return;
    openRegion(w->top + 1, w->left + 1, w->bottom - 1, w->right - 1, regionClip, w->attrText);
    maskFrontWindows(w);
    int32_t start = w->topPos;
    for (int row = w->top + 1; row <= w->bottom - 1 && start >= 0 && start <= oldLast; ++row) {
        int16_t one = 1;
        int32_t next = nextLine(w->fileId, start, one);
        const bool lastLine = one == 0 || next <= start;
        // The row shows start..next-1; repaint it when that meets the old selection.
        if (lastLine || next > oldFirst) {
            layoutLine(w, start, row, w->left + 1, w->right - 1);
            refreshRows(row, row);
        }
        if (lastLine) break;
        start = next;
    }
}

}  // namespace mvqn
