// The state that the main loop shares with the dispatcher, the commands and
// the mouse-tracking loops, and the key entry points. The loop itself and
// the event handling are in input.h (input.cpp implements all of these).
#pragma once

#include <cstdint>

namespace mvqn {

extern int16_t popupRow, popupCol;   // where the next pop-up opens
extern int32_t clickPos;             // character under the latest text click
extern int16_t clickEventIndex;      // ring index of that click
extern int16_t lastCommand;          // latest command worth help
extern int16_t previousCommand;      // command of the previous dispatch
extern int16_t hoverHelpShown;       // the message line shows a hover help

// Empties the mouse event ring and resets the globals above.
void initMainLoop();

// Brings the standing message back unless the latest message was of kind 0.
void beforeEvent();

// Key to command number through the key tables (keypad + and - give 42, 43).
int16_t keyToCommand(uint8_t ascii, uint8_t scan);

// Handles one key; returns 0 to go on or the exit status.
int handleKey(uint8_t ascii, uint8_t scan);

}  // namespace mvqn
