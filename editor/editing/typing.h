// Typing at the caret: the hottest path of the editor. A run of typing at
// one place grows one spill piece and one change-log entry; a backspace
// inside the run takes the character back out of the spill file.
#pragma once

#include <cstdint>

namespace mvqn {

// c inserted at the caret of selWindow's file; the caret moves after it.
// False, and nothing typed, when the text or the spill file is full.
bool insertChar(uint8_t c);
// 1 when the character before the caret was the last one typed and was
// taken back; 0 when that fast path does not apply (nothing changed).
int rubout();
// Copies the blanks that begin the line just closed by a line end at the
// caret; the number of characters inserted.
int indentNewLine();
// One key (and the printable keys typed ahead after it). 127 deletes a
// word, 8 is backspace. enterAddsLineFeed 0 inserts a carriage return alone.
void typeChar(int c, int enterAddsLineFeed);
// Command 23: asks for a character code and types that character (a
// carriage return alone, without a line feed or indentation).
void insertCharByCode();
// Reads a character code as command 23 takes it: "0x.." hexadecimal, "0.."
// octal, other decimal; true with the code when the reply holds a number.
bool parseCharCode(const char* reply, int& code);

// Statistics for the benchmark: keys taken from the type-ahead.
extern int32_t typeAheadKeys;

}  // namespace mvqn
