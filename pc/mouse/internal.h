// The mouse driver's side that the machine core drives.
#pragma once

#include <cstdint>

namespace pc::mouse {

// A freshly loaded driver (part of resetMachine): no handler, pointer hidden.
void resetDriver();
// The host reports the pointer at a cell with these buttons held.
void hostEvent(int row, int col, uint16_t buttons);
// The host reports the wheel turned by notches (positive towards the user)
// with the pointer at a cell.
void hostWheel(int row, int col, int notches);
// When the pointer is shown as the hardware text cursor (service 0Ah type 1)
// the display's cursor is at the pointer with the driver's scan lines.
bool hardwarePointer(int& row, int& col, uint8_t& start, uint8_t& end);

}  // namespace pc::mouse
