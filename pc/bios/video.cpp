// BIOS video: modes 0-7, the text page, cursor, scrolling, teletype, fonts.
// The page is kept 160 bytes a row whatever the mode, so hosts read it the
// same way in 40-column modes (which use the left half of each row).
#include <algorithm>
#include <cstring>

#include "pc/bios.h"
#include "pc/bios/internal.h"
#include "pc/memory.h"
#include "pc/profile.h"

namespace pc::bios {

namespace {

constexpr int kRowBytes = 160;
constexpr int kMaxRows = 50;
constexpr uint16_t kPageBytes = kRowBytes * kMaxRows;

// Holds only what has no home in the BIOS data area. Mode, columns, rows and cursor are peeked
// from and poked into that area, so a program's direct change to them takes effect here too.
struct VideoState {
    int scanLines = 400;     // selected with 12h/30h, applied at the next mode set
    bool modeSet = false;    // the program has called setVideoMode
    uint32_t modeSets = 0;   // how often
    bool blink = true;
    uint64_t version = 1;
};
VideoState gVideo;

// CGA mode-select register values the BIOS stores at 0040:0065, per mode.
constexpr uint8_t kModeSelect[8] = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E, 0x29};

bool egaClass() {
    Adapter a = profile().adapter;
    return a == Adapter::ega || a == Adapter::egaMono || a == Adapter::vga;
}

bool monoMode(int mode) { return mode == 7; }

int defaultScanLines() {
    switch (profile().adapter) {
    case Adapter::vga: return 400;
    case Adapter::ega:
    case Adapter::egaMono: return 350;
    default: return 200;
    }
}

// The stride stays 160 in 40-column modes, so row 2, column 5 is at offset 330 in every mode.
// Limits are left to the callers.
uint8_t* cell(int row, int col) {
    return farPtr(pageSegment(), uint16_t(row * kRowBytes + col * 2));
}

int columns() { return peekw(bda::kSeg, bda::kColumns); }

void fillCells(int row, int col, int count, uint8_t ch, uint8_t attr) {
    uint8_t* p = cell(row, col);
    for (int i = 0; i < count; ++i) {
        p[2 * i] = ch;
        p[2 * i + 1] = attr;
    }
}

void applyMode(int mode) {
    mode &= 0x7F;  // bit 7 would keep the page; all modes clear here
    // Leaves the mode, the page and the version untouched, and keeps the index into the
    // eight-entry kModeSelect in range.
    if (mode > 7) return;
    pokeb(bda::kSeg, bda::kVideoMode, uint8_t(mode));
    bool wide = !(mode == 0 || mode == 1 || mode == 4 || mode == 5);
    pokew(bda::kSeg, bda::kColumns, wide ? 80 : 40);
    uint16_t pageSize = mode <= 1 ? 0x800 : mode <= 3 || mode == 7 ? 0x1000 : 0x4000;
    pokew(bda::kSeg, bda::kPageSize, pageSize);
    for (int p = 0; p < 8; ++p) pokew(bda::kSeg, uint16_t(bda::kCursorPos + 2 * p), 0);
    pokew(bda::kSeg, bda::kCursorShape, monoMode(mode) ? 0x0B0C : 0x0607);
    pokew(bda::kSeg, bda::kCrtPort, monoMode(mode) ? 0x3B4 : 0x3D4);
    uint8_t select = kModeSelect[mode];
    // Applied on each mode set so that a choice of no blinking outlives it: mode 3's 0x29 becomes
    // 0x09.
    if (!gVideo.blink) select &= uint8_t(~0x20);
    pokeb(bda::kSeg, bda::kModeSelect, select);
    if (egaClass()) {
        // The row count is stored less one. Setting it here also undoes the extra rows of
        // loadFont8x8.
        pokeb(bda::kSeg, bda::kRows, 24);
        // The height that gives 25 rows: 400 / 16, 350 / 14 or 200 / 8.
        int height = gVideo.scanLines >= 400 ? 16 : gVideo.scanLines >= 350 ? 14 : 8;
        pokew(bda::kSeg, bda::kCharHeight, uint16_t(height));
    }
    // pageSegment() reads the mode back from the data area, so the mode must be stored before
    // this. All 50 rows are cleared, whatever number is in use.
    uint8_t* page = farPtr(pageSegment(), 0);
    for (int i = 0; i < kPageBytes; i += 2) {
        page[i] = ' ';
        page[i + 1] = 0x07;
    }
    touchPage();
}

}  // namespace

