// Caret motion and scrolling: placing the caret, the keyboard motions,
// mark-mode extension, horizontal visibility and scrolling a window by
// lines. The mapping between cells and positions is in cells.h, the
// selection state in selection.h.
#pragma once

#include <cstdint>

namespace mvqn {

struct ScreenCell;
struct Window;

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
// The same with the caret's cell in selWindow already worked out.
int showCaretColumn(const ScreenCell& caret);
// Scrolls selWindow so that the caret's line stands linesOverFind rows below the top.
void showSelection(Window* window);
// 14 when lineNo is -1 (nothing happens), else 0.
int gotoLine(Window* window, int lineNo, int placeCaret);

}  // namespace mvqn
