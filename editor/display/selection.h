// The selection: the caret is a selection of one character. This module
// holds the selection state and the placements that windows need.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

extern Window* selWindow;    // the window that holds the selection, or null
extern int32_t selFirst;     // first selected character
extern int32_t selLast;      // last selected character, inclusive; empty while < selFirst
extern int16_t selUnit;      // 0 character, 1 word, 2 line
extern int16_t markMode;
extern int32_t markAnchor;
extern int16_t goalCol;      // -1 = none

void initSelection();

// The lone caret at pos in window: first = last = pos, last one further over
// a carriage return, line feed pair. Does not draw.
void setLoneCaret(Window* window, int32_t pos);
// True when the selection is a lone caret (one character or one CR LF pair).
bool isLoneCaret();
// Empties the selection and repaints the rows that showed it.
void clearHighlight();

}  // namespace mvqn
