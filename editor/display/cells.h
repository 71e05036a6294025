// The mapping between screen cells and text positions in a window: which
// window and zone a cell belongs to, the position under a cell and the cell
// of a position, the selection unit around a position, laying out rows again
// and moving a window's top by lines. Below motion and mouse selection.
#pragma once

#include <cstdint>

#include "editor/display/screen.h"  // WriteMode
#include "editor/display/window.h"
#include "editor/text/filetable.h"

namespace mvqn {

// What a screen cell belongs to; the front-most window containing it wins.
enum ScreenZone : int {
    zoneNone = 0,
    zoneTopLeft = 1,
    zoneTopRight = 2,
    zoneBanner = 3,
    zoneBottomLeft = 4,
    zoneBottomRight = 5,
    zoneBottomFrame = 6,
    zoneRightFrame = 7,
    zoneLeftFrame = 8,
    zoneText = 9,
    zoneMenuLine = 10,
};

struct ScreenCell {
    int row, col;        // col may lie outside the window when scrolled away
    int32_t lineStart;   // start of the line shown on that row
};

struct ScreenHit {
    int zone;
    Window* window;      // null for zones 0 and 10
    int32_t pos;         // zone 9 only, else -1
    int row;             // the row asked for, lowered onto the last row with text
};

ScreenCell textToScreen(const Window* window, int32_t pos);
ScreenHit screenToText(int row, int col);
// Zone 9 mapping of window after forcing the cell into its text area.
int32_t clampedScreenToText(Window* window, int row, int col);
// The selUnit around pos.
void unitAround(const Window* window, int32_t pos, int32_t& first, int32_t& last);
// Lays out again the text rows of window whose lines meet first..last, and
// refreshes them when refresh is set. Uses the clip region already open.
void relayoutRows(const Window* window, int32_t first, int32_t last, bool refresh, WriteMode mode);
// Moves topPos by up to n lines (never past the start of the last line) and
// keeps topLine right; the lines actually moved.
int moveTopLines(Window* window, int n, int direction);

// ---- Helpers over a window's text, for motion -----------------------------------
// Reads a text forward span by span.
struct Reader {
    int16_t fileId;
    int32_t pos;
    int32_t length;
    uint8_t* p = nullptr;
    uint8_t* last = nullptr;

    Reader(int16_t f, int32_t at) : fileId(f), pos(at), length(fileLength(f)) {}
    // The character at pos, -1 at the end of the text.
    int peek() {
        if (pos < 0 || pos >= length) return -1;
        if (!p || p > last) {
            if (getSpan(fileId, pos, p, last, 0) != 0) {
                p = nullptr;
                return -1;
            }
        }
        return *p;
    }
    void next() {
        ++pos;
        if (p) ++p;
    }
    bool lineFeedFollows() {
        if (p && p < last) return p[1] == '\n';
        p = nullptr;  // getChar may move the span
        return pos + 1 < length && getChar(fileId, pos + 1) == '\n';
    }
};

int32_t lengthOf(const Window* w);             // 0 without a file
uint8_t charAt(const Window* w, int32_t pos);  // 0 outside the text
int32_t lineStartOf(const Window* w, int32_t pos);
// Start of the last line of the text: where the end mark or the last
// characters are shown.
int32_t lastLineStart(const Window* w);
// Back by up to want lines from the line start pos; moved: the lines passed.
int32_t linesBack(int16_t fileId, int32_t pos, int want, int& moved);
// Zone 9 mapping of a cell inside window's text rows; row is lowered onto
// the last row that has text.
int32_t textPosAt(Window* w, int& row, int col);
// From the window's first text row down towards pos, below rowLimit: the
// row and the start of the line that holds pos (or the last one reached).
void walkRowsDown(const Window* w, int32_t pos, int rowLimit, int& row, int32_t& start);
// Display columns from the line start to pos, tabs expanded, a CR of a
// CR LF pair taking none; columnLimit(w) for every column from there on.
int displayColumn(const Window* w, int32_t start, int32_t pos);
// The character under display column t (from 0) of the line at start, or
// the line's end when the line is shorter.
int32_t posAtColumn(const Window* w, int32_t start, int t);

// hScroll is 16-bit, so no display column from kMaxHScroll plus the text
// width on can ever be shown: column walks stop there, and a walk from the
// start of a line of 200 MB costs no more than one of 33 000 characters.
constexpr int kMaxHScroll = 32767;
int textWidth(const Window* w);
int columnLimit(const Window* w);  // the first display column (from 0) no scroll shows

}  // namespace mvqn
