// The state that the main loop shares with the dispatcher, the commands,
// the menus and the mouse-tracking loops. The loop itself and the event
// handling are in core/input.h.
#pragma once

#include <cstdint>

namespace mvqn {

// Read through these names; only the functions below change them.
extern int16_t popupRow, popupCol;   // where the next pop-up opens
extern int32_t clickPos;             // character under the latest text click, -1 none
extern int16_t clickEventIndex;      // ring index of the latest click
extern int16_t lastCommand;          // latest command worth help
extern int16_t previousCommand;      // command of the previous dispatch

void setPopupPlace(int row, int col);
// A click at pos of the text (-1: outside the text) from the ring's entry index.
void setClick(int32_t pos, int16_t eventIndex);
// A click that names no position (the menu line): only its ring index.
void setClickEventIndex(int16_t eventIndex);
void setLastCommand(int16_t command);
void setPreviousCommand(int16_t command);

// Empties the mouse event ring and resets the globals above.
void initLoopState();

}  // namespace mvqn
