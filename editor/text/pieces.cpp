#include "editor/text/pieces.h"

#include <new>

#include "editor/text/spill.h"
#include "editor/text/texterror.h"
#include "pc/dos.h"

namespace mvqn {

int32_t freePieceCount;
int32_t memAvail;

namespace {

// Records taken from the heap while it is short until the next warning.
int16_t lowMemCountdown;

// Records come from chunks that are never given back. A fresh start reuses
// the chunks already taken, since no record of an earlier run survives it.
constexpr int kChunkPieces = 4096;
constexpr int kMaxChunks = 4096;
// The piece heap the memory warning measures: this many records of 16 bytes,
// the size a piece record has in the DOS program's heap. Room for a million
// pieces, so that a replace-all over a large text does not stop for memory
// that the machine has.
constexpr int32_t kHeapRecords = 1 << 20;
constexpr int32_t kRecordBytes = 16;

Piece* chunks[kMaxChunks];
int chunkCount;         // chunks allocated so far (kept across restarts)
int chunkInUse;         // chunk being carved
int chunkFill;          // records taken from it
int32_t recordsTaken;   // records taken from the heap since the start
Piece* freeList;
int32_t recordLimit = -1;   // tests: records the heap may still give, -1 any

// No record to be had: the edit under way cannot finish, so the program ends
// after the report, before the list is touched again. Every added character
// is in the spill file, which is left on disk; the edited files are unchanged.
[[noreturn]] void outOfRecords() {
    reportTextError({TextFault::heapExhausted, spillName});
    pc::dos::terminate(1);
}

Piece* takeFromHeap() {
    if (recordLimit >= 0 && recordsTaken >= recordLimit) outOfRecords();
    if (chunkFill == kChunkPieces || chunkInUse >= chunkCount) {
        if (chunkFill == kChunkPieces) {
            ++chunkInUse;
            chunkFill = 0;
        }
        if (chunkInUse >= chunkCount) {
            Piece* chunk = chunkCount < kMaxChunks ? new (std::nothrow) Piece[kChunkPieces] : nullptr;
            if (!chunk) outOfRecords();
            chunks[chunkCount++] = chunk;
        }
    }
    ++recordsTaken;
    return &chunks[chunkInUse][chunkFill++];
}

}  // namespace

void limitPieceRecords(int32_t records) { recordLimit = records < 0 ? -1 : recordsTaken + records; }

void initPieces() {
    recordLimit = -1;
    freeList = nullptr;
    freePieceCount = 0;
    chunkInUse = 0;
    chunkFill = 0;
    recordsTaken = 0;
    memAvail = kHeapRecords * kRecordBytes;
    lowMemCountdown = 6;
}

Piece* newPiece() {
    Piece* p;
    if (freeList) {
        p = freeList;
        freeList = p->next;
        --freePieceCount;
    } else {
        p = takeFromHeap();
        memAvail = recordsTaken < kHeapRecords ? (kHeapRecords - recordsTaken) * kRecordBytes : 0;
        if (memAvail < 1024 && --lowMemCountdown == 0) {
            reportTextError({TextFault::heapLow});
            lowMemCountdown = 9;
        }
    }
    p->source = PieceSource::file;
    p->srcPos = 0;
    p->length = 0;
    p->next = nullptr;
    p->prev = nullptr;
    return p;
}

bool pieceMemoryLow(int32_t spareRecords) { return memAvail < 1024 && freePieceCount <= spareRecords; }

Piece* newSpillPiece(int32_t at, int32_t length) {
    Piece* p = newPiece();
    p->source = PieceSource::spill;
    p->srcPos = at;
    p->length = length;
    return p;
}

void freePieceList(Piece* list) {
    if (!list) return;
    int32_t count = 1;
    Piece* last = list;
    while (last->next) {
        last = last->next;
        ++count;
    }
    last->next = freeList;
    freeList = list;
    freePieceCount += count;
}

Piece* copyPieceList(const Piece* list) {
    Piece* head = nullptr;
    Piece* tail = nullptr;
    for (const Piece* p = list; p; p = p->next) {
        Piece* n = newPiece();
        n->source = p->source;
        n->srcPos = p->srcPos;
        n->length = p->length;
        n->prev = tail;
        if (tail)
            tail->next = n;
        else
            head = n;
        tail = n;
    }
    return head;
}

Piece* splitPiece(Piece* p, int32_t k) {
    Piece* n = newPiece();
    n->source = p->source;
    n->srcPos = p->srcPos + k;
    n->length = p->length - k;
    n->prev = p;
    n->next = p->next;
    if (p->next) p->next->prev = n;
    p->next = n;
    p->length = k;
    return n;
}

}  // namespace mvqn
