// Setting an option from its text (an ini item, or the options menu's
// answer): switches, numbers, colour lists, the buffers and undo sizes, the
// file pattern; and the setters of the options the editor changes itself.
// The text store's settings record follows every change.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

// text null (or a window given) switches a switch; with a window the colour
// lists are left alone (the options menu opens the colour page instead).
void setOption(int index, const char* text, const Window* window);

// The options the editor itself changes besides their text: the Insert
// key's overtype switch, and the block buffers the cache could take.
void setOverType(int16_t value);
void setBuffers(int16_t count);

}  // namespace mvqn
