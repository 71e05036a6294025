// The selection: the caret is a selection of one character. This module
// owns the selection state: everyone reads it through the names below, and
// only the functions below change it.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

extern Window* const& selWindow;  // the window that holds the selection, or null
extern const int32_t& selFirst;   // first selected character
extern const int32_t& selLast;    // last selected character, inclusive; empty while < selFirst
extern const int16_t& selUnit;    // 0 character, 1 word, 2 line
extern const int16_t& markMode;   // 1 while mark mode extends the selection from markAnchor
extern const int32_t& markAnchor;
extern const int16_t& goalCol;    // column kept by vertical motions; -1 none

void initSelection();

// The selection becomes first..last of window (null: no selection window).
void setSelection(Window* window, int32_t first, int32_t last);
// first..last in the selection's window.
void setSelectionRange(int32_t first, int32_t last);
void setSelUnit(int16_t unit);
// Mark mode on from anchor, the unit back to characters; or off.
void startMarkMode(int32_t anchor);
void endMarkMode();
void setGoalCol(int16_t col);
// A selection never begins on the line feed of a carriage return, line feed pair.
void applyLineFeedRule();
// A carriage return followed by a line feed at pos of the file.
bool crLfAt(int16_t fileId, int32_t pos);

// The lone caret at pos in window: first = last = pos, last one further over
// a carriage return, line feed pair. Does not draw.
void setLoneCaret(Window* window, int32_t pos);
// True when the selection is a lone caret (one character or one CR LF pair).
bool isLoneCaret();
// Emptying the selection with its repaint (clearHighlight) is in layout.h.

}  // namespace mvqn
