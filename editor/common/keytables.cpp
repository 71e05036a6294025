#include "editor/common/keytables.h"

#include <cstring>

#include "editor/common/commands.h"

namespace mvqn {

int16_t asciiCommandTable[128];
int16_t extendedCommandTable[256];
uint8_t clickCommandTable[64];
uint8_t menuLineCommandTable[64];
uint8_t cornerCommandTable[10];
int16_t menuLineCount;
int16_t gestureTables[2][9];
int16_t gestureSteep, gestureMiddle, gestureShallow;

namespace {

struct KeyDefault {
    uint8_t scan;
    int16_t command;
};

// Extended keys (ASCII 0) by scan code.
constexpr KeyDefault kExtendedDefaults[] = {
    {0x13, 20},   // Alt+R       replace
    {0x14, 88},   // Alt+T       second window to the front
    {0x17, 58},   // Alt+I       show the selection
    {0x19, 77},   // Alt+P
    {0x1E, 23},   // Alt+A       insert by code
    {0x20, 32},   // Alt+D
    {0x23, 64},   // Alt+H
    {0x24, 85},   // Alt+J       reformat the paragraph
    {0x25, 76},   // Alt+K
    {0x2C, 11},   // Alt+Z
    {0x2E, 57},   // Alt+C       copy
    {0x2F, 59},   // Alt+V       switch overType
    {0x30, 83},   // Alt+B
    {0x31, 16},   // Alt+N       go to line
    {0x3B, 64},   // F1
    {0x3C, 104},  // F2
    {0x3E, 54},   // F4
    {0x41, 53},   // F7
    {0x42, 28},   // F8          this window to the front or back
    {0x43, 17},   // F9
    {0x47, 105},  // Home        start of line
    {0x48, 34},   // Up
    {0x49, 14},   // PgUp
    {0x4B, 36},   // Left
    {0x4D, 37},   // Right
    {0x4F, 106},  // End         end of line
    {0x50, 35},   // Down
    {0x51, 15},   // PgDn
    {0x52, 55},   // Ins         paste
    {0x53, 4},    // Del         cut
    {0x69, 7},    // Alt+F2
    {0x6B, 47},   // Alt+F4
    {0x6C, 25},   // Alt+F5      reverse the newest change
    {0x6D, 40},   // Alt+F6      undo
    {0x6E, 24},   // Alt+F7      repeat the newest insertion
    {0x70, 72},   // Alt+F9
    {0x73, 74},   // Ctrl+Left   word left
    {0x74, 75},   // Ctrl+Right  word right
    {0x75, 108},  // Ctrl+End    last text row
    {0x76, 9},    // Ctrl+PgDn   end of the file
    {0x77, 107},  // Ctrl+Home   first text row
    {0x7B, 68},   // Alt+4
    {0x84, 8},    // Ctrl+PgUp   top of the file
};

// Corners (left button, other buttons) top-left, top-right, bottom-left,
// bottom-right; then the right border's left and right button.
constexpr uint8_t kCornerDefaults[10] = {28, 88, 28, 88, 28, 88, 28, 88, 66, 27};

// By direction: none, up, up-right, right, down-right, down, down-left, left, up-left.
constexpr int16_t kGestureDefaults[2][9] = {
    {2, 66, 4, 70, 55, 27, 24, 69, 25},
    {39, 56, 61, 62, 22, 53, 29, 57, 17},
};

}  // namespace

void initKeyTables() {
    for (auto& c : asciiCommandTable) c = 1;
    asciiCommandTable[27] = 22;
    std::memset(extendedCommandTable, 0, sizeof extendedCommandTable);
    for (const auto& k : kExtendedDefaults) extendedCommandTable[k.scan] = k.command;
    std::memset(clickCommandTable, 0, sizeof clickCommandTable);
    std::memset(menuLineCommandTable, 0, sizeof menuLineCommandTable);
    std::memcpy(cornerCommandTable, kCornerDefaults, sizeof cornerCommandTable);
    menuLineCount = 0;
    std::memcpy(gestureTables, kGestureDefaults, sizeof gestureTables);
    gestureSteep = 175;
    gestureMiddle = 45;
    gestureShallow = 25;
}

void bindAsciiKey(int code, int16_t command) { asciiCommandTable[code] = command; }
void bindScanKey(int scan, int16_t command) { extendedCommandTable[scan] = command; }
void bindClick(int index, uint8_t command) { clickCommandTable[index] = command; }
void bindMenuLineClick(int index, uint8_t command) { menuLineCommandTable[index] = command; }
void bindCorner(int index, uint8_t command) { cornerCommandTable[index] = command; }
void bindGesture(int menu, int direction, int16_t command) { gestureTables[menu][direction] = command; }
void setGestureSteep(int16_t value) { gestureSteep = value; }
void setGestureMiddle(int16_t value) { gestureMiddle = value; }
void setGestureShallow(int16_t value) { gestureShallow = value; }
void setMenuLineCount(int16_t count) { menuLineCount = count; }

const char kQuitKeyBound[] = "No key quits in the settings: Ctrl+Q quits";

bool bindQuitKeyIfNone() {
    auto quits = [](int16_t c) { return c == kCmdSaveQuit5 || c == kCmdSaveQuit || c == kCmdQuit; };
    for (int16_t c : asciiCommandTable)
        if (quits(c)) return false;
    for (int16_t c : extendedCommandTable)
        if (quits(c)) return false;
    asciiCommandTable[kCtrlQ] = kCmdQuit;
    return true;
}

int16_t keyToCommand(uint8_t ascii, uint8_t scan) {
    int16_t command;
    if (ascii == 0)
        command = extendedCommandTable[scan];
    else if (ascii < 0x80)
        command = asciiCommandTable[ascii];
    else
        command = kCmdTypeChar;  // code page 437 characters typed on the keypad
    if (ascii == '+' && scan == 0x4E) command = kCmdKeypadPlus;
    if (ascii == '-' && scan == 0x4A) command = kCmdKeypadMinus;
    return command;
}

}  // namespace mvqn
