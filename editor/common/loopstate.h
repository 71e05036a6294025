// The state that the main loop shares with the dispatcher, the commands,
// the menus and the mouse-tracking loops. The loop itself and the event
// handling are in core/input.h.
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

}  // namespace mvqn
