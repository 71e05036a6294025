// Piece records and piece lists. A file's current text is the concatenation
// of its pieces; each names a run of bytes in the file itself or in the
// spill file. Every list has exactly one owner (a file entry, a change-log
// entry or the cut buffer), which frees it. The lookups over a file's list
// (findPiece, isModified) are in filetable.h.
#pragma once

#include <cstdint>

namespace mvqn {

// Where a piece's bytes lie (stored as these numbers).
enum class PieceSource : int16_t {
    file = 0,   // the file's own bytes, read through its entry's handle
    spill = 1,  // the spill file
};

struct Piece {
    PieceSource source;
    int32_t srcPos;     // byte position of the first character in the source
    int32_t length;     // may be 0; lookups step over empty pieces
    Piece* next;        // null at the end of the list
    Piece* prev;        // null at the head of the list
};

// Records are recycled through a free list linked through `next`, never
// returned to the heap.
extern int32_t freePieceCount;
// Free bytes of the piece heap; the banner warns while it is below 1024 and
// no recycled record is left.
extern int32_t memAvail;
// The heap is below 1024 bytes and at most spareRecords recycled records
// are left.
bool pieceMemoryLow(int32_t spareRecords);

// Free list empty, heap measured, countdown at 6.
void initPieces();
// Tests: the heap gives at most this many more records (-1: no limit).
void limitPieceRecords(int32_t records);

Piece* newPiece();                      // null links, other fields the caller's
Piece* newSpillPiece(int32_t at, int32_t length);  // length spill bytes from at, null links
void freePieceList(Piece* list);        // null accepted
Piece* copyPieceList(const Piece* list);
// Cuts p at offset k (0 < k <= length): the rest follows as a new piece,
// empty when k is the length.
Piece* splitPiece(Piece* p, int32_t k);

}  // namespace mvqn
