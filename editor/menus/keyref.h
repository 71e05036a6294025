// The key reference: every key binding in force, read from the key tables
// as the ini files left them, each with the help text of its command, on a
// framed page over the whole screen.
#pragma once

#include <cstdint>

namespace mvqn {

// One key and the command it runs: a character key (extended 0, code its
// ASCII) or an extended key (extended 1, code its scan code).
struct KeyBinding {
    int16_t command;
    uint8_t code;
    uint8_t extended;
};
constexpr int kMaxKeyBindings = 128 + 256;

// The bindings in force, in the order of keyOrder: every character key that
// does not type itself (command 1) and every extended key bound to a
// command (not 0). out holds kMaxKeyBindings; returns how many were written.
int keyBindings(KeyBinding* out);

// What the page says of a command: its help text, "Does nothing" for 0 and
// 31, or its number when mvqn.msg has no help for it. Lives in a static
// buffer until the next call.
const char* bindingText(int command);

// Shows the page. Up, Down, PgUp, PgDn, Home, End (and Ctrl with Home, End,
// PgUp, PgDn) and the wheel scroll it; any other key, or a mouse button
// pressed, closes it and is used up. The screen is then as it was.
void showKeyReference();

}  // namespace mvqn
