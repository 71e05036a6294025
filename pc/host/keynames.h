// Key names of the headless script ("a", "Shift+Tab", "Ctrl+Left", "F5",
// "KP+") and the keystroke an IBM enhanced keyboard gives for each through
// BIOS keyboard service 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc::keys {

struct Stroke {
    bool produces;   // false: service 0 returns nothing for this key
    uint8_t ascii;
    uint8_t scan;
    uint8_t shift;   // 0040:0017 bits while the key is down: 02 Shift, 04 Ctrl, 08 Alt
};

// A key name with optional Shift+ Ctrl+ Alt+ prefixes (any order, any case).
// Returns false when the name is unknown.
bool parseKeyName(std::string_view name, Stroke& out);

// The key that types this byte: printable characters as on the keyboard,
// control codes as Enter, Tab, Esc, Backspace or Ctrl+letter, bytes from 80h
// as the BIOS delivers Alt+keypad codes (scan 0).
Stroke strokeForByte(uint8_t ch);

}  // namespace pc::keys
