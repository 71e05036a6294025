// The one writer of a window's view: where its text starts (topPos, always a
// line start, and topLine, that line's number), the top line before the
// latest jump, the horizontal scroll and the row cache. Everywhere else reads
// these fields and changes them only through the functions here.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

// The top at lineStart, a line start, which is line lineNumber.
void setViewTop(Window* window, int32_t lineStart, int32_t lineNumber);
// The top at lineStart, a line start; its number counted from the old top.
void moveViewTop(Window* window, int32_t lineStart);
// The window to the top of its file, column 0, as a jump (the previous top
// is kept for "back to the previous place").
void viewToFileTop(Window* window);

// The top line "back to the previous place" returns to: the current one, or
// the line given.
void rememberJumpStart(Window* window);
void setJumpStart(Window* window, int32_t line);

void setHScroll(Window* window, int16_t columns);

// The cached row start dropped: always, or only when it lies after pos (an
// edit at pos moved it). A null window is left alone.
void dropRowCache(Window* window);
void dropRowCacheAfter(Window* window, int32_t pos);
// The cache holds lineStart as the start of text row row (counted from the
// first text row) for the window's present top.
void setRowCache(Window* window, int16_t row, int32_t lineStart);

// Keeps the windows on fileId right after delta characters were inserted
// (positive) or deleted (negative) at pos. deletedLineFeeds: the line feeds
// a deletion removed, for the windows whose top lay after it; -1 unknown
// (their line numbers are then counted afresh).
void adjustWindows(int16_t fileId, int32_t pos, int32_t delta, int32_t deletedLineFeeds = -1);

}  // namespace mvqn
