// Line navigation: no line index, line feeds are found by scanning spans.
// A line ends with its line feed (included); a carriage return is an
// ordinary character here. n is the request in and the lines passed out.
#pragma once

#include <cstdint>

namespace mvqn {

// readLine stores at most 256 characters and always a terminating 0 after
// them, so its buffer holds 257 bytes.
constexpr int kLineBufferSize = 257;

int32_t nextLine(int16_t fileId, int32_t pos, int16_t& n);
// n >= 0: from a line start, back n lines. n < 0: the start of pos's line, n 1.
int32_t prevLine(int16_t fileId, int32_t pos, int16_t& n);
// Copies from pos up to and including the next line feed (at most 256
// characters), letters A-Z folded to lower case when fold is set; returns the
// position after the last character copied.
int32_t readLine(int16_t fileId, int32_t pos, uint8_t* buffer, int fold);

// The line ends a text is shown and typed with: 1 DOS, 3 UNIX. unixMode 0
// and 1 choose; otherwise a carriage return among the first 300 characters
// (the last one not counted) makes it DOS.
int16_t lineEndsOf(int16_t fileId, int16_t unixMode);

// Line feeds in from..to-1 (memchr speed over whole spans).
int32_t countLineFeedsBetween(int16_t fileId, int32_t from, int32_t to);
// The line number of the line start newTop, from a known line start oldTop
// numbered oldLine: counted from whichever of oldTop and the start of the
// text is nearer.
int32_t lineNumberAt(int16_t fileId, int32_t oldTop, int32_t oldLine, int32_t newTop);

}  // namespace mvqn
