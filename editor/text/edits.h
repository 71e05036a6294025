// The surgery on piece lists that every edit is made of: taking a run of
// characters out of a text, linking copies of a list into it, the typing
// fast paths that grow and shrink the newest spill piece, and copies of text
// into the spill file. Windows and the selection are the callers' business.
#pragma once

#include <cstdint>

namespace mvqn {

struct Piece;

// Takes characters first..last (0 <= first <= last < length) out of the
// file's list and returns them as a detached list. The neighbours are joined
// when they are adjacent in their source; the piece cache is left on the
// piece before the gap (or the new first piece) and the span cache emptied.
// lineFeeds, when given, receives the line feeds taken out when they were
// known or cheap to count, else -1.
Piece* unlinkRange(int16_t fileId, int32_t first, int32_t last, int32_t* lineFeeds = nullptr);

// Links copies of list (count characters) into the file before pos
// (0 <= pos <= length). A list that ends at the spill file's end costs one
// unused spill byte, so that typing after it never grows the copy in place.
// The piece cache is left on the piece after the insertion. lineFeeds is
// the number of line feeds in the list when known (-1: counted here when the
// list is short), so that no long text is counted again.
void linkCopies(int16_t fileId, const Piece* list, int32_t pos, int32_t count, int32_t lineFeeds = -1);

// Typing: c appended to the spill file and inserted at pos. The spill piece
// before pos grows when it ends at the spill file's end, and the newest log
// entry grows when it is this run of typing; otherwise one new piece and
// one new entry.
void typeInto(int16_t fileId, int32_t pos, uint8_t c);
// Rubout: takes back the character before pos when it is the last one typed
// (the newest entry is the typing run ending at pos and the piece before pos
// is the newest spill piece); the spill file shrinks by it. 1 done, 0 not
// applicable (nothing changed).
int takeBack(int16_t fileId, int32_t pos);

// A new spill piece holding a copy of characters first..first+count-1;
// lineFeeds, when given, receives the line feeds among them.
Piece* spillCopy(int16_t fileId, int32_t first, int32_t count, int32_t* lineFeeds = nullptr);
// A new spill piece holding the text of a list that belongs to no file,
// its source-0 pieces read from fileId's own bytes.
Piece* spillCopyOfList(const Piece* list, int32_t count, int16_t fileId);
// True when no piece of the list reads from a file of its own.
bool onlySpill(const Piece* list);

// Positions are 32-bit: whether fileId's text (none when -1) may grow by
// `added` characters and the spill file by `spilled` bytes. When not, the
// failure is reported (textFull or spillFull) and the edit must not start.
bool roomToGrow(int16_t fileId, int64_t added, int64_t spilled);

}  // namespace mvqn
