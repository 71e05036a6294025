// Code page 437, the PC's character set, as Unicode and UTF-8. The control
// codes 01h-1Fh and 7Fh are the glyphs the display shows for them; 00h
// shows as a space.
#pragma once

#include <cstdint>

namespace pc {

char32_t cp437ToUnicode(uint8_t ch);
// NUL-terminated UTF-8 of the glyph (1 to 3 bytes); a static string.
const char* cp437Utf8(uint8_t ch);
// The byte whose glyph is this code point, or -1 when there is none.
int unicodeToCp437(char32_t cp);

}  // namespace pc
