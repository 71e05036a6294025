/*
 * Copies, pastes, exchanges and moves text as lists of pieces, logging insertions and deletions
 * for undo. The operations ask roomToGrow before they change the text or the cut buffer, and leave
 * the text change itself to insertPieces and deleteRange. Duplicate and extract share one
 * two-press routine, whose first press stores a target window, file and position for the second.
 * cutBuffer, selUnit and the selection are shared state, so the order in which they are read and
 * replaced matters.
 */
#include "editor/editing/cutpaste.h"

#include "editor/display/layout.h"
#include "editor/display/messages.h"
#include "editor/display/motion.h"
#include "editor/display/selection.h"
#include "editor/display/view.h"
#include "editor/display/window.h"
#include "editor/display/windows.h"
#include "editor/editing/edit.h"
#include "editor/text/changelog.h"
#include "editor/text/edits.h"
#include "editor/text/filetable.h"
#include "editor/text/pieces.h"

namespace mvqn {

int16_t duplicateMode, extractMode;

namespace {

Window* transferWindow;  // the first press of a transfer
int32_t transferPos;
int16_t transferFile = -1;   // the file transferWindow showed at the first press
}  // namespace

namespace {

bool isWordOrUnderscore(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Clamps first..last to the text; false when nothing is left.
bool clampToText(int16_t fileId, int32_t& first, int32_t& last) {
    const int32_t len = fileLength(fileId);
    if (first < 0) first = 0;
    // In a 10-character file 8..14 becomes 8..9, while 10..12 has nothing left and fails.
    if (last >= len) {
        if (first >= len) return false;
        last = len - 1;
    }
    return last >= first;
}

// The window marked by the first press may have been closed since, or
// loaded with another file.
bool targetStillOpen() {
    return transferWindow && transferWindow->lineEnds != 0 && transferWindow->fileId >= 0 &&
           transferWindow->fileId == transferFile;
}

}  // namespace

void initCutPaste() {
    duplicateMode = extractMode = 0;
    transferWindow = nullptr;
    transferFile = -1;
    transferPos = 0;
}

void copySelection(Window* w, int32_t first, int32_t last) {
    if (!w || w->fileId < 0 || !clampToText(w->fileId, first, last)) return;
    const int32_t count = last - first + 1;
    // Asked before the old buffer is freed, so a refusal keeps the earlier cut text.
    if (!roomToGrow(-1, 0, count)) return;
    // The old text goes first: its records serve the copy.
    freePieceList(takeCutBufferPieces());
    int32_t lineFeeds = -1;
    Piece* copy = spillCopy(w->fileId, first, count, &lineFeeds);
    setCutBuffer(copy, count, selUnit, lineFeeds);
    setCaretAt(w, first, 0, 0, -1);
}

int32_t pastePosition(int16_t fileId, int32_t pos) {
    // Unit 1 goes back to the start of the word: in foo bar, position 5 becomes 4. Unit 2 goes
    // back until a line feed or zero byte precedes pos. Other units leave pos alone, apart from
    // the CR LF test at the end.
    if (selUnit == 1) {
        if (isWordOrUnderscore(getChar(fileId, pos)))
            while (pos > 0 && isWordOrUnderscore(getChar(fileId, pos - 1))) --pos;
    } else if (selUnit == 2) {
        if (getChar(fileId, pos) == '\n' && pos > 0) --pos;
        while (pos > 0) {
            const uint8_t c = getChar(fileId, pos - 1);
            if (c == '\n' || c == 0) break;
            --pos;
        }
    }
    if (pos > 0 && getChar(fileId, pos) == '\n' && getChar(fileId, pos - 1) == '\r') --pos;
    return pos;
}

void pasteCut() {
    Window* w = selWindow;
    if (!w || w->fileId < 0) return;
    const int16_t f = w->fileId;
    if (!roomToGrow(f, cutBuffer.count, cutBufferCopiedFor(f) ? cutBuffer.count : 0)) return;
    // Source-0 pieces read right only in the file they were cut from.
    detachCutBufferFor(f);
    // Comes before pastePosition, which reads selUnit, so the unit the text was cut with decides
    // where it goes.
    setSelUnit(cutBuffer.selMode);
    const int32_t at = pastePosition(f, selFirst);
    setSelectionRange(at, selLast < at ? at : selLast);
    // The log gets its own copy of the list, and insertPieces links copies too, so the buffer can
    // be pasted again.
    logChange(ChangeKind::inserted, f, at, cutBuffer.count, copyPieceList(cutBuffer.pieces),
              cutBuffer.lineFeeds);
    insertPieces(cutBuffer.pieces, w, at, cutBuffer.count, 1, cutBuffer.lineFeeds);
    if (showCaretColumn()) drawWindow(w);
    if (selFirst < w->topPos || selFirst > w->endPos) showSelection(w);
}

void exchangeWithCut() {
    Window* w = selWindow;
    if (!w || w->fileId < 0) return;
    const int16_t f = w->fileId;
    if (selFirst >= fileLength(f)) return;
    int32_t first = selFirst, last = selLast;
    const int32_t selected = clampToText(f, first, last) ? last - first + 1 : 0;
    // Only the difference counts as growth: 50 characters in the buffer for 20 selected need room
    // for 30.
    if (!roomToGrow(f, int64_t(cutBuffer.count) - selected, cutBuffer.detached ? 0 : cutBuffer.count)) return;
    if (!cutBuffer.detached) detachCutBuffer();
    const int32_t oldCount = cutBuffer.count;
    const int32_t oldLineFeeds = cutBuffer.lineFeeds;
    // Taken out, with its count and line feeds saved, before deleteRange refills the buffer with
    // the selection. The list is then owned here and freed at the end.
    Piece* old = takeCutBufferPieces();
    const int32_t at = selFirst;
    deleteRange(f, 0, DeleteMode::logAndCut);
    // Logged, so that undo takes the exchanged text out before it brings
    // the selection back and the older entries keep their positions.
    logChange(ChangeKind::inserted, f, at, oldCount, copyPieceList(old), oldLineFeeds);
    insertPieces(old, w, at, oldCount, 1, oldLineFeeds);
    freePieceList(old);
}

void transferText(Window* src, int32_t first, int32_t last, Window* dst, int32_t dstPos, int move) {
    if (!src || !dst || src->fileId < 0 || dst->fileId < 0) return;
    if (move && src == dst && first <= dstPos && dstPos <= last) {
        showMessage("Cannot move text into itself", kMsgInput);
        return;
    }
    const bool sameFile = src->fileId == dst->fileId;
    if (sameFile) {
        dropRowCache(src);
        dropRowCache(dst);
    }
    if (!clampToText(src->fileId, first, last)) return;
    // Moving into itself through another window on the same file.
    if (move && sameFile && first <= dstPos && dstPos <= last) {
        showMessage("Cannot move text into itself", kMsgInput);
        return;
    }
    const int32_t count = last - first + 1;
    // Within one file a move adds no length, yet the last argument still asks for the copied
    // characters.
    if (!roomToGrow(dst->fileId, move && sameFile ? 0 : count, count)) return;
    int32_t lineFeeds = 0;
    Piece* copy = spillCopy(src->fileId, first, count, &lineFeeds);
    const ChangeKind kind = move ? ChangeKind::moveInsertion : ChangeKind::inserted;
    // Logged before the deletion although the text is deleted first; the positions below are
    // corrected to fit that order.
    logChange(kind, dst->fileId, dstPos, count, copy, lineFeeds);
    const ChangeEntry& insertion = newestChange();
    if (move) {
        if (selWindow != src) clearHighlight();
        setSelection(src, first, last);
        deleteRange(src->fileId, src != dst, DeleteMode::logAndCut);
        if (sameFile) {
            // Moving 20..24 to 10 shifts the deletion's log entry from 20 to 25, because the
            // logged insertion comes first. Moving it to 30 lowers the target to 25, because those
            // 5 characters are gone by then.
            if (dstPos <= first)
                shiftNewestChange(count);
            else
                dstPos -= count;
        }
    }
    insertPieces(insertion.pieces, dst, dstPos, count, 1, lineFeeds);
}

namespace {

// The first press remembers the target (the caret); the second moves or
// copies the selection made since then to it.
void transferMode(int16_t& mode, const char* standing, int move) {
    if (!mode) {
        transferWindow = selWindow;
        transferFile = selWindow ? selWindow->fileId : -1;
        transferPos = selFirst;
        mode = 1;
        showMessage(standing, kMsgStanding);
        return;
    }
    // Cleared first, so the mode ends even when the target is gone and no text is transferred.
    mode = 0;
    showMessage("", kMsgInfo);
    if (targetStillOpen()) transferText(selWindow, selFirst, selLast, transferWindow, transferPos, move);
}

}  // namespace

void duplicateCommand() { transferMode(duplicateMode, "Duplicate mode", 0); }

void extractCommand() { transferMode(extractMode, "Extract mode", 1); }

bool endDuplicateExtract() {
    const bool was = duplicateMode || extractMode;
    duplicateMode = extractMode = 0;
    return was;
}

}  // namespace mvqn