void touchPage() { ++gVideo.version; }
uint64_t pageVersion() { return gVideo.version; }
bool videoModeSet() { return gVideo.modeSet; }
uint32_t videoModeSets() { return gVideo.modeSets; }

// The scan lines must be set before applyMode, which derives the character height from them. Going
// past setVideoMode leaves modeSet false and the count at 0, as the program has not asked for a
// mode yet.
void resetVideo() {
    gVideo = VideoState{};
    gVideo.scanLines = defaultScanLines();
    Adapter a = profile().adapter;
    uint8_t switches = a == Adapter::egaMono ? 0xFB : (a == Adapter::ega || a == Adapter::vga) ? 0xF9 : 0x00;
    pokeb(bda::kSeg, bda::kEgaSwitches, switches);
    // Equipment word: initial video mode bits 4-5 (11 mono, 10 colour 80x25).
    int mode = profile().initialMode;
    pokew(bda::kSeg, 0x10, uint16_t(monoMode(mode) ? 0x0030 : 0x0020));
    pokew(bda::kSeg, 0x13, 640);
    applyMode(mode);
}

int getVideoMode() { return peekb(bda::kSeg, bda::kVideoMode); }
int getVideoColumns() { return columns(); }

void setVideoMode(int mode) {
    gVideo.modeSet = true;
    ++gVideo.modeSets;
    applyMode(mode);
}

void setCursorShape(uint8_t start, uint8_t end) {
    pokew(bda::kSeg, bda::kCursorShape, uint16_t((start << 8) | end));
    touchPage();
}

void getCursorShape(uint8_t& start, uint8_t& end) {
    uint16_t w = peekw(bda::kSeg, bda::kCursorShape);
    start = uint8_t(w >> 8);
    end = uint8_t(w);
}

void setCursorPos(int row, int col) {
    pokew(bda::kSeg, bda::kCursorPos, uint16_t(((row & 0xFF) << 8) | (col & 0xFF)));
    touchPage();
}

void getCursorPos(int& row, int& col) {
    uint16_t w = peekw(bda::kSeg, bda::kCursorPos);
    row = w >> 8;
    col = w & 0xFF;
}

// The corners are inclusive and clipped to the screen; a window that is empty after clipping
// changes nothing, not even the version.
void scrollUp(int lines, int top, int left, int bottom, int right, uint8_t attr) {
    int rows = textRows(), cols = columns();
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, rows - 1);
    right = std::min(right, cols - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1, width = right - left + 1;
    // Here the whole window is blanked: the copy loop below then never runs and the fill covers
    // every row. With 1 line in rows 0 to 24, rows 1 to 24 move up and row 24 is filled.
    if (lines <= 0 || lines > height) lines = height;
    for (int r = top; r + lines <= bottom; ++r)
        std::memmove(cell(r, left), cell(r + lines, left), size_t(width * 2));
    for (int r = bottom - lines + 1; r <= bottom; ++r) fillCells(r, left, width, ' ', attr);
    touchPage();
}

// Starts at the cursor but works on local copies, so the stored cursor does not move.
void writeCharAttr(uint8_t ch, uint8_t attr, int count) {
    int row, col;
    getCursorPos(row, col);
    int cols = columns();
    // The repeat runs on through the following rows, and stops at the page's end.
    for (int i = 0; i < count; ++i) {
        if (row >= textRows()) break;
        fillCells(row, col, 1, ch, attr);
        if (++col >= cols) {
            col = 0;
            ++row;
        }
    }
    touchPage();
}

