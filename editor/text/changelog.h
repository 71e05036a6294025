// The change log ring and the cut buffer: the owners of piece lists that
// belong to no file.
#pragma once

#include <cstdint>

namespace mvqn {

struct Piece;

constexpr int kMaxUndo = 100;

// What a change-log entry holds (stored as these numbers).
enum class ChangeKind : int16_t {
    empty = 0,
    typed = 1,          // a run of typing
    deleted = 2,
    moveInsertion = 3,  // the text put in place by a move (its removal is the entry before)
    inserted = 4,       // any other insertion: paste, duplicate, repeat, restore
};

struct ChangeEntry {
    ChangeKind kind;
    int16_t fileId;
    int32_t pos;
    int32_t count;
    Piece* pieces;      // owned: the removed pieces (2) or a list spelling the insertion
    int32_t lineFeeds = -1;  // in the pieces when known (never for 1), so they need no count again
};

struct CutBuffer {
    Piece* pieces;      // owned
    int32_t count;
    int16_t handle;     // the file whose bytes source-0 pieces refer to
    int16_t detached;   // 1 when every piece is of source 1
    int16_t selMode;    // selUnit when filled
    int32_t lineFeeds = -1;  // in the pieces when known
};

extern ChangeEntry changeLog[kMaxUndo];     // the undoSize setting's entries used
extern int16_t logIndex;                    // newest entry
// Written only here: the cut and copy commands fill it through the functions below.
extern CutBuffer cutBuffer;
// How many entries, counted back from logIndex, undo may still take back:
// one more with each logged change (at most the ring's size), fewer with
// each step of undo. Beyond it lie entries undone already or overwritten.
int16_t undoDepth();

// Every entry empty, logIndex 1, the cut buffer one empty spill piece.
void initChangeLog();
// Appends an entry at logIndex + 1, freeing the list it overwrites.
void logChange(ChangeKind kind, int16_t fileId, int32_t pos, int32_t count, Piece* pieces,
               int32_t lineFeeds = -1);
// Copies the source-0 bytes of the cut buffer into the spill file so it
// survives the closing of its file.
void detachCutBuffer();
// Detaches the cut buffer unless its source-0 pieces are fileId's own bytes
// (pasting into the file it was cut from reads them right, at no copy).
void detachCutBufferFor(int16_t fileId);
// Whether detachCutBufferFor(fileId) would copy the cut buffer.
bool cutBufferCopiedFor(int16_t fileId);
// The cut buffer becomes spillList (every piece of source spill; owned by
// the buffer from now on), count characters holding lineFeeds line feeds
// (-1 unknown), filled while the selection unit was selMode.
void setCutBuffer(Piece* spillList, int32_t count, int16_t selMode, int32_t lineFeeds);
// Hands the cut buffer's list to the caller, who frees it; the buffer holds
// none until it is filled again.
Piece* takeCutBufferPieces();
// A file open on handle is closing: the cut buffer keeps its text.
void detachCutBufferFrom(int16_t handle);
// The cut buffer becomes a copy of list (count characters holding lineFeeds
// line feeds or -1 unknown, just removed from fileId; attached to it),
// filled while the selection unit was selMode.
void fillCutBuffer(int16_t fileId, const Piece* list, int32_t count, int16_t selMode, int32_t lineFeeds);
// The newest entry, to read (the log writes its entries itself).
const ChangeEntry& newestChange();
// The newest entry's position moves by delta: a move within one file logs
// its removal before the text ahead of it shifts.
void shiftNewestChange(int32_t delta);
// The index before i in ring order.
int16_t previousLogIndex(int16_t i);
// Undo stepped back over n entries.
void stepLogBack(int n);
// A file is being closed: log entries that read from it become empty.
void forgetFileChanges(int16_t fileId);
// Each list of the log and the cut buffer that may read bytes of fileId
// (open on handle) goes to visit, which may cut and re-point its pieces but
// keeps its head; false when a visit was.
bool visitFileLists(int16_t fileId, int16_t handle, bool (*visit)(Piece* list, void* context), void* context);
// The newest entry, when it is typing in fileId, takes no more characters:
// what is typed next is a change of its own.
void endTypingRun(int16_t fileId);
// The cut buffer's pieces of the file open on handle are read through
// newHandle from now on (their places re-pointed there before).
void moveCutBuffer(int16_t handle, int16_t newHandle);

}  // namespace mvqn
