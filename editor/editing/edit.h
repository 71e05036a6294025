// The edits as the user sees them: deleting the selection and inserting a
// piece list at a position, with the window bookkeeping and the repaint that
// every edit performs. Built on the piece surgery of editor/text/edits.h.
#pragma once

#include <cstdint>

#include "editor/display/screen.h"  // WriteMode

namespace mvqn {

struct Piece;
struct ScreenCell;
struct Window;

void initEditing();

// What deleteRange does with the text it takes out.
enum class DeleteMode {
    log = 0,        // the removal is logged
    logAndCut = 1,  // logged, and a copy goes into the cut buffer
    discard = 2,    // neither: the removed pieces are freed
};

// Deletes selFirst..selLast (clamped to the text) from the file. redraw 1
// refreshes the windows (with singleRow false never just the caret's row,
// as undo wants), else only adjusts them. 1 when the text held a line feed
// or was 20 characters or more, else 0.
int deleteRange(int16_t fileId, int redraw, DeleteMode mode, bool singleRow = true);
// Inserts copies of list (count characters, lineFeeds line feeds when
// known, else -1) into window's file before pos; the caret goes after them
// and window becomes selWindow. Not logged. Without redraw the windows are
// adjusted all the same, only not drawn.
void insertPieces(const Piece* list, Window* window, int32_t pos, int32_t count, int redraw,
                  int32_t lineFeeds = -1);
// adjustWindows (display/view.h) and the repaint of the windows that show
// the file; with oneLine just the caret's row when only one window shows the
// file. deletedLineFeeds as for adjustWindows.
void refreshAfterEdit(int16_t fileId, int32_t pos, int32_t delta, int oneLine, int32_t deletedLineFeeds = -1);

// The windows on fileId but except drawn again (from the front to stopAfter,
// or all with null), each behind the windows in front of it, and refreshed.
void repaintWindowsOn(int16_t fileId, const Window* except, const Window* stopAfter);

// Repaints window's banner when the file's change mark no longer matches
// wasModified (a one-row repaint leaves the banner alone otherwise).
void refreshChangeMark(Window* window, int wasModified);
// The caret's row of selWindow laid out again and refreshed, through the
// mask of the windows in front.
void repaintCaretRow(WriteMode mode);
// The same with the caret's cell worked out already (hScroll unchanged since).
void repaintCaretRow(WriteMode mode, const ScreenCell& caret);
// Statistics for the benchmark: rows laid out by single-row repaints.
extern int32_t singleRowRepaints;

}  // namespace mvqn
