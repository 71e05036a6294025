// Window records and the window list. A window is a framed rectangle of the
// screen (frame included) that looks into one open file; windows overlap
// freely and form one list from front (windowList) to back. Only the data:
// everything that draws or orders windows is in windows.h.
#pragma once

#include <cstdint>

namespace mvqn {

// Invariants: a slot is in use exactly while lineEnds != 0; in-use slots are
// linked once in the list (head.prev and last.next null); top <= bottom and
// left <= right with at least one text row and column between the frames;
// topPos is always a line start.
struct Window {
    Window* next;          // behind this one, or null
    Window* prev;          // in front of this one, or null
    int16_t top;           // banner row (top frame line)
    int16_t bottom;        // bottom frame line
    int16_t left;          // left frame column (vertical elevator)
    int16_t right;         // right frame column
    int32_t topPos;        // first character on the first text row
    int32_t endPos;        // just after the last line laid out, or the length
    // Line numbers are 32-bit: a text of more than 32767 lines is common.
    int32_t topLine;       // line number (from 1) of the first text row
    int32_t endLine;       // topLine + text rows filled by the latest layout
    int32_t prevTopLine;   // topLine before the latest jump
    int16_t rowCacheRow;   // text row of the cached row start
    int32_t rowCachePos;   // line start on that row
    int32_t rowCacheTag;   // topPos the cache belongs to; -1 = invalid
    int16_t hScroll;       // display columns scrolled off to the left
    uint8_t attrText, attrSelection, attrBanner, attrBorder, attrElevator;
    uint8_t textSet, borderSet;  // colour sets taken at creation (1..11)
    uint16_t lineEnds;     // 0 free, 1 DOS line ends, 3 UNIX line ends
    int16_t fileId;        // open-file table index, -1 = none
    uint16_t nameOffset;   // base name inside the file's path name
    int32_t savedCaret;    // caret to restore when the selection comes back
    // Bottom-frame cells of the horizontal elevator the latest banner drew,
    // for repairs of that row; hElevatorLast 0 = none (cell 0 is a corner).
    int16_t hElevatorFirst, hElevatorLast;
};

constexpr int kMaxWindows = 11;
constexpr uint16_t kUnixLineEnds = 2;  // lineEnds bit: LF alone ends a line

extern Window windowTable[kMaxWindows];
// Read through these; only the two functions below change them.
extern Window* const& windowList;     // front-most window, or null
extern Window* const& currentWindow;  // keyboard focus, normally the head

void setWindowList(Window* head);
void setCurrentWindow(Window* window);

}  // namespace mvqn
