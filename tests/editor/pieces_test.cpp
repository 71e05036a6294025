/*
 * Checks the piece lists that make up a text, where each piece names a run of bytes in the source
 * file or in the spill file. The tests lay out lists by hand with setPieces or newPiece, then
 * check searching, recycling, copying and the modified test. The last ones follow pieces into the
 * change log and the cut buffer, which hold lists of their own and give records back to the shared
 * free list.
 */
#include "edtext_fixture.h"
#include "editor/text/lines.h"

namespace mvqn {
namespace {

using Pieces = EdText;

// The search starts at the cached piece and goes either way. From A, position 10 passes the empty
// piece and lands on B; from C, position 9 goes back over B and the empty piece to A. Positions at
// or past the end, 40 and 500, give the last piece with its start at 40.
TEST_F(Pieces, FindPieceStepsOverEmptyPiecesBothWays) {
    put("F.TXT", std::string(100, 'f'));
    int16_t id = openFile("F.TXT");
    // Pieces: A 0..9, empty, B 10..29, C 30..39, empty (the last).
    setPieces(id, {{0, 0, 10}, {0, 50, 0}, {0, 10, 20}, {0, 60, 10}, {1, 0, 0}});
    FileDesc& f = fileTable[id];
    Piece* a = f.firstPiece;
    // Two steps, because the empty piece sits between A and B.
    Piece* b = a->next->next;
    Piece* c = b->next;
    Piece* last = c->next;
    struct Case {
        Piece* cached;
        int32_t cachedStart;
        int32_t pos;
        Piece* found;
        int32_t begin;
    } cases[] = {
        {a, 0, 5, a, 0},      {a, 0, 10, b, 10},   {a, 0, 29, b, 10},  {a, 0, 30, c, 30},
        {a, 0, 39, c, 39 - 9}, {a, 0, 40, last, 40}, {a, 0, 500, last, 40},
        {c, 30, 29, b, 10},   {c, 30, 9, a, 0},    {last, 40, 0, a, 0}, {c, 30, 35, c, 30},
    };
    for (const auto& t : cases) {
        f.cachedPiece = t.cached;
        f.pieceStart = t.cachedStart;
        // The end is inclusive, so an empty piece at 40 is cached with its end at 39.
        f.pieceEnd = t.cachedStart + t.cached->length - 1;
        int32_t begin = -99;
        EXPECT_EQ(findPiece(t.pos, f, begin), t.found) << t.pos;
        EXPECT_EQ(begin, t.begin) << t.pos;
        EXPECT_EQ(f.cachedPiece, t.cached) << "the piece cache is left alone";
    }
}

// The caller gets the cached piece back but no start: begin keeps the -99 it had, so it must not
// be relied on after a refusal.
TEST_F(Pieces, FindPieceRefusesANegativePosition) {
    put("F.TXT", "abc");
    int16_t id = openFile("F.TXT");
    FileDesc& f = fileTable[id];
    keys("key Enter");
    int32_t begin = -99;
    EXPECT_EQ(findPiece(-1, f, begin), f.cachedPiece);
    EXPECT_EQ(begin, -99);
}

TEST_F(Pieces, FreedRecordsAreRecycled) {
    Piece* list = nullptr;
    for (int i = 0; i < 3; ++i) {
        Piece* p = newPiece();
        p->length = i + 1;
        p->next = list;
        if (list) list->prev = p;
        list = p;
    }
    // Taken after the three allocations, so the later comparison shows only whether the fourth
    // request used the heap.
    int32_t before = memAvail;
    freePieceList(list);
    EXPECT_EQ(freePieceCount, 3);
    Piece* again = newPiece();
    // The head of the freed list is handed out first. Its links must be cleared, or the new piece
    // would still point into the free list.
    EXPECT_EQ(again, list);
    EXPECT_EQ(again->next, nullptr);
    EXPECT_EQ(again->prev, nullptr);
    EXPECT_EQ(freePieceCount, 2);
    EXPECT_EQ(memAvail, before);  // nothing new taken from the heap
    freePieceList(nullptr);
    EXPECT_EQ(freePieceCount, 2);
}

// Warnings come at records 6 and 15; the next would be due at 24, beyond the loop. One Space is
// queued for each warning expected.
TEST_F(Pieces, ATightHeapWarnsAtTheSixthNewRecordThenEveryNinth) {
    while (memAvail >= 1024) newPiece();  // the first record of the tight heap
    keys("key Space\nkey Space");
    std::vector<int> warned;
    for (int record = 2; record <= 20; ++record) {
        // A value no message leaves behind, so any change shows that this record warned.
        lastMessageKind = -1;
        newPiece();
        if (lastMessageKind != -1) warned.push_back(record);
    }
    EXPECT_EQ(warned, (std::vector<int>{6, 15}));
    // Recycled records are no new records: they never warn.
    Piece* p = newPiece();
    freePieceList(p);
    lastMessageKind = -1;
    // Record 21 was the one just freed. Nine more counted as new would pass 24 and warn, so
    // silence proves that recycled ones are not counted.
    for (int i = 0; i < 9; ++i) freePieceList(newPiece());
    EXPECT_EQ(lastMessageKind, -1);
}

// The records are new but describe the same bytes, and the empty last piece is copied too. Walking
// both lists together also checks that they end at the same place.
TEST_F(Pieces, CopyPieceListKeepsTheRunsAndLinksBothWays) {
    put("F.TXT", std::string(100, 'f'));
    int16_t id = openFile("F.TXT");
    setPieces(id, {{0, 5, 10}, {1, 7, 3}, {0, 40, 0}});
    Piece* copy = copyPieceList(fileTable[id].firstPiece);
    const Piece* p = fileTable[id].firstPiece;
    const Piece* q = copy;
    const Piece* prev = nullptr;
    for (; p; p = p->next, q = q->next) {
        ASSERT_NE(q, nullptr);
        EXPECT_NE(q, p);
        EXPECT_EQ(q->source, p->source);
        EXPECT_EQ(q->srcPos, p->srcPos);
        EXPECT_EQ(q->length, p->length);
        EXPECT_EQ(q->prev, prev);
        prev = q;
    }
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(copyPieceList(nullptr), nullptr);
}

// The test looks at the shape of the list, not at the text: one file piece from 0 over the full
// length counts as unmodified. Two halves that spell the same ten characters already count as a
// change.
TEST_F(Pieces, IsModifiedUnlessOneWholeSourcePiece) {
    put("F.TXT", "0123456789");
    int16_t id = openFile("F.TXT");
    EXPECT_EQ(isModified(id), 0);
    setPieces(id, {{0, 0, 5}, {0, 5, 5}});  // the same text in two pieces
    EXPECT_EQ(isModified(id), 1);
    setPieces(id, {{1, 0, 10}});
    EXPECT_EQ(isModified(id), 1);
    setPieces(id, {{0, 0, 9}});
    EXPECT_EQ(isModified(id), 1);
    setPieces(id, {{0, 0, 10}});
    EXPECT_EQ(isModified(id), 0);
    EXPECT_EQ(isModified(-1), 0);
    int16_t unnamed = openFile(nullptr);
    EXPECT_EQ(isModified(unnamed), 0);
}

TEST_F(Pieces, InitChangeLogEmptiesTheRingAndTheCutBuffer) {
    EXPECT_EQ(logIndex, 1);
    for (int i = 0; i < undoSize; ++i) {
        EXPECT_EQ(changeLog[i].kind, ChangeKind::empty);
        EXPECT_EQ(changeLog[i].pieces, nullptr);
    }
    // An empty cut buffer holds one spill piece of length 0, not a null list.
    ASSERT_NE(cutBuffer.pieces, nullptr);
    EXPECT_EQ(cutBuffer.pieces->source, PieceSource::spill);
    EXPECT_EQ(cutBuffer.pieces->length, 0);
    EXPECT_EQ(cutBuffer.pieces->next, nullptr);
    EXPECT_EQ(cutBuffer.detached, 0);
    EXPECT_EQ(cutBuffer.count, 0);
}

// The index moves on before the slot is written: from 1, the first change goes into slot 2, and
// after undoSize changes the index is 1 again. The next one overwrites slot 2 and frees its piece.
// It brings no piece itself, so the free count rises by exactly one.
TEST_F(Pieces, LogChangeWrapsAndFreesWhatItOverwrites) {
    for (int i = 0; i < undoSize; ++i) logChange(ChangeKind::inserted, 0, i, 1, newPiece());
    EXPECT_EQ(logIndex, 1);  // a full round: back where it began
    int32_t freeBefore = freePieceCount;
    logChange(ChangeKind::typed, 0, 99, 2, nullptr);
    EXPECT_EQ(logIndex, 2);
    EXPECT_EQ(changeLog[2].pos, 99);
    EXPECT_EQ(freePieceCount, freeBefore + 1);
}

TEST_F(Pieces, DetachingTheCutBufferCopiesItsTextIntoTheSpill) {
    put("F.TXT", "hello world");
    int16_t id = openFile("F.TXT");
    int32_t at = spill("XY");
    // The starting piece is given back first, since the assignment below replaces the only pointer
    // to it.
    freePieceList(cutBuffer.pieces);
    Piece* a = newPiece();
    *a = Piece{PieceSource::file, 6, 5, nullptr, nullptr};
    Piece* b = newPiece();
    *b = Piece{PieceSource::spill, at, 2, nullptr, a};
    // The link forward can only be set now: filling in the whole record for a left its next null.
    a->next = b;
    cutBuffer = CutBuffer{a, 7, fileTable[id].handle, 0, 0};
    // "world" from the file and "XY" from the spill, 5 + 2 bytes, become one piece. It starts at +
    // 2, just behind the "XY" already there, and the spill grows to at + 9.
    detachCutBuffer();
    EXPECT_EQ(cutBuffer.detached, 1);
    ASSERT_NE(cutBuffer.pieces, nullptr);
    EXPECT_EQ(cutBuffer.pieces->source, PieceSource::spill);
    EXPECT_EQ(cutBuffer.pieces->srcPos, at + 2);
    EXPECT_EQ(cutBuffer.pieces->length, 7);
    EXPECT_EQ(spillLength, at + 9);
    EXPECT_EQ(fileTable[kScratchFile].handle, -1);
    // Read the detached text back through an unnamed text.
    int16_t u = openFile(nullptr);
    setPieces(u, {{1, at + 2, 7}});
    EXPECT_EQ(textOf(u), "worldXY");
}

}  // namespace
}  // namespace mvqn
