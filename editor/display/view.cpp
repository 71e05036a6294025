/*
 * Holds the writes to a window's view fields and moves those fields along when the text under them
 * changes. The row cache is valid only for the topPos stored in its tag, so a tag of -1 drops it.
 * adjustWindows runs after the text has changed, shifts endPos and topPos by the size of the edit
 * and keeps topLine in step.
 */
#include "editor/display/view.h"

#include "editor/display/window.h"
#include "editor/text/lines.h"

namespace mvqn {

void setViewTop(Window* w, int32_t lineStart, int32_t lineNumber) {
    w->topPos = lineStart;
    w->topLine = lineNumber;
}

void moveViewTop(Window* w, int32_t lineStart) {
    // Runs before topPos changes, because the old topPos and topLine are the known pair the count
    // starts from.
    w->topLine = lineNumberAt(w->fileId, w->topPos, w->topLine, lineStart);
    w->topPos = lineStart;
}

void viewToFileTop(Window* w) {
    w->prevTopLine = w->topLine;
    w->topPos = 0;
    w->topLine = 1;
    w->hScroll = 0;
}

void rememberJumpStart(Window* w) { w->prevTopLine = w->topLine; }

void setJumpStart(Window* w, int32_t line) { w->prevTopLine = line; }

void setHScroll(Window* w, int16_t columns) { w->hScroll = columns; }

void dropRowCache(Window* w) {
    if (w) w->rowCacheTag = -1;
}

void dropRowCacheAfter(Window* w, int32_t pos) {
    if (w && w->rowCachePos > pos) w->rowCacheTag = -1;
}

void setRowCache(Window* w, int16_t row, int32_t lineStart) {
    w->rowCacheRow = row;
    w->rowCachePos = lineStart;
    w->rowCacheTag = w->topPos;
}

void adjustWindows(int16_t fileId, int32_t pos, int32_t delta, int32_t deletedLineFeeds) {
    Window* lastShowing = nullptr;
    for (Window* w = windowList; w; w = w->next)
        if (w->fileId == fileId) lastShowing = w;
    for (Window* w = windowList; w; w = w->next) {
        if (w->fileId == fileId && w->endPos > pos) {
            w->endPos += delta;
            if (w->topPos > pos) {
                int32_t top = w->topPos + delta;
                if (delta > 0) {
                    w->topLine += countLineFeedsBetween(fileId, pos, pos + delta);
                } else if (top > pos && deletedLineFeeds >= 0) {
                    w->topLine -= deletedLineFeeds;
                } else {
                    // A deletion that ends just before the top takes the line
                    // feed that made it a line start.
                    if (top <= pos) {
                        int16_t n = -1;
                        top = prevLine(fileId, pos, n);
                    }
                    w->topLine = countLineFeedsBetween(fileId, 0, top) + 1;
                }
                w->topPos = top;
                w->rowCacheTag = -1;
            }
        }
        if (w == lastShowing) break;
    }
}

}  // namespace mvqn
