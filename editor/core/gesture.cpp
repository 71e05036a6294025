/*
 * Follows the mouse from a click to the button's release and turns the direction moved into a
 * command. gestureMenu saves the rows around the click, then for each event asks gestureDirection
 * for an index into the gesture table, draws a mark on the restored cells and shows the command's
 * help. On release it puts the screen back first, and only then transfers the selection or hands
 * the command to the runner.
 */
#include "editor/core/gesture.h"

#include <cstring>

#include "editor/common/commands.h"
#include "editor/common/keytables.h"
#include "editor/common/options.h"
#include "editor/display/cells.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/window.h"
#include "editor/display/windows.h"
#include "editor/editing/cutpaste.h"
#include "editor/services/dosio.h"
#include "editor/services/mousering.h"

namespace mvqn {

namespace {

// The order is fixed: these values index the gesture tables and the three mark arrays below.
enum : int { dirNone, dirUp, dirUpRight, dirRight, dirDownRight, dirDown, dirDownLeft, dirLeft, dirUpLeft };

// The mark cell of each direction and its character.
constexpr int kMarkDy[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
constexpr int kMarkDx[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
// Entry 0 is a filler, as no mark is drawn for dirNone.
constexpr uint8_t kMarkChar[9] = {0, 0x1E, 0xBB, 0x10, 0xBC, 0x1F, 0xC8, 0x11, 0xC9};

}  // namespace

// The slope 100 * dy / dx has the same sign for opposite directions: 2 up and 4 right gives 50,
// and so does 2 down and 4 left, so up separates them. A vertical move is settled first, which
// also avoids dividing by zero. The tests run from large slopes to small, so the thresholds must
// fall from gestureSteep to gestureShallow.
int gestureDirection(const int16_t* table, int dy, int dx) {
    if (dx == 0) return dy == 0 ? dirNone : dy > 0 ? dirUp : dirDown;
    const int s = 100 * dy / dx;
    const int t1 = gestureSteep, t2 = gestureMiddle, t0 = gestureShallow;
    const bool up = dy > 0;
    if (s > t1) return up ? dirUp : dirDown;
    if (s > t2) {
        const int d = up ? dirUpRight : dirDownLeft;
        // A diagonal without a command falls back to its straight neighbour: the vertical one in
        // this steeper band, the horizontal one in the shallower band below.
        return table[d] == kCmdCancelled ? (up ? dirUp : dirDown) : d;
    }
    if (s > t0) {
        const int d = up ? dirUpRight : dirDownLeft;
        return table[d] == kCmdCancelled ? (up ? dirRight : dirLeft) : d;
    }
    if (s > -t0) return dx > 0 ? dirRight : dirLeft;
    // Negative slopes mean dy and dx differ in sign, so up now pairs with left and down with
    // right.
    if (s > -t2) {
        const int d = up ? dirUpLeft : dirDownRight;
        return table[d] == kCmdCancelled ? (up ? dirLeft : dirRight) : d;
    }
    if (s > -t1) {
        const int d = up ? dirUpLeft : dirDownRight;
        return table[d] == kCmdCancelled ? (up ? dirUp : dirDown) : d;
    }
    return up ? dirUp : dirDown;
}

void gestureMenu(int command, Window* w, int32_t, int row, int col, int eventIndex, CommandRunner run) {
    if (!w || !selWindow) return;
    const int16_t* table = gestureTables[command == kCmdGestureMenu2 ? 1 : 0];
    // The mark lies at most one row from the click, so three rows are enough, fewer at the
    // screen's top or bottom edge.
    const int firstRow = row > 0 ? row - 1 : 0;
    const int lastRow = row + 1 < screenRows ? row + 1 : screenRows - 1;
    const size_t bytes = size_t(lastRow - firstRow + 1) * kScreenCols * 2;
    uint8_t* saved = dosAllocFar(uint32_t(bytes));
    if (!saved) {
        showCatalogueMessage(kCatNoMemory, kMsgError);
        return;
    }
    std::memcpy(saved, shadowCell(firstRow, 0), bytes);
    MouseEvent e{};
    if (eventIndex >= 0 && eventIndex < kMouseRingSize) e = mouseEventRing[eventIndex];
    const uint16_t held = e.buttons;
    bool cancelled = false;
    int c = kCmdCancelled;
    for (;;) {
        const int dy = row - e.y / 8;
        const int dx = e.x / 8 - col;
        const int direction = gestureDirection(table, dy, dx);
        c = table[direction];
        if (e.buttons == 0) break;
        // Tested after the release check, so letting go is no change. Pressing a second button
        // cancels for good, even if the first state returns.
        if (e.buttons != held) cancelled = true;
        if (cancelled) c = kCmdCancelled;
        // Restoring the saved cells first wipes the mark of the previous event.
        std::memcpy(shadowCell(firstRow, 0), saved, bytes);
        if (c != kCmdCancelled) {
            const uint8_t attr = w->attrSelection;
            uint8_t* dot = shadowCell(row, col);
            dot[0] = 7;
            dot[1] = attr;
            const int mr = row + kMarkDy[direction], mc = col + kMarkDx[direction];
            if (direction != dirNone && mr >= 0 && mr < screenRows && mc >= 0 && mc < kScreenCols) {
                uint8_t* mark = shadowCell(mr, mc);
                mark[0] = kMarkChar[direction];
                mark[1] = attr;
            }
        }
        refreshRows(firstRow, lastRow);
        if (helpMode > 0) showMessage(c == kCmdCancelled ? "" : commandHelpText(c), kMsgPassing);
        // No mouse to report the release: the gesture ends where it began.
        if (!mousePresent) {
            e.buttons = 0;
            continue;
        }
        // The input status call is what lets the driver deliver events;
        // keys pressed meanwhile stay in the keyboard buffer.
        while (!mouseEventPending()) keyWaiting();
        e = mouseEventRing[takeMouseEvent()];
    }
    std::memcpy(shadowCell(firstRow, 0), saved, bytes);
    dosFreeFar(saved);
    // Done before the command runs, so that what it says stays shown.
    redrawRegion(firstRow, col > 0 ? col - 1 : 0, lastRow, col + 1 < kScreenCols ? col + 1 : kScreenCols - 1);
    if (helpMode > 0) showMessage("", kMsgPassing);
    if (!cancelled && c != kCmdCancelled) {
        // The drop place is where the gesture began, not where the button was released.
        // dragTransfer would use the release position, so these two are carried out here.
        if (c == kCmdDragCopy || c == kCmdDragMove) {
            const ScreenHit hit = screenToText(row, col);
            if (hit.zone == zoneText && hit.window && hit.window->fileId >= 0)
                transferText(selWindow, selFirst, selLast, hit.window,
                             pastePosition(hit.window->fileId, hit.pos), c == kCmdDragMove);
        } else if (c != kCmdGestureMenu1 && c != kCmdGestureMenu2) {
            // A gesture naming a gesture would wait for a click that already ended.
            if (run) run(c, 0, w);
        }
    }
}

}  // namespace mvqn
