/*
 * Draws text by writing character and attribute bytes straight into the video page, and reads keys
 * and the mouse through DOS and the mouse driver. displayState holds the drawing position, which
 * moves with the text, while the hardware cursor catches up only in GotoXY, ShowCursor and
 * ClearScreen. InitDisplay has to run before RestoreDisplay, which puts back the mode and cursor
 * shape saved there.
 */
#include "installer/display.h"

#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/mouse.h"

namespace trevanic {

DisplayState displayState;

namespace {

constexpr int kCols = 80, kRows = 25;
constexpr uint16_t kWheelPresent = 0x574D;  // the wheel extension's answer to service 11h

// A cell takes two bytes and a row 160: column 80 of row 25 gives 24 * 160 + 158 = 3998, and the
// byte after it is the attribute.
uint16_t cellOffset(int column, int row) { return uint16_t((row - 1) * 160 + (column - 1) * 2); }

void placeHardwareCursor() {
    if (displayState.cursorShown) pc::bios::setCursorPos(displayState.cursorRow - 1, displayState.cursorCol - 1);
}

}  // namespace

void resetDisplay() {
    displayState = DisplayState{};
    displayState.videoMem = pc::bios::kColourPageSegment;
    displayState.cursorCol = 1;
    displayState.cursorRow = 1;
    displayState.savedMode = displayState.mode = 3;
}

void InitDisplay() {
    DisplayState& d = displayState;
    d.savedMode = int16_t(pc::bios::getVideoMode());
    uint8_t start = 0, end = 0;
    pc::bios::getCursorShape(start, end);
    d.savedShape = uint16_t(start << 8 | end);
    int m = d.savedMode;
    // Modes 2, 3 and 7 are 80-column text and stay; any other is switched to 3 until
    // RestoreDisplay.
    d.mode = int16_t(m == 2 || m == 3 || m == 7 ? m : 3);
    if (d.mode != d.savedMode) pc::bios::setVideoMode(d.mode);
    d.videoMem = d.mode == 7 ? pc::bios::kMonoPageSegment : pc::bios::kColourPageSegment;
    d.hasMouse = pc::mouse::installed() && pc::mouse::reset() == 0xFFFF;
    d.hasWheel = d.hasMouse && pc::mouse::checkWheel() == kWheelPresent;
    d.cursorCol = 1;
    d.cursorRow = 1;
    HideCursor();
}

void RestoreDisplay() {
    DisplayState& d = displayState;
    if (d.hasMouse) pc::mouse::hide();
    if (d.mode != d.savedMode) pc::bios::setVideoMode(d.savedMode);
    // The shape comes after the mode, because a BIOS mode set resets the cursor shape.
    pc::bios::setCursorShape(uint8_t(d.savedShape >> 8), uint8_t(d.savedShape & 0xFF));
}

void ClearScreen() {
    uint8_t row[160];
    for (int i = 0; i < 160; i += 2) {
        row[i] = ' ';
        row[i + 1] = kAttrNormal;
    }
    for (int r = 1; r <= kRows; ++r) pc::bios::writePage(cellOffset(1, r), row, sizeof row);
    displayState.cursorCol = 1;
    displayState.cursorRow = 1;
    placeHardwareCursor();
}

void GotoXY(int column, int row) {
    // Each coordinate is checked alone: GotoXY(0, 5) keeps the column and moves to row 5.
    if (column >= 1 && column <= kCols) displayState.cursorCol = uint16_t(column);
    if (row >= 1 && row <= kRows) displayState.cursorRow = uint16_t(row);
    placeHardwareCursor();
}

void WriteChar(uint8_t c) {
    DisplayState& d = displayState;
    pc::bios::writePage(cellOffset(d.cursorCol, d.cursorRow), &c, 1);
    // Past column 80 the text goes on in the next row; on row 25 it starts over in the same row,
    // as nothing scrolls.
    if (++d.cursorCol > kCols) {
        d.cursorCol = 1;
        if (d.cursorRow < kRows) ++d.cursorRow;
    }
}

void WriteString(const char* s) {
    for (; *s != '\0'; ++s) WriteChar(uint8_t(*s));
}

void WriteLn() {
    displayState.cursorCol = 1;
    if (displayState.cursorRow < kRows) ++displayState.cursorRow;
}

void WriteAt(int column, int row, const char* s) {
    GotoXY(column, row);
    WriteString(s);
}

void WriteCardAt(int column, int row, unsigned n, int width) {
    GotoXY(column, row);
    DisplayState& d = displayState;
    int first = d.cursorCol, r = d.cursorRow;
    // The blanks clear the field and leave the position behind it; the digits then go in from the
    // right without moving it. Width 3 shows 7 after two blanks, and 1234 as 234.
    for (int i = 0; i < width; ++i) WriteChar(' ');
    int c = first + width - 1;
    do {
        if (c < first) break;
        uint8_t digit = uint8_t('0' + n % 10);
        if (c <= kCols) pc::bios::writePage(cellOffset(c, r), &digit, 1);
        --c;
        n /= 10;
    } while (n > 0);
}

void SetAttrRect(int row, int column, int height, int width, uint8_t attribute) {
    if (row < 1 || column < 1 || height < 1 || width < 1) return;
    // A rectangle that leaves the screen is skipped whole, not clipped: from column 71 a width of
    // 10 is drawn, 11 is not.
    if (row + height - 1 > kRows || column + width - 1 > kCols) return;
    for (int r = row; r < row + height; ++r)
        for (int c = column; c < column + width; ++c)
            pc::bios::writePage(uint16_t(cellOffset(c, r) + 1), &attribute, 1);
}

void ShowCursor(int kind) {
    bool mono = displayState.mode == 7;
    if (kind == 1) pc::bios::setCursorShape(0, mono ? 13 : 8);
    else pc::bios::setCursorShape(mono ? 11 : 6, mono ? 12 : 7);
    displayState.cursorShown = true;
    placeHardwareCursor();
}

void HideCursor() {
    // A start line past the end line makes the cursor vanish.
    pc::bios::setCursorShape(15, 0);
    displayState.cursorShown = false;
}

uint8_t ReadKey() {
    while (true) {
        int c = pc::dos::readCharRaw();
        if (c == 0) {
            // An extended key arrives as 0 and then a scan code; left unread, the 3Bh of F1 would
            // pass for a semicolon.
            pc::dos::readCharRaw();
            continue;
        }
        return c == '\r' ? kEnterKey : uint8_t(c);
    }
}

// A ch of 0 sends the caller to scan; Enter stays 13 here, unlike in ReadKey.
void ReadKeyCode(uint8_t& ch, uint8_t& scan) {
    int c = pc::dos::readCharRaw();
    if (c == 0) {
        ch = 0;
        scan = uint8_t(pc::dos::readCharRaw());
    } else {
        ch = uint8_t(c);
        scan = 0;
    }
}

bool KeyPressed() { return pc::dos::inputStatus(); }

void WaitKeyOrClick() {
    while (true) {
        if (KeyPressed()) {
            ReadKey();
            return;
        }
        if (displayState.hasMouse) {
            uint16_t buttons = 0, x = 0, y = 0;
            MouseRead(buttons, x, y);
            // Waiting for the release keeps the same click from also answering what comes next.
            if (buttons != 0) {
                while (buttons != 0) MouseRead(buttons, x, y);
                return;
            }
        }
    }
}

void MouseShow() { pc::mouse::show(); }
void MouseHide() { pc::mouse::hide(); }
void MouseRead(uint16_t& buttons, uint16_t& x, uint16_t& y, int* wheel) {
    pc::mouse::getStatus(buttons, x, y);
    // With the wheel extension the high byte carries the wheel: it is no button.
    if (wheel != nullptr) *wheel = displayState.hasWheel ? int(int8_t(buttons >> 8)) : 0;
    // The mask comes after the wheel is taken from the high byte: with the wheel extension, FF01h
    // gives wheel -1 and buttons 1.
    buttons &= 0xFF;
}
void MouseMoveTo(uint16_t x, uint16_t y) { pc::mouse::setPosition(x, y); }
void MouseTextPointer() { pc::mouse::setTextCursor(1, 1, 6); }

}  // namespace trevanic
