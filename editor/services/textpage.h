// Writing cells to the display's text page: the word fill of the shadow and
// the snow-free copies for the CGA.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mvqn {

void fillWords(uint16_t value, void* address, size_t count);

// Copies to the text page at B800h, each word or byte written only while
// the CGA status port reports the horizontal retrace.
void cgaCopyWords(uint16_t destinationOffset, const uint8_t* source, int count);
void cgaCopyBytes(uint16_t destinationOffset, const uint8_t* source, int count);

}  // namespace mvqn
