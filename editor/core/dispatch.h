// The command dispatcher: the one place where a command number meets its
// action. Keys, mouse events and menus all end here.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

// Runs command (with its character) on window, which may be null. Menus and
// the click menu run the command they yield within the same call. 0 to go
// on; 1 or 5 to leave the editor with that status.
int dispatchCommand(int command, int character, Window* window);

// Commands below 50: 0 done, 1 or 5 leave the editor, 2 the action asks for
// the click menu (command 71).
int dispatchEditCommand(int command, int character, Window* window);

// Command 84's number: the first decimal number in the first 63 characters
// of text (length n), or 0 when there is none. Saturates at INT32_MAX.
int lineNumberIn(const char* text, int n);

// Command 111's answer: decimal digits, blanks around them allowed; false
// for anything else. Saturates at INT32_MAX.
bool parseLineNumber(const char* text, int32_t& line);

}  // namespace mvqn
