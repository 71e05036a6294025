// Search keys and the two sweeps that find a key in a text. Forward, run by
// run (the file's own bytes in place in the disk cache, spans elsewhere):
// the key's rarest byte looked for in a vector sweep (in both letter cases
// when folded; its two rarest bytes at once where one alone keeps failing),
// the key compared only at a hit. Backward, span by span on its first
// character. Both count the line feeds passed on the way, so that a
// window's line number follows a jump without a second pass.
#pragma once

#include <cstdint>

namespace mvqn {

constexpr int kSearchTextMax = 50;   // a search or replacement text as typed
constexpr int kSearchKeyMax = 49;    // a key after escapes and folding
constexpr int kReplacementMax = 50;  // a replacement after escapes

// The escapes of typed search and replacement texts: \r a carriage return,
// \N a line feed, \n a carriage return and a line feed, a backslash before
// any other character that character (a lone backslash at the end stays).
// Writes at most capacity characters to out (no terminating zero) and
// returns how many; used receives the characters of text taken. Stops
// before an escape that would not fit whole, so text[used] != 0 means the
// expansion was longer than capacity.
int expandEscapes(const char* text, uint8_t* out, int capacity, int& used);

// Folds key in place for the case mode (0 exact, 1 ignore case, 2 ignore
// case unless the key holds a capital) and returns the mode in effect for
// the search, 0 or 1: with 1 the key's capitals A-Z are small.
int foldKey(uint8_t* key, int length, int caseMode);

// The first match whose first character lies in from..to (to may be the
// text's length), or -1. fold 1: the text's capitals count as small (the
// key is folded already). The compare may run past to, not past the end of
// the text. lines receives the line feeds in from..m (m included) when
// found, else in the part swept.
int32_t searchForward(int16_t fileId, int32_t from, int32_t to, const uint8_t* key, int keyLength,
                      int fold, int32_t& lines);
// The last match whose first character lies in from..start, or -1; lines
// receives the line feeds in m..start (both included) when found, else in
// the part swept.
int32_t searchBackward(int16_t fileId, int32_t from, int32_t start, const uint8_t* key,
                       int keyLength, int fold, int32_t& lines);

}  // namespace mvqn
