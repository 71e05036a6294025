// Questions on the message line: a one-key answer and a line of text. They
// stand in for the prompt line until it arrives and answer as it will.
#pragma once

namespace mvqn {

// The prompt in Info Msgs, the offered answer in User Input, then one key.
// Escape or an extended key cancels (0); Enter takes the answer shown;
// Backspace and Ctrl+Backspace empty it; any other key is the answer. A
// button press on the prompt row or below answers y for the left button
// alone, n for any other.
char askOneKey(const char* prompt, char offered);

// A line of at most 79 characters, offered filled in: the first typed
// character replaces an untouched offer, Backspace takes back one, Enter
// ends. The answer in a static buffer, or null when cancelled (Escape or
// an extended key).
const char* askLine(const char* prompt, const char* offered);

}  // namespace mvqn
