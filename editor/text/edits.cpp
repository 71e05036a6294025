/*
 * Changes a text by relinking its chain of pieces; bytes already stored are not moved. An edit
 * finds the piece at a position, splits it when the position falls inside, relinks the neighbours,
 * then brings the text's length, cached piece and line-number checkpoints into line with the new
 * chain. Logging a removal or an insertion is left to the caller, while typing logs itself.
 * typeInto grows and takeBack shrinks the text's piece and the log entry's piece in place, as long
 * as these end at spillLength.
 */
#include "editor/text/edits.h"

#include <cstdint>

#include "editor/text/changelog.h"
#include "editor/text/filetable.h"
#include "editor/text/linemarks.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"
#include "editor/text/texterror.h"

namespace mvqn {

namespace {

// The cached span was taken from the chain as it was, so it is dropped whenever the cached piece
// is set anew.
void cachePiece(FileDesc& f, Piece* p, int32_t start) {
    cachePieceAt(f, p, start);
    f.spanEnd = -1;
}

// Ranges up to this size have their line feeds counted, so that the
// line-number checkpoints after them move with the text; a larger one
// whose count is not known drops them from the edit on (they are counted
// again when asked for).
constexpr int32_t kCountedEdit = 1 << 20;

// The newest log entry, when it is the typing run in fileId ending at pos
// whose single piece is the newest spill piece.
ChangeEntry* typingRunAt(int16_t fileId, int32_t pos) {
    // An entry at 10 with count 3 goes on only at 13. Its piece must end at spillLength because
    // the next typed byte is appended there.
    ChangeEntry& e = changeLog[logIndex];
    if (e.kind != ChangeKind::typed || e.fileId != fileId || e.pos + e.count != pos) return nullptr;
    const Piece* p = e.pieces;
    if (!p || p->next || p->source != PieceSource::spill || p->srcPos + p->length != spillLength || p->length != e.count)
        return nullptr;
    return &e;
}

}  // namespace

Piece* unlinkRange(int16_t fileId, int32_t first, int32_t last, int32_t* lineFeeds) {
    FileDesc& f = fileTable[fileId];
    const int32_t removed = last - first + 1;
    // Counted first, while the range is still part of the text.
    const int32_t removedLineFeeds = knownLineFeeds(fileId, first, last + 1, kCountedEdit);
    if (lineFeeds) *lineFeeds = removedLineFeeds;
    int32_t b;
    Piece* p = findPiece(first, f, b);
    // The range must begin at a piece's start: with a piece at 100 and first 105, the split is at
    // 5.
    if (first > b) {
        p = splitPiece(p, first - b);
        b = first;
    }
    Piece* l = p;
    int32_t end = b + l->length;
    while (end <= last && l->next) {
        l = l->next;
        b = end;
        end = b + l->length;
    }
    // last itself is removed: with a piece at 100 and last 103, the split is at 4.
    if (end - 1 > last) splitPiece(l, last - b + 1);
    Piece* before = p->prev;
    Piece* after = l->next;
    if (before) {
        // Worked out before the join below can lengthen the piece.
        const int32_t beforeStart = first - before->length;
        before->next = after;
        if (after) after->prev = before;
        // Pieces whose source bytes run on are joined again: once a paste at 40 is removed, 0 to
        // 39 and 40 to 99 are one piece.
        if (after && after->source == before->source && before->srcPos + before->length == after->srcPos) {
            before->length += after->length;
            before->next = after->next;
            if (after->next) after->next->prev = before;
            // Unhooked first, so that freeing it does not take the rest of the text along.
            after->next = after->prev = nullptr;
            freePieceList(after);
        }
        cachePiece(f, before, beforeStart);
    } else {
        // When nothing follows either, an empty spill piece stands in, so that the text is never
        // without a first piece.
        f.firstPiece = after;
        if (after)
            after->prev = nullptr;
        else
            f.firstPiece = newSpillPiece(spillLength, 0);
        cachePiece(f, f.firstPiece, 0);
    }
    p->prev = nullptr;
    l->next = nullptr;
    f.length -= last - first + 1;
    if (removedLineFeeds >= 0)
        lineMarksEdited(fileId, first, removed, removedLineFeeds, 0, 0);
    else
        dropLineMarksFrom(fileId, first);
    return p;
}

void linkCopies(int16_t fileId, const Piece* list, int32_t pos, int32_t count, int32_t lineFeeds) {
    if (list) {
        const Piece* tail = list;
        while (tail->next) tail = tail->next;
        // The copy would share the spill file's last byte with list. The skipped byte keeps
        // typeInto from growing the copy and takeBack from withdrawing a byte that the copy still
        // reads.
        if (tail->source == PieceSource::spill && tail->srcPos + tail->length == spillLength) skipSpillByte();
    }
    FileDesc& f = fileTable[fileId];
    int32_t b;
    Piece* p = findPiece(pos, f, b);
    Piece* before;
    Piece* after;
    if (pos > f.length) {
        before = p;
        after = nullptr;
    } else if (pos == b) {
        after = p;
        before = p->prev;
    } else {
        before = p;
        after = splitPiece(p, pos - b);
    }
    // The caller keeps list, as only copies are linked. Without copies, last stays at before and
    // the two sides are linked directly.
    Piece* last = before;
    if (Piece* copies = copyPieceList(list)) {
        copies->prev = before;
        if (before)
            before->next = copies;
        else
            f.firstPiece = copies;
        for (last = copies; last->next;) last = last->next;
    }
    if (last) last->next = after;
    else f.firstPiece = after;
    if (after) after->prev = last;
    f.length += count;
    auto leaveCache = [&] {
        if (after)
            cachePiece(f, after, pos + count);
        else
            cachePiece(f, f.firstPiece, 0);
    };
    // Needed before the counting below, which reads the text through the new chain.
    leaveCache();
    if (lineFeeds < 0 && count > kCountedEdit) {
        dropLineMarksFrom(fileId, pos);
        return;
    }
    // Counted in the new text when not known; counting (and the checkpoint
    // after a long insertion) moves the caches, which are then left where
    // the callers expect them.
    if (lineFeeds < 0) lineFeeds = lineFeedsBetween(fileId, pos, pos + count);
    lineMarksEdited(fileId, pos, 0, 0, count, lineFeeds);
    leaveCache();
}

void typeInto(int16_t fileId, int32_t pos, uint8_t c) {
    FileDesc& f = fileTable[fileId];
    int32_t b;
    Piece* p = findPiece(pos, f, b);
    // Typing inside a piece splits it once: after a character at 30 the rest starts at 31, so the
    // next one takes the other branch and grows the new piece.
    if (pos > b) {
        Piece* rest = splitPiece(p, pos - b);
        Piece* n = newSpillPiece(spillLength, 1);
        n->prev = p;
        n->next = rest;
        p->next = n;
        rest->prev = n;
        cachePiece(f, rest, pos + 1);
    } else {
        Piece* before = p->prev;
        if (before && before->source == PieceSource::spill && before->srcPos + before->length == spillLength) {
            ++before->length;
            cachePiece(f, p, b + 1);
        } else {
            Piece* n = newSpillPiece(spillLength, 1);
            n->prev = before;
            n->next = p;
            p->prev = n;
            if (before)
                before->next = n;
            else
                f.firstPiece = n;
            cachePiece(f, n, pos);
        }
    }
    // The text and the log each have a piece of their own over the same spill byte, so both must
    // grow.
    if (ChangeEntry* e = typingRunAt(fileId, pos)) {
        ++e->count;
        ++e->pieces->length;
    } else {
        logChange(ChangeKind::typed, fileId, pos, 1, newSpillPiece(spillLength, 1));
    }
    ++f.length;
    // Appended last: everything above uses spillLength as the place of the new byte.
    appendSpill(&c, 1);
    f.spanEnd = -1;
    lineMarksEdited(fileId, pos, 0, 0, 1, c == '\n' ? 1 : 0);
}

int takeBack(int16_t fileId, int32_t pos) {
    FileDesc& f = fileTable[fileId];
    if (pos <= 0 || pos > f.length) return 0;
    int32_t b;
    Piece* p = findPiece(pos, f, b);
    // Only at a piece's start does the piece before it end at pos.
    if (b != pos) return 0;
    ChangeEntry* e = typingRunAt(fileId, pos);
    Piece* before = p->prev;
    if (!e || e->count < 1 || !before || before->source != PieceSource::spill ||
        before->srcPos + before->length != spillLength || before->length < 1)
        return 0;
    // Read before the pieces shrink and the byte is given up.
    const int32_t lineFeeds = getChar(fileId, pos - 1) == '\n' ? 1 : 0;
    // A run taken down to count 0 keeps its entry and empty piece; typingRunAt still matches them,
    // so typing on continues the same change.
    --e->count;
    --e->pieces->length;
    --before->length;
    cachePiece(f, p, pos - 1);
    --f.length;
    takeBackSpillByte();
    lineMarksEdited(fileId, pos - 1, 1, lineFeeds, 0, 0);
    return 1;
}

Piece* spillCopy(int16_t fileId, int32_t first, int32_t count, int32_t* lineFeeds) {
    // The piece comes first because the append moves spillLength, where the copy starts.
    Piece* p = newSpillPiece(spillLength, count);
    const int32_t copied = appendTextToSpill(fileId, first, count);
    if (lineFeeds) *lineFeeds = copied;
    return p;
}

Piece* spillCopyOfList(const Piece* list, int32_t count, int16_t fileId) {
    // The handle serves the list's file pieces; a fileId outside the table gives -1, which suits a
    // list of spill pieces only.
    const int16_t handle = fileId >= 0 && fileId < kFileCount ? fileTable[fileId].handle : -1;
    const ScratchText text(list, count, handle);
    return spillCopy(kScratchFile, 0, count);
}

bool roomToGrow(int16_t fileId, int64_t added, int64_t spilled) {
    constexpr int64_t kLongest = INT32_MAX;
    // Added in 64 bits, as the sum may not fit the 32-bit length: 2147483000 + 1000 is refused
    // instead of wrapping. With a fileId outside the table only the spill file is tested.
    if (fileId >= 0 && fileId < kFileCount && int64_t(fileTable[fileId].length) + added > kLongest) {
        reportTextError({TextFault::textFull, fileTable[fileId].name});
        return false;
    }
    // One byte more: a copy linked in at the spill file's end takes one.
    if (int64_t(spillLength) + spilled + 1 > kLongest) {
        reportTextError({TextFault::spillFull});
        return false;
    }
    return true;
}

// File pieces of length 0 read no bytes and do not count; an empty list gives true.
bool onlySpill(const Piece* list) {
    for (const Piece* p = list; p; p = p->next)
        if (p->source == PieceSource::file && p->length > 0) return false;
    return true;
}

}  // namespace mvqn
