/*
 * Carries out deletions and insertions on a file's text and brings the caret, the windows and the
 * change mark into line with it. deleteRange works on the selection, insertPieces on a given list;
 * both change the text first, then the selection, and then call refreshAfterEdit or adjustWindows.
 * Windows must be adjusted before painting, because layout starts from their stored top. Painting
 * covers one row when that is enough, and otherwise the windows that show the file.
 */
#include "editor/editing/edit.h"

#include "editor/display/cells.h"
#include "editor/display/layout.h"
#include "editor/display/motion.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/view.h"
#include "editor/display/window.h"
#include "editor/display/windows.h"
#include "editor/text/changelog.h"
#include "editor/text/edits.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"
#include "editor/text/pieces.h"

namespace mvqn {

int32_t singleRowRepaints = 0;

namespace {

// The row of cell in w laid out again and refreshed.
void repaintRowAt(Window* w, const ScreenCell& cell, WriteMode mode) {
    // Only the row between the frame columns is opened, so the frame stays as drawn.
    openRegion(cell.row, w->left + 1, cell.row, w->right - 1, regionClip, w->attrText);
    maskFrontWindows(w);
    layoutLine(w, cell.lineStart, cell.row, w->left + 1, w->right - 1, mode);
    refreshRows(cell.row, cell.row);
    ++singleRowRepaints;
}

void repaintRowOf(Window* w, int32_t pos, WriteMode mode) { repaintRowAt(w, textToScreen(w, pos), mode); }

}  // namespace

void initEditing() {
    singleRowRepaints = 0;
}

void refreshAfterEdit(int16_t fileId, int32_t pos, int32_t delta, int oneLine, int32_t deletedLineFeeds) {
    Window* back = nullptr;
    for (Window* w = windowList; w; w = w->next)
        if (w->fileId == fileId) back = w;
    adjustWindows(fileId, pos, delta, deletedLineFeeds);
    if (!back) return;
    // back is the rearmost window on the file; when it is also the front-most, it is the only one
    // showing the file and nothing covers it, so one row is enough.
    if (oneLine && back == windowList && pos < back->endPos && selWindow == back) {
        repaintRowOf(back, selFirst, writeOnce);
        return;
    }
    repaintWindowsOn(fileId, nullptr, back);
}

void repaintWindowsOn(int16_t fileId, const Window* except, const Window* stopAfter) {
    bool any = false;
    for (Window* w = windowList; w; w = w->next)
        if (w != except && w->fileId == fileId) any = true;
    if (!any) return;
    // One region serves the whole walk from front to back, so what is closed for a front window
    // stays closed for those behind.
    openRegion(0, 0, screenRows - 1, screenCols - 1, regionClip, 0x07);
    int low = -1, high = -1;
    for (Window* w = windowList; w; w = w->next) {
        if (w != except && w->fileId == fileId) {
            drawWindowBody(w);
            if (low < 0 || w->top < low) low = w->top;
            if (w->bottom > high) high = w->bottom;
        } else {
            // Windows behind must not draw over this one.
            closeRegion(w->top, w->left, w->bottom, w->right);
        }
        if (w == stopAfter) break;
    }
    if (low >= 0) refreshRows(low, high);
}

int deleteRange(int16_t fileId, int redraw, DeleteMode mode, bool singleRow) {
    const int wasModified = isModified(fileId);
    int32_t first = selFirst, last = selLast;
    const int32_t len = fileLength(fileId);
    if (first < 0) first = 0;
    if (last >= len) {
        if (first >= len) return 0;
        last = len - 1;
        setSelectionRange(selFirst, last);
    }
    if (last < first) return 0;
    const int32_t count = last - first + 1;
    // Flag 1 rules out the single-row repaint: 19 characters without a line feed give 0, while 20
    // give 1 unscanned. It must be found while the text is still there.
    int flag = count >= 20 ? 1 : 0;
    for (int32_t p = first; !flag && p <= last; ++p)
        if (getChar(fileId, p) == '\n') flag = 1;
    // Windows whose top lies after the deletion move up by its lines.
    int32_t deletedLineFeeds = -1;
    // Counted before unlinkRange takes the text away, and once for all such windows.
    for (Window* w = windowList; w; w = w->next)
        if (w->fileId == fileId && w->topPos > last) {
            deletedLineFeeds = countLineFeedsBetween(fileId, first, last + 1);
            break;
        }
    int32_t lineFeeds = -1;
    Piece* removed = unlinkRange(fileId, first, last, &lineFeeds);
    // logChange gets the removed list; in discard mode nothing else takes it, so it is freed
    // below.
    if (mode != DeleteMode::discard) logChange(ChangeKind::deleted, fileId, first, count, removed, lineFeeds);
    if (mode == DeleteMode::logAndCut)
        fillCutBuffer(fileId, removed, count, selUnit, lineFeeds);
    else if (mode == DeleteMode::discard)
        freePieceList(removed);
    dropRowCacheAfter(selWindow, first);
    int32_t a = first, b = crLfAt(fileId, first) ? first + 1 : first;
    if (selWindow) unitAround(selWindow, first, a, b);
    setSelectionRange(a, b);
    bool outside = false, scrolled = false;
    if (selWindow) {
        // Judged against the view before adjustWindows shifts it, while showSelection waits until
        // the windows match the new text.
        outside = first < selWindow->topPos || first > selWindow->endPos;
        scrolled = showCaretColumn() != 0;
    }
    if (redraw) {
        // A new column scroll moves every row, not just the caret's.
        refreshAfterEdit(fileId, first, -count, scrolled || !singleRow ? 0 : 1 - flag, deletedLineFeeds);
        if (outside) showSelection(selWindow);
        if (selWindow && selWindow->fileId == fileId) refreshChangeMark(selWindow, wasModified);
    } else {
        adjustWindows(fileId, first, -count, deletedLineFeeds);
    }
    return flag;
}

void insertPieces(const Piece* list, Window* w, int32_t pos, int32_t count, int redraw, int32_t lineFeeds) {
    if (!w || w->fileId < 0) return;
    const int16_t fileId = w->fileId;
    const int wasModified = isModified(fileId);
    if (pos > fileLength(fileId)) pos = fileLength(fileId);
    if (pos < 0) pos = 0;
    // Links copies, so list stays with the caller, which may free or reuse it.
    linkCopies(fileId, list, pos, count, lineFeeds);
    dropRowCacheAfter(w, pos);
    if (w != selWindow) clearHighlight();
    // Ten characters inserted at 40 leave the caret at 50, or on 50..51 when a CR LF pair starts
    // there.
    setSelection(w, pos + count, crLfAt(fileId, pos + count) ? pos + count + 1 : pos + count);
    setSelUnit(0);
    if (redraw) {
        refreshAfterEdit(fileId, pos, count, 0);
        refreshChangeMark(w, wasModified);
    } else {
        // Undrawn, the windows must still follow the text, as after a deletion.
        adjustWindows(fileId, pos, count);
    }
}

void refreshChangeMark(Window* w, int wasModified) {
    // Compares with the state taken before the edit, so the banner is redrawn only when the
    // modified state flips.
    if (!w || w->fileId < 0 || isModified(w->fileId) == wasModified) return;
    openRegion(w->top, w->left + 1, w->top, w->right - 1, regionClip, w->attrBanner);
    maskFrontWindows(w);
    drawBanner(w);
    refreshRows(w->top, w->top);
}

void repaintCaretRow(WriteMode mode) {
    if (selWindow && selWindow->fileId >= 0) repaintRowOf(selWindow, selFirst, mode);
}

void repaintCaretRow(WriteMode mode, const ScreenCell& caret) {
    if (selWindow && selWindow->fileId >= 0) repaintRowAt(selWindow, caret, mode);
}

}  // namespace mvqn
