// Setting an option from its text (an ini item, later the options page):
// switches, numbers, colour lists, the buffers and undo sizes, the file
// pattern. The text store's settings record follows every change.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

// text null (or a window given) switches a switch; colours with a window
// open the colour page, which arrives with that page.
void setOption(int index, const char* text, const Window* window);

// The options the editor itself changes besides their text: the Insert
// key's overtype switch, and the block buffers the cache could take.
void setOverType(int16_t value);
void setBuffers(int16_t count);

}  // namespace mvqn
