// The mouse driver's side that the machine core drives.
#pragma once

#include <cstdint>

namespace pc::mouse {

// A freshly loaded driver (part of resetMachine): no handler, pointer hidden.
void resetDriver();
// The host reports the pointer at a cell with these buttons held.
void hostEvent(int row, int col, uint16_t buttons);

}  // namespace pc::mouse
