// The text screen, the keyboard and the mouse as the installer uses them.
// Coordinates are 1-based: columns 1 to 80, rows 1 to 25.
#pragma once

#include <cstdint>

namespace trevanic {

struct DisplayState {
    uint16_t videoMem;      // segment of the text page: B000h in mode 7, else B800h
    uint16_t cursorCol, cursorRow;
    bool cursorShown;       // the hardware cursor is visible and follows GotoXY
    int16_t savedMode, mode;
    uint16_t savedShape;    // start line high byte, end line low byte
    bool hasMouse;
    bool hasWheel;          // the driver reports the wheel (its wheel extension)
};

extern DisplayState displayState;

constexpr uint8_t kAttrNormal = 0x07, kAttrField = 0x70, kAttrMark = 0x84;
constexpr uint8_t kEnterKey = 0x1E;  // what ReadKey returns for Enter

void resetDisplay();
void InitDisplay();
void RestoreDisplay();

void ClearScreen();
void GotoXY(int column, int row);
void WriteChar(uint8_t c);
void WriteString(const char* s);
void WriteLn();
void WriteAt(int column, int row, const char* s);
void WriteCardAt(int column, int row, unsigned n, int width);
void SetAttrRect(int row, int column, int height, int width, uint8_t attribute);
void ShowCursor(int kind);  // 1 block, anything else underline
void HideCursor();

uint8_t ReadKey();
void ReadKeyCode(uint8_t& ch, uint8_t& scan);
bool KeyPressed();
void WaitKeyOrClick();

// The mouse driver, when hasMouse.
void MouseShow();
void MouseHide();
// buttons: the button bits alone; wheel (when asked for): the notches turned
// since the last read, positive towards the user.
void MouseRead(uint16_t& buttons, uint16_t& x, uint16_t& y, int* wheel = nullptr);
void MouseMoveTo(uint16_t x, uint16_t y);
void MouseTextPointer();

}  // namespace trevanic
