// The screen shadow, its write mask, the drawing primitives and the colour
// model. Nothing outside this module writes the display: everything is drawn
// into screenShadow and reaches the text page through refreshRows.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

constexpr int kMaxScreenRows = 50;
constexpr int kScreenCols = 80;

// Screen geometry, set by the video probe and setupScreenAndMouse
// (lowlevel.h) through the setters below, then fixed.
extern int16_t screenCols;    // always 80
extern int16_t screenRows;    // 25 (43 with 43lines on EGA/VGA), never above 50
extern uint16_t screenSeg;    // the text page: pc::bios::kMonoPageSegment in mode 7, else kColourPageSegment
extern int16_t mousePresent;  // a mouse driver answered at set-up
void setScreenRows(int rows);  // never above kMaxScreenRows
void setScreenSegment(uint16_t segment);
void setMousePresent(int16_t present);

// Cells are (character, attribute) byte pairs, 160 bytes a row: the layout of
// the text page, so shadow row r is page offset r * 160.
extern uint8_t screenShadow[kMaxScreenRows * kScreenCols * 2];
// One byte per cell; non-zero = writable now. The only clipping mechanism;
// written only by this module (openRegion, closeRegion and the writes).
extern uint8_t cellMask[kMaxScreenRows * kScreenCols];
// What a write leaves in the cell's mask byte. A drawing pass lets the first
// writer win (a frame corner drawn first is not overwritten); a repaint pass
// (a drag, the caret's row typed again) keeps the cells writable, so that
// the same rows can be painted again and again within one clip.
enum WriteMode : uint8_t { writeOnce = 0, writeAgain = 1 };

// Display parts, in the order the colour page lists them.
enum DisplayPart : int {
    partText,
    partSelection,
    partBanner,
    partBorder,
    partElevator,
    partInfoMsgs,
    partUserInput,
    partErrorMsgs,
    partTopLine,
    displayPartCount
};
extern uint8_t displayAttr[displayPartCount];                // current attribute of each part
extern const char* const displayPartName[displayPartCount];  // "Text", "Selection", ...

// A window colour set: the five attributes a window copies at creation.
struct ColourSet {
    uint8_t text, selection, banner, border, elevator;
};
constexpr int kColourSets = 12;
// Entry 0 is the base set (the first five display parts); entries 1..count
// are the sets windows take in turn. The ini reader fills the table and the
// two counts (each 1 to 11); nextTextSet/nextBorderSet rotate from 1.
extern ColourSet colourSets[kColourSets];
extern int16_t textSetCount, borderSetCount;
extern int16_t nextTextSet, nextBorderSet;

// The settings' writers of the colour model (the ini reader, setOption, the
// colour page); nothing else changes it.
void setDisplayAttr(int part, uint8_t attr);
// Set index (1 .. kColourSets - 1) of a textColors or a borderColors list.
void setTextSet(int index, uint8_t text, uint8_t selection);
void setBorderSet(int index, uint8_t banner, uint8_t border, uint8_t elevator);
void setTextSetCount(int16_t count);
void setBorderSetCount(int16_t count);
// After the ini files: set 0 becomes the base (the first five display
// parts), and a list that gave no set makes the base its one set.
void settleColourSets();

// Box sets, in the order top-left, top, top-right, left, right,
// bottom-left, bottom, bottom-right (code page 437).
extern const uint8_t frameCurrent[8];  // double lines: current window, pop-ups
extern const uint8_t frameOther[8];    // every other window

// openRegion modes.
enum RegionMode : int { regionAdd = 0, regionClip = 1, regionClear = 2 };

// Start-up state: blank shadow, mask all open, default attributes and sets,
// geometry 25 x 80 on the colour page, no mouse.
void initScreen();

void putCell(int row, int col, uint8_t ch, uint8_t attr, WriteMode mode = writeOnce);
// Count cells from (row, col) on, stored directly into the shadow, take the
// mask byte a write in that mode leaves.
void markWritten(int row, int col, int count, WriteMode mode);
// Stores count copies of cellWord (attribute high, character low) from the
// shadow address on, ignoring the mask.
void fillCells(uint16_t cellWord, uint8_t* shadowAddress, int count);
void openRegion(int top, int left, int bottom, int right, int mode, uint8_t attr);
// Makes the rectangle unwritable (the reverse of openRegion's regionAdd).
void closeRegion(int top, int left, int bottom, int right);
void maskFrontWindows(const Window* window);
void drawBox(const uint8_t* boxSet, int top, int left, int bottom, int right, uint8_t attr,
             bool bottomOnly);
// The bottom frames that lie on row, with their horizontal elevators, drawn
// again front to back until a full-width window covers the row: what is
// written on a row the frames share must not leave them broken.
void redrawBottomFrames(int row, uint8_t attr);
// Cells copied to the display by refreshRows (statistics for the benchmarks).
extern int32_t cellsRefreshed;
// Copies shadow rows first..last (clipped to the screen) to the display by
// the method the videoMode option selects.
void refreshRows(int first, int last);
// True when refreshRows(row, row) would change nothing on the display: a
// plain page copy whose page row already holds the shadow's.
bool rowOnDisplay(int row);
// The mask as a pass that drew on row alone leaves it: closed everywhere
// else, row's kScreenCols bytes from rowMask.
void setRowMask(int row, const uint8_t* rowMask);

// A run of identical cells on one row, as BIOS output writes it.
struct ScreenRun {
    int16_t col, length;
    uint8_t ch, attr;
};
// Cuts an 80-cell shadow row into runs of identical cells; returns their number.
int rowRuns(const uint8_t* row, ScreenRun* runs);

// Copies the window's two colour sets into its five attribute bytes.
void applyWindowColours(Window* window);
// Takes the next text and border set for a new window and advances the counters.
void takeNextColourSets(Window* window);

// Address of a shadow cell.
inline uint8_t* shadowCell(int row, int col) { return screenShadow + (row * kScreenCols + col) * 2; }

}  // namespace mvqn
