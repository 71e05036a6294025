#include "editor/editing/undo.h"

#include "editor/common/commands.h"
#include "editor/display/cells.h"
#include "editor/display/layout.h"
#include "editor/display/messages.h"
#include "editor/display/motion.h"
#include "editor/display/selection.h"
#include "editor/display/window.h"
#include "editor/display/windows.h"
#include "editor/editing/edit.h"
#include "editor/text/changelog.h"
#include "editor/text/edits.h"
#include "editor/text/filetable.h"
#include "editor/text/pieces.h"
#include "editor/text/textsettings.h"

namespace mvqn {

namespace {

int16_t before(int16_t i) { return previousLogIndex(i); }
void stepBack(int n) { stepLogBack(n); }

// The first window of the list that shows fileId, made selWindow; null when none does.
Window* windowShowing(int16_t fileId) {
    // selWindow wins over earlier windows of the list, so undo does not jump to another view of
    // the same file.
    if (selWindow && selWindow->fileId == fileId) return selWindow;
    for (Window* w = windowList; w; w = w->next)
        if (w->fileId == fileId) {
            clearHighlight();
            setSelection(w, selFirst, selLast);
            return w;
        }
    return nullptr;
}

// Both ends are inclusive: position 10 with count 3 selects 10 to 12.
void selectRange(int32_t pos, int32_t count) { setSelectionRange(pos, pos + count - 1); }

// A list fit for insertion into fileId: its own when it reads only from the
// spill file or from fileId itself, else a spill copy (to be freed by the caller).
Piece* insertableList(const ChangeEntry& e, int16_t into, bool& owned) {
    owned = false;
    if (onlySpill(e.pieces) || e.fileId == into) return e.pieces;
    owned = true;
    return spillCopyOfList(e.pieces, e.count, e.fileId);
}

// Takes entry x's inserted text out of its file again.
void removeInsertion(const ChangeEntry& x, int asNewChange) {
    if (!windowShowing(x.fileId)) return;
    selectRange(x.pos, x.count);
    showChange();
    deleteRange(x.fileId, 1, asNewChange ? DeleteMode::log : DeleteMode::discard);
}

// Whether the caret's cell is on the screen, in selWindow's text area and
// not covered: where a motion key can start from it.
bool caretShown(Window* w) {
    const int32_t length = fileLength(w->fileId);
    if (selFirst < w->topPos || selFirst > w->endPos) return false;
    // endPos is the start of the line below the last row, unless the text
    // ended inside the window.
    if (selFirst == w->endPos && !(w->endPos == length && w->endLine - w->topLine < w->bottom - w->top - 1))
        return false;
    const ScreenCell cell = textToScreen(w, selFirst);
    if (cell.col <= w->left || cell.col >= w->right) return false;
    const ScreenHit hit = screenToText(cell.row, cell.col);
    return hit.zone == zoneText && hit.window == w;
}

// After an undo, a reversal or a repeat: the selection is the caret when no
// text is left selected, the front of the screen shows it, and a motion key
// starts from it.
void settleCaret() {
    Window* w = selWindow;
    if (!w || w->fileId < 0) return;
    if (selLast < selFirst) {
        const int32_t length = fileLength(w->fileId);
        setLoneCaret(w, selFirst < 0 ? 0 : selFirst > length ? length : selFirst);
        if (caretShown(w)) repaintCaretRow(writeOnce);
    }
    if (!caretShown(w)) showSelection(w);
    w->savedCaret = selFirst;
}

bool undoOnce(int asNewChange);

}  // namespace

void showChange() {
    Window* w = selWindow;
    if (!w) return;
    if (w == windowList && w->topPos <= selFirst && selLast <= w->endPos) return;
    showSelection(w);
}

void undoChange(int asNewChange) {
    if (undoOnce(asNewChange)) settleCaret();
}

namespace {

// undoChange without the caret's settling: false when nothing was done.
bool undoOnce(int asNewChange) {
    ChangeEntry& e = changeLog[logIndex];
    // Undo stops before entries it took back already (or that were overwritten).
    if (e.kind == ChangeKind::empty || (!asNewChange && undoDepth() < 1)) {
        showCatalogueMessage(kCatNothingToUndo, kMsgInput);
        return false;
    }
    Window* w = windowShowing(e.fileId);
    if (!w) return false;
    const ChangeEntry& d = changeLog[before(logIndex)];
    const bool dUsable = asNewChange || undoDepth() >= 2;
    if (e.kind == ChangeKind::typed) {
        const bool paired = dUsable && d.kind == ChangeKind::deleted && d.pos == e.pos && d.fileId == e.fileId;
        if (paired && !roomToGrow(e.fileId, int64_t(d.count) - e.count, 0)) return false;
        const ChangeEntry restore = d;
        selectRange(e.pos, e.count);
        showChange();
        deleteRange(e.fileId, paired ? 0 : 1, asNewChange ? DeleteMode::log : DeleteMode::discard, false);
        if (!asNewChange) stepBack(paired ? 2 : 1);
        if (paired) {
            if (asNewChange)
                logChange(ChangeKind::typed, restore.fileId, selFirst, restore.count,
                          copyPieceList(restore.pieces), restore.lineFeeds);
            insertPieces(restore.pieces, w, selFirst, restore.count, 1, restore.lineFeeds);
        }
        return true;
    }
    if (e.kind == ChangeKind::deleted) {
        if (!roomToGrow(e.fileId, e.count, 0)) return false;
        const ChangeEntry entry = e;
        const ChangeEntry prev = d;
        // A move reversed as a new change is logged in a move's shape (its
        // insertion, then its removal), so reversing that moves it back in one step.
        const bool undoesMove = prev.kind == ChangeKind::moveInsertion && (asNewChange || dUsable);
        if (asNewChange)
            logChange(undoesMove ? ChangeKind::moveInsertion : ChangeKind::inserted, entry.fileId, entry.pos,
                      entry.count, copyPieceList(entry.pieces), entry.lineFeeds);
        // The place the text comes back to is shown before it comes back.
        setLoneCaret(w, entry.pos);
        showChange();
        insertPieces(entry.pieces, w, entry.pos, entry.count, 1, entry.lineFeeds);
        if (!asNewChange) stepBack(1);
        if (undoesMove) {
            removeInsertion(prev, asNewChange);
            if (!asNewChange) stepBack(1);
        }
        return true;
    }
    if (e.kind == ChangeKind::inserted) {
        const ChangeEntry entry = e;
        removeInsertion(entry, asNewChange);
        if (!asNewChange) stepBack(1);
        return true;
    }
    return false;
}

}  // namespace

void repeatInsertion() {
    Window* w = selWindow;
    if (!w || w->fileId < 0) return;
    int16_t i = logIndex;
    int guard = textSettings().undoSize;
    while (changeLog[i].kind == ChangeKind::deleted && guard-- > 0) i = before(i);
    const ChangeEntry& e = changeLog[i];
    if (guard <= 0 || e.kind == ChangeKind::empty) {
        showCatalogueMessage(kCatNothingToRepeat, kMsgInput);
        return;
    }
    const ChangeEntry& d = changeLog[before(i)];
    const ChangeKind kind = e.kind == ChangeKind::typed ? ChangeKind::typed : ChangeKind::inserted;
    const int16_t f = w->fileId;
    if (!roomToGrow(f, e.count, onlySpill(e.pieces) || e.fileId == f ? 0 : e.count)) return;
    bool owned = false;
    Piece* list = insertableList(e, f, owned);
    // Our own copy: the deletion below may overwrite the entry in the ring.
    if (!owned) list = copyPieceList(list);
    const int32_t count = e.count, lineFeeds = e.lineFeeds;
    const bool replaces = d.kind == ChangeKind::deleted && d.pos == e.pos && d.fileId == e.fileId;
    if (replaces) deleteRange(f, 0, DeleteMode::log);
    logChange(kind, f, selFirst, count, copyPieceList(list), lineFeeds);
    insertPieces(list, w, selFirst, count, 1, lineFeeds);
    freePieceList(list);
    settleCaret();
}

}  // namespace mvqn
