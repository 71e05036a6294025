/*
 * Manages a fixed table of windows linked in one list from front to back, and redraws what a
 * change in that list uncovers. Creation takes a free slot, opens the file, links the window and
 * sets lineEnds, which marks the slot as used; closing releases the file first and then undoes the
 * rest. Drawing opens a screen region and goes through the list from the front, so list order
 * decides which window is seen. The keyboard window and the selection window can differ; saveCaret
 * before a switch and followCaret after it bring them together again.
 */
#include "editor/display/windows.h"

#include <cstring>
#include <utility>

#include "editor/common/commands.h"
#include "editor/common/keytables.h"
#include "editor/common/options.h"
#include "editor/display/layout.h"
#include "editor/display/menuline.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/view.h"
#include "editor/services/dosio.h"
#include "editor/text/closefile.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"
#include "pc/dos.h"

namespace mvqn {

namespace {
// Zeroing frees the slot, since lineEnds becomes 0. fileId and the cache tag need -1 instead,
// because 0 is a possible file index and a real top position.
void clearSlot(Window& w) {
    std::memset(&w, 0, sizeof w);
    w.fileId = -1;
    dropRowCache(&w);
}

void unlink(Window* w) {
    if (w->prev)
        w->prev->next = w->next;
    else if (windowList == w)
        setWindowList(w->next);
    if (w->next) w->next->prev = w->prev;
    w->next = w->prev = nullptr;
}

void linkAtHead(Window* w) {
    w->prev = nullptr;
    w->next = windowList;
    if (windowList) windowList->prev = w;
    setWindowList(w);
}

void linkAtBack(Window* w) {
    if (!windowList) {
        linkAtHead(w);
        return;
    }
    Window* last = windowList;
    while (last->next) last = last->next;
    last->next = w;
    w->prev = last;
    w->next = nullptr;
}

int lastRow() { return screenRows - 1; }

uint16_t baseNameOffset(const char* name) {
    // C:\DIR\A.TXT gives 7, the index just after the last backslash; a bare name gives 0.
    uint16_t offset = 0;
    for (uint16_t i = 0; name[i]; ++i)
        if (name[i] == '\\' || name[i] == ':') offset = uint16_t(i + 1);
    return offset;
}

// The caret at pos, one further over a carriage return, line feed pair.
void caretAt(Window* w, int32_t pos) { setLoneCaret(w, pos); }

// The position under display column hScroll of the line at lineStart: where
// a click on the first text column lands.
int32_t firstColumnPos(const Window* w, int32_t lineStart) {
    const int32_t length = fileLength(w->fileId);
    int col = 0;
    int32_t pos = lineStart;
    while (pos < length) {
        const uint8_t c = getChar(w->fileId, pos);
        if (c == '\n') break;
        // The caret covers a carriage return, line feed pair from its CR.
        if (c == '\r' && pos + 1 < length && getChar(w->fileId, pos + 1) == '\n') break;
        // With hScroll 3 and the line abcdef the fourth character would end at column 4, so pos
        // stops at lineStart + 3. A tab that reaches past hScroll is where pos stays.
        const int next = c == '\t' ? tabStopAfter(col) : col + 1;
        if (next > w->hScroll) break;
        col = next;
        ++pos;
    }
    return pos;
}

void drawMenuLineRow() {
    if (menuLineCount == 0) return;
    if (menuLineMenu == 0)
        chooseMenuLineMenu();
    else
        drawMenuLine(menuLineMenu);
}

}  // namespace

void initWindows() {
    for (auto& w : windowTable) clearSlot(w);
    setWindowList(nullptr);
    setCurrentWindow(nullptr);
    initSelection();
}

int windowCount() {
    int n = 0;
    for (Window* w = windowList; w; w = w->next) ++n;
    return n;
}

// A positive menuLineCount puts the menu line on row 0, a negative one on the last row. With 25
// rows and -1, windows get rows 0 to 23.
int windowAreaTop() { return menuLineCount > 0 ? 1 : 0; }
int windowAreaBottom() { return lastRow() - (menuLineCount < 0 ? 1 : 0); }

Window* createWindow(const char* fileName, int top, int left, int bottom, int right, WindowPlace place,
                     WindowDraw drawMode) {
    Window* w = nullptr;
    for (auto& slot : windowTable)
        if (slot.lineEnds == 0) {
            w = &slot;
            break;
        }
    if (!w) return nullptr;
    if (top > bottom) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
    // Keep the rectangle on the screen: drawing trusts its coordinates.
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (bottom > lastRow()) bottom = lastRow();
    if (right > kScreenCols - 1) right = kScreenCols - 1;
    // Two frame lines need at least one row between them: top 5 and bottom 7 leave row 6. Testing
    // this before openFile means a rejected rectangle leaves no file open.
    if (bottom - top < 2 || right - left < 2) return nullptr;
    const int16_t fileId = openFile(fileName);
    if (fileId < 0) return nullptr;

    clearSlot(*w);
    w->fileId = fileId;
    w->nameOffset = baseNameOffset(mvqn::fileName(fileId));
    if (place == placeAtBack)
        linkAtBack(w);
    else
        linkAtHead(w);
    w->top = int16_t(top);
    w->bottom = int16_t(bottom);
    w->left = int16_t(left);
    w->right = int16_t(right);
    setViewTop(w, 0, 1);
    setJumpStart(w, 1);
    setHScroll(w, 0);
    w->savedCaret = 0;
    dropRowCache(w);
    w->lineEnds = uint16_t(lineEndsFor(fileId));
    takeNextColourSets(w);
    if (!selWindow) {
        clearHighlight();
        caretAt(w, 0);
    }
    if (drawMode != drawLater) {
        drawWindow(w);
        setCurrentWindow(w);
        redrawFrames(0);
        refreshRows(0, lastRow());
    }
    return w;
}

int closeWindow(Window* w, CloseMode closeMode, int redraw) {
    if (!w || w->lineEnds == 0) return -1;
    // A refused close returns here with the window still linked and its slot untouched.
    if (w->fileId >= 0 && closeFile(w->fileId, closeMode) == -1) return -1;
    // Copied now because clearSlot zeroes the rectangle that the redraw needs.
    const int top = w->top, left = w->left, bottom = w->bottom, right = w->right;
    unlink(w);
    clearSlot(*w);
    if (redraw) {
        redrawRegion(top, left, bottom, right);
        refreshRows(top, bottom);
    }
    if (w == selWindow) {
        if (windowList) {
            // The front window inherits the caret, at the place last saved for it.
            caretAt(windowList, windowList->savedCaret);
            if (redraw) drawWindow(selWindow);
        } else {
            setSelection(nullptr, 0, -1);
        }
    }
    if (w == currentWindow) {
        setCurrentWindow(windowList);
        redrawFrames(0);
        if (redraw) refreshRows(windowAreaTop(), lastRow());
    }
    return 0;
}

void bringToFront(Window* w) {
    unlink(w);
    linkAtHead(w);
    setCurrentWindow(w);
}

void switchWindow(Window* w, SwitchHow how) {
    if (!w) return;
    saveCaret();
    // A front window is sent to the back instead, so the switchFrontOrBack case below runs only
    // for windows further behind.
    if (how == switchFrontOrBack && w == windowList) how = switchToBack;
    switch (how) {
    case switchToFront:
        if (w == windowList) {
            setCurrentWindow(w);
            redrawFrames(0);
        } else {
            bringToFront(w);
        }
        break;
    case switchFrontOrBack:
        bringToFront(w);
        break;
    case switchToBack: {
        const bool wasCurrent = w == currentWindow;
        // For the only window the list is briefly empty; linkAtBack then makes it the head again.
        unlink(w);
        linkAtBack(w);
        if (wasCurrent) setCurrentWindow(windowList);
        break;
    }
    case switchSecondToFront:
        if (windowList && windowList->next) bringToFront(windowList->next);
        break;
    }

    openRegion(0, 0, lastRow(), kScreenCols - 1, regionClip, 0x07);
    drawMenuLineRow();
    bool covered[kMaxScreenRows] = {};
    for (Window* v = windowList; v; v = v->next) {
        // A window is skipped when each of its rows lies behind full-width windows nearer the
        // front. Narrower windows mark no rows, so two side by side that cover everything still
        // let the ones behind be drawn.
        bool hidden = true;
        for (int r = v->top; r <= v->bottom; ++r)
            if (!covered[r]) hidden = false;
        if (!hidden) {
            drawWindowBody(v);
            refreshRows(v->top, v->bottom);
        }
        if (v->left == 0 && v->right == kScreenCols - 1)
            for (int r = v->top; r <= v->bottom; ++r) covered[r] = true;
    }
    followCaret();
    refreshRows(0, lastRow());
}

void drawWindow(Window* w) {
    if (!w) return;
    openRegion(w->top, w->left, w->bottom, w->right, regionClip, 0x07);
    // Masking the windows in front keeps this one from painting over them.
    maskFrontWindows(w);
    drawWindowBody(w);
    refreshRows(w->top, w->bottom);
}

void redrawRegion(int top, int left, int bottom, int right) {
    openRegion(top, left, bottom, right, regionClear, 0x07);
    if ((menuLineCount > 0 && top == 0) || (menuLineCount < 0 && bottom == lastRow()))
        drawMenuLineRow();
    for (Window* w = windowList; w; w = w->next) {
        if (w->bottom < top || w->top > bottom || w->right < left || w->left > right) continue;
        // Only a single window that covers all of w makes it hidden here; a cover made up of
        // several is not recognised, and w is then drawn.
        bool hidden = false;
        for (Window* f = windowList; f != w; f = f->next)
            if (f->top <= w->top && f->bottom >= w->bottom && f->left <= w->left &&
                f->right >= w->right) {
                hidden = true;
                break;
            }
        if (hidden) continue;
        drawWindowBody(w);
        refreshRows(w->top, w->bottom);
    }
}

void redrawWholeScreen() {
    redrawRegion(0, 0, screenRows - 1, screenCols - 1);
    refreshRows(0, screenRows - 1);
}

void redrawFrames(int bottomOnly) {
    if (bottomOnly) {
        redrawBottomFrames(lastRow(), 0x07);
        return;
    }
    if (!windowList) {
        // Clearing the screen must not lose the menu line.
        openRegion(0, 0, lastRow(), kScreenCols - 1, regionClear, 0x07);
        drawMenuLineRow();
        return;
    }
    openRegion(0, 0, lastRow(), kScreenCols - 1, regionClip, 0x07);
    for (Window* w = windowList; w; w = w->next) {
        drawBanner(w);
        drawBox(w == currentWindow ? frameCurrent : frameOther, w->top, w->left, w->bottom,
                w->right, w->attrBorder, false);
        // The inside is closed after each frame, so a frame further back cannot draw over this
        // window's text.
        closeRegion(w->top + 1, w->left + 1, w->bottom - 1, w->right - 1);
    }
}

void showFileInWindow(Window* w, int16_t fileId) {
    w->fileId = fileId;
    w->nameOffset = baseNameOffset(fileName(fileId));
    setViewTop(w, 0, 1);
    dropRowCache(w);
    setHScroll(w, 0);
    w->lineEnds = uint16_t(lineEndsFor(fileId));
    if (w == selWindow) {
        // The mark's anchor was a position in the text just released.
        endMarkMode();
        caretAt(w, 0);
    }
    drawWindow(w);
}

void saveCaret() {
    // When the selection lies in another window, selFirst belongs to that window's text and must
    // not be stored here.
    if (currentWindow && currentWindow == selWindow) currentWindow->savedCaret = selFirst;
}

void followCaret() {
    Window* w = currentWindow;
    // Only a lone caret moves; a real selection stays in its window.
    if (!w || w == selWindow || !isLoneCaret() || w->fileId < 0) return;
    int32_t pos = w->savedCaret;
    if (pos < w->topPos || pos > w->endPos) {
        // When the saved place is out of view, the caret goes to the middle line: top 0 and bottom
        // 24 give n = 11 lines below topPos.
        int16_t n = int16_t((w->bottom - w->top - 2) / 2);
        const int32_t lineStart = nextLine(w->fileId, w->topPos, n);
        pos = firstColumnPos(w, lineStart);
    }
    clearHighlight();
    caretAt(w, pos);
    w->savedCaret = selFirst;
    drawWindow(w);
}

}  // namespace mvqn
