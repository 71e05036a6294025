#include "editor/display/mousesel.h"

#include "editor/common/options.h"
#include "editor/display/cells.h"
#include "editor/display/layout.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/windows.h"
#include "editor/services/dosio.h"
#include "editor/services/mousering.h"
#include "editor/text/filetable.h"
#include "pc/mouse.h"

namespace mvqn {

namespace {

// The clip pass of a drag: the window's cells, the windows in front masked
// out. Its writes are writeAgain, so that rows can be painted again and again.
void openTrackingClip(const Window* w) {
    openRegion(w->top, w->left, w->bottom, w->right, regionClip, w->attrText);
    maskFrontWindows(w);
}

int32_t minOf(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t maxOf(int32_t a, int32_t b) { return a > b ? a : b; }

// Lays out again the rows whose highlight changes from (of, ol) to the
// current selection.
void repaintChange(const Window* w, int32_t of, int32_t ol) {
    if (ol < of) {
        relayoutRows(w, selFirst, selLast, true, writeAgain);
        return;
    }
    if (of != selFirst) relayoutRows(w, minOf(of, selFirst), maxOf(of, selFirst), true, writeAgain);
    if (ol != selLast) relayoutRows(w, minOf(ol, selLast), maxOf(ol, selLast), true, writeAgain);
}

// Scrolls one step while the pointer is above (direction 0) or below the
// window; true when the text moved.
bool scrollStep(Window* w, int direction) {
    const int n = scrollRate > 0 ? scrollRate : 1;
    if (moveTopLines(w, n, direction) == 0) return false;
    // The frame is drawn with first-writer-wins cells, or it would cover
    // the banner.
    drawWindow(w);
    if (lastMessageKind == kMsgStanding) showMessage("", kMsgPassing);
    openTrackingClip(w);
    return true;
}

}  // namespace

int trackDrag(Window* w, int row, int col, int eventIndex, int startNow) {
    if (!w || w->fileId < 0) return 0;
    uint16_t held = 0, x = 0, y = 0;
    if (mousePresent) pc::mouse::getStatus(held, x, y);
    // No button down and no event to come (the command came from a key, or
    // after the release that ended a gesture, while the driver's status
    // still shows that click's press once): there is no drag to follow.
    const bool released = held == 0 || mouseEventAt(mouseRingTail).buttons == 0;
    const bool noDrag = released && !mouseEventPending();
    if (eventIndex >= 0 && eventIndex < kMouseRingSize) held |= mouseEventAt(eventIndex).buttons;
    const int32_t first0 = selFirst, last0 = selLast;
    openTrackingClip(w);

    int lastRow = -1, lastCol = -1;
    auto finish = [&](int result) {
        applyLineFeedRule();
        return result;
    };
    auto extendAt = [&](int r, int c, bool whole) {
        if (c < w->left + 1) c = w->left + 1;
        if (c > w->right - 1) c = w->right - 1;
        if (!whole && r == lastRow && c == lastCol) return;
        lastRow = r;
        lastCol = c;
        int32_t u1, u2;
        unitAround(w, clampedScreenToText(w, r, c), u1, u2);
        const int32_t of = selFirst, ol = selLast;
        setSelectionRange(minOf(u1, first0), maxOf(u2, last0));
        if (whole) {
            relayoutRows(w, selFirst, selLast, false, writeAgain);
            refreshRows(0, screenRows - 1);
        } else {
            repaintChange(w, of, ol);
        }
    };

    if (startNow) extendAt(row, col, true);
    if (noDrag) return finish(0);
    for (;;) {
        if (!mouseEventPending()) {
            if (keyWaiting()) return finish(0);
            continue;
        }
        const MouseEvent e = mouseEventAt(takeMouseEvent());
        if (e.mask == pc::mouse::kMoved && mouseEventPending()) continue;
        const int r = e.y / 8, c = e.x / 8;
        const bool inRows = r > w->top && r < w->bottom;
        if (e.buttons == 0) {
            // The movement just before a release is skipped when both wait
            // in the ring: the release's own position still counts.
            if (inRows) extendAt(r, c, false);
            layoutText(w, writeAgain);
            return finish(0);
        }
        const bool newButton = (e.buttons & ~held) != 0;
        if (inRows) {
            extendAt(r, c, false);
            if (newButton) return finish(1);
            continue;
        }
        if (newButton) return finish(1);
        const int direction = r <= w->top ? 0 : 1;
        // Until the pointer moves again or a key is pressed.
        for (;;) {
            // At the edge of the text nothing scrolls, but the selection
            // still reaches the first or last character shown.
            scrollStep(w, direction);
            const int32_t of = selFirst, ol = selLast;
            if (direction == 0) {
                const int32_t p = clampedScreenToText(w, w->top + 1, w->left + 1);
                if (p < selFirst) setSelectionRange(p, selLast);
            } else {
                const int32_t p = clampedScreenToText(w, w->bottom - 1, w->right - 1);
                if (p > selLast) setSelectionRange(selFirst, p);
            }
            if (of != selFirst || ol != selLast) repaintChange(w, of, ol);
            lastRow = lastCol = -1;
            if (mouseEventPending()) break;
            if (keyWaiting()) return finish(0);
        }
    }
}

int extendWithMouse(Window* w, int32_t pos, int row, int col, int eventIndex) {
    if (!w || w != selWindow || w->fileId < 0) return 0;
    openTrackingClip(w);
    const int32_t of = selFirst, ol = selLast;
    if (ol >= of && of <= w->endPos && ol >= w->topPos) {
        setSelectionRange(of, of - 1);
        relayoutRows(w, of, ol, true, writeAgain);
        setSelectionRange(of, ol);
    }
    if (pos >= selFirst) {
        int32_t a, b;
        unitAround(w, selFirst, a, b);
        setSelectionRange(selFirst, b);
    }
    const int result = trackDrag(w, row, col, eventIndex, 1);
    applyLineFeedRule();
    return result;
}

}  // namespace mvqn
