// The names a user reads for the keys that the BIOS keyboard read gives:
// a character key by its ASCII code, an extended key (ASCII 0) by its scan
// code. "Ctrl+S", "Shift+F2", "Alt+X", "F1", "Enter", "a".
#pragma once

#include <cstdint>

namespace mvqn {

// The key that types ascii (0 to 127): the control characters by the key
// that gives them ("Ctrl+S", "Backspace", "Enter", "Esc", "Ctrl+Backspace"),
// "Space", and a printable character as itself. "" above 127.
const char* characterKeyName(uint8_t ascii);

// The extended key of this scan code ("F1", "Shift+F2", "Alt+X",
// "Ctrl+Left", "PgDn"); null for a scan code that no key gives.
const char* extendedKeyName(uint8_t scan);

// Where a key stands in a list of keys, lower first: the function keys (F1,
// Shift+F1, Ctrl+F1, Alt+F1, then F2 ...), the Ctrl keys, the Alt keys, the
// editing keys, the motion keys, the characters, then the scan codes no key
// gives.
int keyOrder(bool extended, uint8_t code);

}  // namespace mvqn
