/*
 * Keeps the text screen as an image in memory and copies finished rows of it to the display. A
 * drawing pass opens a rectangle of the mask with openRegion, closes the parts that windows in
 * front cover, writes through putCell, and shows the result with refreshRows. The mask and the
 * shadow are shared by all passes, so each pass depends on the mask the one before it left. The
 * rest is the colour model: part attributes feed a table of sets, and each window holds a copy of
 * the sets it was given. initScreen comes first, since the part attributes are zero until it runs.
 */
#include "editor/display/screen.h"

#include <cstring>

#include "editor/common/options.h"
#include "editor/display/window.h"
#include "editor/services/dosio.h"
#include "editor/services/mousering.h"
#include "editor/services/textpage.h"
#include "pc/bios.h"

namespace mvqn {

int16_t screenCols = kScreenCols;
int16_t screenRows = 25;
uint16_t screenSeg = pc::bios::kColourPageSegment;
int16_t mousePresent = 0;

uint8_t screenShadow[kMaxScreenRows * kScreenCols * 2];
uint8_t cellMask[kMaxScreenRows * kScreenCols];
int32_t cellsRefreshed = 0;

// Only the upper bound is enforced: it keeps row indexes inside the shadow and the mask, which are
// sized for kMaxScreenRows.
void setScreenRows(int rows) { screenRows = int16_t(rows > kMaxScreenRows ? kMaxScreenRows : rows); }
void setScreenSegment(uint16_t segment) { screenSeg = segment; }
void setMousePresent(int16_t present) { mousePresent = present; }

namespace {
// In DisplayPart order, as is displayPartName; a new part needs its entry at the same place in
// both.
constexpr uint8_t kDefaultAttr[displayPartCount] = {0x07, 0x70, 0x70, 0x07, 0x0F,
                                                    0x07, 0x0F, 0xF0, 0x07};
}

uint8_t displayAttr[displayPartCount];
const char* const displayPartName[displayPartCount] = {
    "Text", "Selection", "Banner", "Border", "Elevator",
    "Info Msgs", "User Input", "Error Msgs", "Top Line"};

ColourSet colourSets[kColourSets];
int16_t textSetCount = 1, borderSetCount = 1;
int16_t nextTextSet = 1, nextBorderSet = 1;

// Changes the part alone. Set 0 follows at the next settleColourSets, and a window's own bytes
// change only through applyWindowColours.
void setDisplayAttr(int part, uint8_t attr) { displayAttr[part] = attr; }

// Text and border colours share one table entry but are filled separately, so this leaves the
// banner, border and elevator bytes of the entry as they were.
void setTextSet(int index, uint8_t text, uint8_t selection) {
    colourSets[index].text = text;
    colourSets[index].selection = selection;
}

void setBorderSet(int index, uint8_t banner, uint8_t border, uint8_t elevator) {
    colourSets[index].banner = banner;
    colourSets[index].border = border;
    colourSets[index].elevator = elevator;
}

void setTextSetCount(int16_t count) { textSetCount = count; }
void setBorderSetCount(int16_t count) { borderSetCount = count; }

void settleColourSets() {
    // Set 0 has to be filled first, because the two fallbacks below copy from it.
    colourSets[0] = ColourSet{displayAttr[partText], displayAttr[partSelection], displayAttr[partBanner],
                              displayAttr[partBorder], displayAttr[partElevator]};
    // A count of 0 marks a list without sets. Set 1 then takes the base colours and the count
    // becomes 1, so that the rotation, which starts at 1, has a set to give.
    if (textSetCount == 0) {
        textSetCount = 1;
        colourSets[1].text = colourSets[0].text;
        colourSets[1].selection = colourSets[0].selection;
    }
    if (borderSetCount == 0) {
        borderSetCount = 1;
        colourSets[1].banner = colourSets[0].banner;
        colourSets[1].border = colourSets[0].border;
        colourSets[1].elevator = colourSets[0].elevator;
    }
}

const uint8_t frameCurrent[8] = {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC};
const uint8_t frameOther[8] = {0xDE, 0xDB, 0xDD, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9};

void initScreen() {
    cellsRefreshed = 0;
    screenCols = kScreenCols;
    screenRows = 25;
    screenSeg = pc::bios::kColourPageSegment;
    mousePresent = 0;
    for (int i = 0; i < kMaxScreenRows * kScreenCols; ++i) {
        screenShadow[2 * i] = ' ';
        screenShadow[2 * i + 1] = 0x07;
    }
    std::memset(cellMask, 1, sizeof cellMask);
    std::memcpy(displayAttr, kDefaultAttr, sizeof displayAttr);
    ColourSet base{kDefaultAttr[partText], kDefaultAttr[partSelection], kDefaultAttr[partBanner],
                   kDefaultAttr[partBorder], kDefaultAttr[partElevator]};
    // Every entry gets valid colours, so an index no list has filled still yields the defaults.
    for (auto& set : colourSets) set = base;
    textSetCount = borderSetCount = 1;
    nextTextSet = nextBorderSet = 1;
}

void putCell(int row, int col, uint8_t ch, uint8_t attr, WriteMode mode) {
    uint8_t& m = cellMask[row * kScreenCols + col];
    if (!m) return;
    uint8_t* cell = shadowCell(row, col);
    cell[0] = ch;
    cell[1] = attr;
    // The write itself decides whether the cell stays open: writeOnce stores 0 and later writes in
    // the pass are dropped, writeAgain stores 1.
    m = mode;
}

void markWritten(int row, int col, int count, WriteMode mode) {
    if (count > 0) std::memset(cellMask + row * kScreenCols + col, mode, size_t(count));
}

void fillCells(uint16_t cellWord, uint8_t* shadowAddress, int count) {
    if (count > 0) fillWords(cellWord, shadowAddress, size_t(count));
}

// regionAdd keeps what was open before; the other modes first close the whole screen, even when
// the rectangle turns out empty. regionClip leaves the shadow's contents and ignores attr, while
// the other two blank the rectangle, including cells that were closed.
void openRegion(int top, int left, int bottom, int right, int mode, uint8_t attr) {
    if (mode != regionAdd) std::memset(cellMask, 0, size_t(screenRows) * kScreenCols);
    if (top > bottom || left > right) return;
    const int width = right - left + 1;
    for (int r = top; r <= bottom; ++r) {
        std::memset(cellMask + r * kScreenCols + left, 1, size_t(width));
        // The character is the low byte, so attr 0x07 gives the word 0x0720, stored as 0x20, 0x07
        // in the shadow's order.
        if (mode != regionClip) fillCells(uint16_t(attr << 8 | ' '), shadowCell(r, left), width);
    }
}

void closeRegion(int top, int left, int bottom, int right) {
    if (left > right) return;
    for (int r = top; r <= bottom; ++r)
        std::memset(cellMask + r * kScreenCols + left, 0, size_t(right - left + 1));
}

// windowList runs front to back, so the walk stops at the window itself. Call it after openRegion,
// which would open the covered cells again; a null window closes the cells of every window.
void maskFrontWindows(const Window* window) {
    for (const Window* w = windowList; w && w != window; w = w->next)
        closeRegion(w->top, w->left, w->bottom, w->right);
}

void drawBox(const uint8_t* box, int top, int left, int bottom, int right, uint8_t attr,
             bool bottomOnly) {
    if (!bottomOnly) {
        // putCell defaults to writeOnce here, so the first write to a corner closes it and the
        // later one from box does not replace it.
        putCell(top, left, 0xFE, attr);
        putCell(top, right, 0xFE, attr);
        putCell(top, left, box[0], attr);
        for (int c = left + 1; c < right; ++c) putCell(top, c, box[1], attr);
        putCell(top, right, box[2], attr);
        for (int r = top + 1; r < bottom; ++r) {
            putCell(r, left, box[3], attr);
            putCell(r, right, box[4], attr);
        }
    }
    putCell(bottom, left, 0xFE, attr);
    putCell(bottom, right, 0xFE, attr);
    putCell(bottom, left, box[5], attr);
    for (int c = left + 1; c < right; ++c) putCell(bottom, c, box[6], attr);
    putCell(bottom, right, box[7], attr);
}

void redrawBottomFrames(int row, uint8_t attr) {
    openRegion(row, 0, row, kScreenCols - 1, regionClip, attr);
    for (Window* w = windowList; w; w = w->next) {
        if (w->bottom != row) continue;
        // The elevator first: the frame does not overwrite cells already drawn.
        for (int c = w->hElevatorFirst; w->hElevatorLast > 0 && c <= w->hElevatorLast; ++c)
            putCell(row, c, 0xC4, w->attrElevator);
        drawBox(w == currentWindow ? frameCurrent : frameOther, w->top, w->left, w->bottom, w->right,
                w->attrBorder, true);
        // A full-width bottom frame has closed all 80 cells of the row, so windows further back
        // could draw nothing on it.
        if (w->left == 0 && w->right == kScreenCols - 1) break;
    }
}

// runs needs room for kScreenCols entries, the case where no two neighbours match. Cells A A B at
// the start of a row give a run at column 0 of length 2, then one starting at column 2.
int rowRuns(const uint8_t* row, ScreenRun* runs) {
    int n = 0;
    int start = 0;
    for (int c = 0; c < kScreenCols; ++c) {
        const bool last = c == kScreenCols - 1;
        // Testing last first keeps the comparison from reading beyond the row's final cell.
        if (last || std::memcmp(row + 2 * c, row + 2 * (c + 1), 2) != 0) {
            runs[n++] = ScreenRun{int16_t(start), int16_t(c - start + 1), row[2 * start],
                                  row[2 * start + 1]};
            start = c + 1;
        }
    }
    return n;
}

namespace {

// BIOS output: each run of equal cells costs one service-9 call.
void refreshByBios(int first, int last) {
    // Writing moves the hardware cursor, so without a mouse its position is saved here and put
    // back at the end.
    int cursorRow = 0, cursorCol = 0;
    if (mousePresent)
        cursorOn(0, lines43);
    else
        pc::bios::getCursorPos(cursorRow, cursorCol);
    ScreenRun runs[kScreenCols];
    for (int r = first; r <= last; ++r) {
        const int n = rowRuns(shadowCell(r, 0), runs);
        for (int i = 0; i < n; ++i) {
            // Service 9 writes at the cursor and does not advance it, so each run has to be
            // positioned.
            pc::bios::setCursorPos(r, runs[i].col);
            pc::bios::writeCharAttr(runs[i].ch, runs[i].attr, runs[i].length);
        }
    }
    if (mousePresent) {
        if (screenSeg == pc::bios::kMonoPageSegment)
            pc::bios::setCursorShape(4, 9);
        else
            pc::bios::setCursorShape(2, 5);
        // The pointer position from the driver's latest event: asking the
        // driver here would be an input poll in the middle of drawing.
        pc::bios::setCursorPos(pointerY / 8, pointerX / 8);
    } else {
        pc::bios::setCursorPos(cursorRow, cursorCol);
    }
}

}  // namespace

// The range is clipped first, and an empty one returns before anything is counted or copied.
// Methods 2 and 3 apply only on the colour page; on the monochrome page they fall through to the
// plain copy.
void refreshRows(int first, int last) {
    if (first < 0) first = 0;
    if (last > screenRows - 1) last = screenRows - 1;
    if (first > last) return;
    const int rows = last - first + 1;
    cellsRefreshed += rows * kScreenCols;
    const uint16_t offset = uint16_t(first * kScreenCols * 2);
    const uint8_t* from = shadowCell(first, 0);
    const bool cga = screenSeg == pc::bios::kColourPageSegment;
    if (videoMode == 1)
        refreshByBios(first, last);
    else if (videoMode == 2 && cga)
        cgaCopyWords(offset, from, rows * kScreenCols);
    else if (videoMode == 3 && cga)
        cgaCopyBytes(offset, from, rows * kScreenCols * 2);
    else
        pc::bios::writePage(offset, from, size_t(rows) * kScreenCols * 2);
}

// False also stands for "cannot tell": for rows off the screen and for the output methods that are
// not a plain page copy, the page is not compared.
bool rowOnDisplay(int row) {
    if (row < 0 || row > screenRows - 1 || videoMode == 1) return false;
    if ((videoMode == 2 || videoMode == 3) && screenSeg == pc::bios::kColourPageSegment) return false;
    return std::memcmp(pc::bios::page() + row * kScreenCols * 2, shadowCell(row, 0), kScreenCols * 2) == 0;
}

void setRowMask(int row, const uint8_t* rowMask) {
    std::memset(cellMask, 0, size_t(screenRows) * kScreenCols);
    std::memcpy(cellMask + row * kScreenCols, rowMask, kScreenCols);
}

// The two indexes are independent, so a window can pair text set 2 with border set 1. The bytes
// are copies: after a change to the table this must run again for the window to show it.
void applyWindowColours(Window* w) {
    const ColourSet& t = colourSets[w->textSet];
    const ColourSet& b = colourSets[w->borderSet];
    w->attrText = t.text;
    w->attrSelection = t.selection;
    w->attrBanner = b.banner;
    w->attrBorder = b.border;
    w->attrElevator = b.elevator;
}

void takeNextColourSets(Window* w) {
    // The ini reader keeps the counts within 1..11; guard the table anyway.
    const int texts = textSetCount < 1 ? 1 : (textSetCount > kColourSets - 1 ? kColourSets - 1 : textSetCount);
    const int borders = borderSetCount < 1 ? 1 : (borderSetCount > kColourSets - 1 ? kColourSets - 1 : borderSetCount);
    // A counter can lie beyond a list whose count has changed since; it then starts again at 1.
    if (nextTextSet < 1 || nextTextSet > texts) nextTextSet = 1;
    if (nextBorderSet < 1 || nextBorderSet > borders) nextBorderSet = 1;
    w->textSet = uint8_t(nextTextSet);
    w->borderSet = uint8_t(nextBorderSet);
    // With 3 sets, successive windows get 1, 2, 3, 1. The two counters wrap separately, so 2 text
    // and 3 border sets repeat as a pair after 6 windows.
    nextTextSet = int16_t(nextTextSet >= texts ? 1 : nextTextSet + 1);
    nextBorderSet = int16_t(nextBorderSet >= borders ? 1 : nextBorderSet + 1);
    applyWindowColours(w);
}

}  // namespace mvqn
