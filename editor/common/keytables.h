// The tables that turn keys and mouse clicks into command numbers. The
// defaults are built in; the ini files change single entries through the
// bind functions below, the only writers besides initKeyTables.
#pragma once

#include <cstdint>

namespace mvqn {

extern int16_t asciiCommandTable[128];      // by ASCII code
extern int16_t extendedCommandTable[256];   // by scan code, for keys whose ASCII is 0
// Index (modifier & 7) * 8 + (buttons & 7); modifier bit 0 shift, 1 Ctrl, 2 Alt.
extern uint8_t clickCommandTable[64];       // text area and outside every window
extern uint8_t menuLineCommandTable[64];    // the menu line
// 0..7: the corners (top-left, top-right, bottom-left, bottom-right; left
// button, then the others); 8, 9: right border, left and right button.
extern uint8_t cornerCommandTable[10];
// > 0 menu line on the top row, < 0 on the bottom row, 0 none.
extern int16_t menuLineCount;

// Gesture menus: gestureTables[0] for command 45, [1] for 46, indexed by
// direction (0 none, 1 up, then clockwise to 8 up-left).
extern int16_t gestureTables[2][9];
// Slope thresholds in hundredths of rows / columns.
extern int16_t gestureSteep, gestureMiddle, gestureShallow;

// Key to command number through the tables (keypad + and - give 42, 43).
int16_t keyToCommand(uint8_t ascii, uint8_t scan);

// Every table to its built-in default; menuLineCount 0.
void initKeyTables();

// One entry each; the caller keeps the index inside its table.
void bindAsciiKey(int code, int16_t command);
void bindScanKey(int scan, int16_t command);
void bindClick(int index, uint8_t command);
void bindMenuLineClick(int index, uint8_t command);
void bindCorner(int index, uint8_t command);
void bindGesture(int menu, int direction, int16_t command);
void setGestureSteep(int16_t value);
void setGestureMiddle(int16_t value);
void setGestureShallow(int16_t value);
void setMenuLineCount(int16_t count);
// Settings that leave no key on a quit command would leave the editor with
// no way out from the keyboard: then Ctrl+Q quits (command 49). True when
// it had to be bound.
bool bindQuitKeyIfNone();
constexpr uint8_t kCtrlQ = 17;
// What the message line says when it was.
extern const char kQuitKeyBound[];

}  // namespace mvqn
