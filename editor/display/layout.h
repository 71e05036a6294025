// Window contents: the text rows, the banner, the elevators and the frame,
// and how one line of text becomes screen cells.
#pragma once

#include <cstdint>

#include "editor/display/screen.h"  // WriteMode

namespace mvqn {

struct Window;

// Character classes for the layout.
enum CharClass : uint8_t { classOrdinary = 0, classLineFeed = 1, classNul = 2, classTab = 3, classReturn = 4 };
extern uint8_t charClass[256];
// Widest line met since the latest text-area layout began (horizontal elevator).
extern int16_t longestLine;

void initLayout();

void drawWindowBody(Window* window);
// The text rows from the window's top; mode is what each write leaves in
// the cell's mask (screen.h).
void layoutText(Window* window, WriteMode mode);
// Lays out the line at lineStart on row, screen columns firstCol..lastCol.
// Returns the next line's start, or -1 when the text ended on this row.
int32_t layoutLine(const Window* window, int32_t lineStart, int row, int firstCol, int lastCol,
                   WriteMode mode);
void drawBanner(Window* window);
// Empties the selection and repaints the rows that showed it.
void clearHighlight();

}  // namespace mvqn
