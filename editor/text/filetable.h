// The open-file table. A fileId (0..21) names an open text everywhere in the
// editor; -1 is no file. Entry 22 is a scratch entry that openFile never
// hands out, filled for a moment to read a piece list of no file.
#pragma once

#include <cstdint>

namespace mvqn {

struct Piece;

constexpr int kFileCount = 22;
constexpr int kScratchFile = 22;
constexpr int kNameSize = 80;           // names hold at most 79 characters and a NUL

// Invariants: spanStart..spanEnd lies inside one piece and one block
// of that piece's source, so its characters are consecutive from spanAddr.
// pieceStart..pieceEnd is exactly the range cachedPiece covers. Whatever
// changes the piece list or length sets spanEnd to -1 and refills the piece
// cache with a piece whose range it knows.
struct FileDesc {
    char name[kNameSize];   // canonical name as opened; empty for an unnamed text
    int16_t handle;         // read-only DOS handle; the spill's for unnamed texts; -1 free
    int32_t origSize;       // size when opened
    int32_t length;         // characters in the current text
    Piece* firstPiece;      // never empty while in use
    int32_t pieceStart;     // piece cache: where cachedPiece begins
    int32_t pieceEnd;       // piece cache: last position it covers (inclusive)
    int32_t spanStart;      // span cache: first position of the span
    int32_t spanEnd;        // span cache: last position (inclusive); -1 none
    Piece* cachedPiece;
    uint8_t* spanAddr;      // address of the character at spanStart
    uint8_t useCount;       // opens sharing this entry
    uint8_t readOnly;       // shown in the banner only
};

// Read and written only inside editor/text; the rest of the editor goes
// through the functions below.
extern FileDesc fileTable[kFileCount + 1];

// Empties the table and the cache, takes the block buffers (20 fewer at a
// time than the settings ask while memory is short; below 25 the failure is
// reported and the program ends with status 1) and resets the piece
// allocator. Returns the number of buffers taken, which the settings then hold.
int16_t initFileio();

// Position pos of the text: 0 and the span around it, 1 on failure. With
// backward 0 first = &pos and last = the span's last character; otherwise
// first = the span's first character and last = &pos. Valid until the next
// cache operation or edit.
int getSpan(int16_t fileId, int32_t pos, uint8_t*& first, uint8_t*& last, int backward);
uint8_t getChar(int16_t fileId, int32_t pos);   // 0 when there is no character

// The fileId of an entry for the file (shared when already open), or -1.
// A null name: an unnamed text on the spill file. Files of 2 GiB or
// more are refused with a message.
int16_t openFile(const char* name);
int32_t fileLength(int16_t fileId);
// Changes whenever the entry is given to another open (or the table is
// emptied): what is kept about a text belongs to one serial.
uint32_t openSerial(int16_t fileId);     // 0 when not open

bool isFileOpen(int16_t fileId);        // an entry 0..21 in use
int fileUseCount(int16_t fileId);       // windows on the entry; 0 when not open
// The canonical name the file was opened under ("" for an unnamed text), or
// null when not open.
const char* fileName(int16_t fileId);
bool isFileReadOnly(int16_t fileId);
// The text is from now on known by name (in canonical form when that fits);
// it is still read from the file it was opened from. 0, or -1 when not open.
int setFileName(int16_t fileId, const char* name);

// The piece holding pos and, in beginPiece, where it begins. A position at
// or beyond the end yields the last piece. Does not touch the piece cache.
Piece* findPiece(int32_t pos, FileDesc& file, int32_t& beginPiece);
// The piece cache holds p, which begins at start.
void cachePieceAt(FileDesc& file, Piece* p, int32_t start);
// 0 while the text is a single source-0 piece as long as the file as opened.
int isModified(int16_t fileId);

// Whether the file a named text is read from was changed on disk (by
// another program: its size or modification time moved) since it was
// opened. Looked at now; the first time it is found the change is reported
// (changedOnDisk) and blocks read since the last look are dropped. From then
// on its bytes that are not cached read as failed: they are no longer the
// text. It is looked at also before the first read of a block not cached
// and every 64th after.
bool fileChangedOnDisk(int16_t fileId);

// Where the host can say before another program changes a named text's file
// (asked for at the open), the texts whose file is about to change are made
// independent of it: every byte the text, the change log and the cut buffer
// still read from the file is copied to the spill file and the pieces point
// there; then the file is let go (the other program waits until then) and
// the change is reported (changedOnDisk) once. The text counts as modified
// from then on: the file no longer holds it. Asked at each wait for input
// and before each look of fileChangedOnDisk; cheap when nothing is coming.
void keepTextsOfChangingFiles();
// Copies the bytes of handle that the source-0 pieces of list name to the
// end of the spill file (through the cache) and points the pieces there. A
// piece whose bytes cannot all be read, or find no room, stays as it is:
// false then.
bool keepPieces(Piece* list, int16_t handle);
// The other owners of piece lists (the change log, the cut buffer) keep the
// bytes they read from the file of fileId, open on handle, through this;
// false when some stayed.
using KeepOthersHook = bool (*)(int16_t fileId, int16_t handle);
void setKeepOthersHook(KeepOthersHook hook);
// A save wrote the text of fileId whole into the file open on handle, which
// now holds its name: the text becomes that file as opened (one piece over
// it, unchanged for isModified, watched anew), read through handle from now
// on, and the file it was read from is let go. Positions stay. Whatever
// else read the old file's bytes must read them elsewhere first.
void rebindFile(int16_t fileId, int16_t handle);
// Whether the host will say before the file of fileId changes.
bool fileWatched(int16_t fileId);
// Tests: whether openFile asks the host to be told (on by default).
void setFileWatching(bool on);

// Lends the scratch entry (kScratchFile) to a piece list of no file while
// it lives: getChar and getSpan on kScratchFile read the list's count
// characters, its file pieces through handle (-1: the spill file's).
class ScratchText {
public:
    ScratchText(const Piece* list, int32_t count, int16_t handle);
    ~ScratchText();
    ScratchText(const ScratchText&) = delete;
    ScratchText& operator=(const ScratchText&) = delete;
};

// Copies count characters of the text from first on to the spill file's
// end (an unreadable one as a zero); the line feeds among them.
int32_t appendTextToSpill(int16_t fileId, int32_t first, int32_t count);

// The name in the form openFile stores and compares, in a static buffer of 80
// characters (shared with the file browser's result); null when the result
// does not fit in 79 characters.
const char* canonicalName(const char* name);

}  // namespace mvqn