void teletype(uint8_t ch) {
    int row, col;
    getCursorPos(row, col);
    int rows = textRows(), cols = columns();
    switch (ch) {
    case 0x07: return;  // bell: nothing to show
    case 0x08:
        if (col > 0) --col;
        break;
    case 0x0D: col = 0; break;
    case 0x0A: ++row; break;
    default:
        // Only the character byte is written; the cell keeps its attribute.
        cell(row, col)[0] = ch;
        // Wraps at once, so a character in the bottom right cell scrolls the screen straight away.
        if (++col >= cols) {
            col = 0;
            ++row;
        }
        break;
    }
    if (row >= rows) {
        // The new line takes the attribute of the cell the cursor was on.
        uint8_t attr = cell(rows - 1, std::min(col, cols - 1))[1];
        // The scroll overwrites the bottom row, so the attribute has to be read first.
        scrollUp(1, 0, 0, rows - 1, cols - 1, attr);
        row = rows - 1;
    }
    // Also raises the version, which covers the character stored above.
    setCursorPos(row, col);
}

void setBlink(bool blink) {
    if (!egaClass()) return;  // 10h/03h is an EGA/VGA service
    gVideo.blink = blink;
    uint8_t select = peekb(bda::kSeg, bda::kModeSelect);
    pokeb(bda::kSeg, bda::kModeSelect, uint8_t(blink ? select | 0x20 : select & ~0x20));
    touchPage();
}

// Changes the flag alone: the mode-select byte in the data area stays as it is until the next mode
// set or setBlink.
void setBlinkFromPort(bool blink) {
    gVideo.blink = blink;
    touchPage();
}

bool blinkEnabled() { return gVideo.blink; }

void loadFont8x8() {
    if (!egaClass()) return;
    int lines = profile().adapter == Adapter::vga ? gVideo.scanLines : 350;
    // 400 lines give 50 rows, 350 give 43 (the remainder is dropped) and 200 give 25. The page is
    // not cleared.
    int rows = std::min(lines / 8, kMaxRows);
    pokeb(bda::kSeg, bda::kRows, uint8_t(rows - 1));
    pokew(bda::kSeg, bda::kCharHeight, 8);
    touchPage();
}

void selectScanLines(int lines) {
    if (profile().adapter != Adapter::vga) return;  // only the VGA selects
    if (lines == 200 || lines == 350 || lines == 400) gVideo.scanLines = lines;
}

int displayCombination(int& activeDisplay) {
    if (profile().adapter != Adapter::vga) {
        activeDisplay = 0;
        return 0;  // no such service: AL comes back unchanged (00h)
    }
    // Follows the profile's initial mode, not the current one.
    activeDisplay = profile().initialMode == 7 ? 7 : 8;
    return 0x1A;
}

int textRows() {
    if (!egaClass()) return 25;
    int rows = peekb(bda::kSeg, bda::kRows) + 1;
    // A count outside 25 to 50 is replaced by 25, not clamped: a stored 59 means 60 rows and gives
    // 25. This keeps row loops inside the page whatever a program stores there.
    return std::clamp(rows, 25, kMaxRows) == rows ? rows : 25;
}

// Depends on the current mode, so a pointer from page() or cell() must be fetched again after a
// mode set.
uint16_t pageSegment() { return getVideoMode() == 7 ? kMonoPageSegment : kColourPageSegment; }

void writePage(uint16_t offset, const void* src, size_t bytes) {
    if (offset >= kPageBytes) return;
    // Cuts the copy at the page's end: 10 bytes at offset 7998 store only 2.
    bytes = std::min(bytes, size_t(kPageBytes - offset));
    std::memcpy(farPtr(pageSegment(), offset), src, bytes);
    touchPage();
}

const uint8_t* page() { return farPtr(pageSegment(), 0); }

}  // namespace pc::bios
