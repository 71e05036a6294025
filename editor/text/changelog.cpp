/*
 * Keeps the piece lists that undo needs in a ring and the text last cut or copied in a single
 * buffer, and frees a list when another takes its place. Such lists may read bytes straight from
 * an open file, so before that file changes the hook set at start-up has keepChangeBytes move
 * those bytes to the spill file. When a file closes, the cut buffer is copied there while the
 * file's log entries are emptied. Log entries are matched to a file by fileId, the cut buffer by
 * DOS handle.
 */
#include "editor/text/changelog.h"

#include "editor/text/filetable.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"
#include "editor/text/textsettings.h"

namespace mvqn {

ChangeEntry changeLog[kMaxUndo];
int16_t logIndex;
CutBuffer cutBuffer;

namespace {
int16_t depth;  // undoDepth()
// Clamped on every call: a setting of 0 gives a ring of 1, 250 gives 100, so the modulo in
// logChange never divides by zero.
int ringSize() {
    const int n = textSettings().undoSize;
    return n < 1 ? 1 : n > kMaxUndo ? kMaxUndo : n;
}
}  // namespace

namespace {
bool keepChangeBytes(int16_t fileId, int16_t handle);
}

void initChangeLog() {
    setKeepOthersHook(keepChangeBytes);
    // Earlier lists went with the piece allocator's restart in initFileio.
    for (auto& e : changeLog) e = ChangeEntry{ChangeKind::empty, -1, 0, 0, nullptr};
    logIndex = 1;
    depth = 0;
    cutBuffer = CutBuffer{newSpillPiece(0, 0), 0, -1, 0, 0};
}

// Takes over the pieces. With a ring of 100 an index of 99 wraps to 0, and the list held there is
// freed before the entry is overwritten.
void logChange(ChangeKind kind, int16_t fileId, int32_t pos, int32_t count, Piece* pieces, int32_t lineFeeds) {
    logIndex = int16_t((logIndex + 1) % ringSize());
    ChangeEntry& e = changeLog[logIndex];
    freePieceList(e.pieces);
    // A typing run grows and shrinks in place, so it keeps no count.
    e = ChangeEntry{kind, fileId, pos, count, pieces, kind == ChangeKind::typed ? -1 : lineFeeds};
    if (depth < ringSize()) ++depth;
}

int16_t undoDepth() { return depth; }

const ChangeEntry& newestChange() { return changeLog[logIndex]; }

void shiftNewestChange(int32_t delta) { changeLog[logIndex].pos += delta; }

int16_t previousLogIndex(int16_t i) { return int16_t(i <= 0 ? ringSize() - 1 : i - 1); }

// Only the index and the depth move; the entries undone keep their lists until their slots are
// logged over. A depth of 5 less 2 steps is 3, and the next change makes it 4.
void stepLogBack(int n) {
    for (int i = 0; i < n; ++i) logIndex = previousLogIndex(logIndex);
    depth = int16_t(depth > n ? depth - n : 0);
}

bool cutBufferCopiedFor(int16_t fileId) {
    if (cutBuffer.detached) return false;
    return !(fileId >= 0 && fileId < kFileCount && fileTable[fileId].handle != -1 &&
             fileTable[fileId].handle == cutBuffer.handle);
}

void detachCutBufferFor(int16_t fileId) {
    if (cutBufferCopiedFor(fileId)) detachCutBuffer();
}

void fillCutBuffer(int16_t fileId, const Piece* list, int32_t count, int16_t selMode, int32_t lineFeeds) {
    freePieceList(cutBuffer.pieces);
    cutBuffer.pieces = copyPieceList(list);
    cutBuffer.count = count;
    cutBuffer.detached = 0;
    cutBuffer.handle = fileTable[fileId].handle;
    cutBuffer.selMode = selMode;
    cutBuffer.lineFeeds = lineFeeds;
}

// The handle keeps its old value: with detached set, the tests here stop before comparing it.
void setCutBuffer(Piece* spillList, int32_t count, int16_t selMode, int32_t lineFeeds) {
    freePieceList(cutBuffer.pieces);
    cutBuffer.pieces = spillList;
    cutBuffer.detached = 1;
    cutBuffer.count = count;
    cutBuffer.selMode = selMode;
    cutBuffer.lineFeeds = lineFeeds;
}

Piece* takeCutBufferPieces() {
    Piece* list = cutBuffer.pieces;
    cutBuffer.pieces = nullptr;
    return list;
}

void detachCutBufferFrom(int16_t handle) {
    if (!cutBuffer.detached && cutBuffer.handle == handle) detachCutBuffer();
}

void detachCutBuffer() {
    if (cutBuffer.detached) return;
    Piece* old = cutBuffer.pieces;
    // Made before the append, since it must start where the copy will be written: with spillLength
    // 500 and count 20 it covers 500 to 519.
    cutBuffer.pieces = newSpillPiece(spillLength, cutBuffer.count);
    cutBuffer.detached = 1;
    {
        const ScratchText text(old, cutBuffer.count, cutBuffer.handle);
        appendTextToSpill(kScratchFile, 0, cutBuffer.count);
    }
    freePieceList(old);
}

// The visit comes last in each condition, so a failed one does not keep the remaining lists from
// being visited.
bool visitFileLists(int16_t fileId, int16_t handle, bool (*visit)(Piece* list, void* context), void* context) {
    bool all = true;
    for (auto& e : changeLog)
        if (e.kind != ChangeKind::empty && e.fileId == fileId && !visit(e.pieces, context)) all = false;
    if (!cutBuffer.detached && cutBuffer.handle == handle && !visit(cutBuffer.pieces, context)) all = false;
    return all;
}

namespace {

// 1 once no piece of the cut buffer reads a file any more.
int16_t cutBufferDetached() {
    for (const Piece* p = cutBuffer.pieces; p; p = p->next)
        if (p->source == PieceSource::file && p->length > 0) return 0;
    return 1;
}

// The file of fileId is about to change: what the log and the cut buffer
// read from it goes to the spill file.
bool keepChangeBytes(int16_t fileId, int16_t handle) {
    const bool whole = visitFileLists(
        fileId, handle, [](Piece* list, void* h) { return keepPieces(list, *static_cast<int16_t*>(h)); }, &handle);
    if (!cutBuffer.detached && cutBuffer.handle == handle) cutBuffer.detached = cutBufferDetached();
    return whole;
}

}  // namespace

void endTypingRun(int16_t fileId) {
    // Typing grows an entry only while its piece ends at the spill file's end.
    const ChangeEntry& e = changeLog[logIndex];
    // A run's piece at 100 with length 5 ends at 105; the skipped byte puts spillLength at 106,
    // and typingRunAt no longer matches.
    if (e.kind == ChangeKind::typed && e.fileId == fileId) skipSpillByte();
}

void moveCutBuffer(int16_t handle, int16_t newHandle) {
    if (cutBuffer.detached || cutBuffer.handle != handle) return;
    cutBuffer.handle = newHandle;
    cutBuffer.detached = cutBufferDetached();
}

// Neither logIndex nor the depth changes, so an emptied entry still counts as a step of undo.
void forgetFileChanges(int16_t fileId) {
    for (auto& e : changeLog) {
        if (e.kind != ChangeKind::empty && e.fileId == fileId) {
            freePieceList(e.pieces);
            e = ChangeEntry{ChangeKind::empty, -1, 0, 0, nullptr};
        }
    }
}

}  // namespace mvqn
