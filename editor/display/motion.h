// Caret motion and scrolling: the mapping between screen cells and
// character positions, the selection units, the keyboard motions, mark-mode
// extension, horizontal visibility and scrolling a window by lines. The
// selection state itself lives in selection.h.
#pragma once

#include <cstdint>

#include "editor/text/lines.h"  // countLineFeedsBetween, lineNumberAt

namespace mvqn {

struct Window;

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

ScreenCell textToScreen(Window* window, int32_t pos);
ScreenHit screenToText(int row, int col);
// Zone 9 mapping of window after forcing the cell into its text area.
int32_t clampedScreenToText(Window* window, int row, int col);

// The selUnit around pos.
void unitAround(Window* window, int32_t pos, int32_t& first, int32_t& last);

// Makes the unit around pos the selection and repaints it. trackMouse is the
// ring index of the click, or -1 for a placement without mouse tracking.
// Returns the drag tracking's result, or -1 without tracking.
int setCaretAt(Window* window, int32_t pos, int row, int col, int trackMouse);
// Mark mode: the selection spans markAnchor and the unit at pos.
void extendTo(Window* window, int32_t pos);
// Scrolls horizontally so that screen column col shows; col follows the
// scroll. 1 when hScroll changed.
int makeColumnVisible(Window* window, int& col);
// The keyboard motions 8, 9, 14, 15, 34 to 37, 74, 75, 105 to 108.
void motionCommand(int command);
bool isMotionCommand(int command);
// direction 0 back towards the start of the file, 1 forward. 2 when n <= 0.
int scrollLines(Window* window, int n, int direction);
// Makes the caret's column visible in selWindow; 1 when hScroll changed.
int showCaretColumn();
// Scrolls selWindow so that the caret's line stands linesOverFind rows below the top.
void showSelection(Window* window);
// 14 when lineNo is -1 (nothing happens), else 0.
int gotoLine(Window* window, int lineNo, int placeCaret);

// Lays out again the text rows of window whose lines meet first..last, and
// refreshes them when refresh is set. Uses the clip region already open.
void relayoutRows(Window* window, int32_t first, int32_t last, bool refresh);
// Moves topPos by up to n lines (never past the start of the last line) and
// keeps topLine right; the lines actually moved.
int moveTopLines(Window* window, int n, int direction);

}  // namespace mvqn
