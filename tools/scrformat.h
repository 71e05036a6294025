// The installer's screen file: a readable source form and the binary form the
// installer loads. The compiler and its reverse live here so that both the
// command-line tool and the tests use the same code.
//
// Source form, one directive a line ('#' starts a comment line):
//   screen K                 starts screen K (1 to 199)
//   |TEXT                    the next row of the screen, as it appears (UTF-8,
//                            code page 437 glyphs); at most 25 rows of 80 columns
//   field J "LABEL" attr=HH key=C
//                            field J (numbered 1, 2, ... in order) covers the one
//                            place where LABEL stands in the screen's rows
//   field J col=C row=R width=W attr=HH key=C
//                            the same with the rectangle given in numbers
//   end                      ends the screen
// attr is hexadecimal; key is one character, or "none" for no hot key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scrc {

struct Field {
    int column = 0, row = 0, width = 0, attribute = 0, hotKey = 0;
};

struct Screen {
    int number = 0;
    std::vector<std::string> rows;  // code page 437 bytes, at most 80 each, no trailing blanks
    std::vector<Field> fields;
};

// Parses the source form. On failure returns false and sets error to
// "LINE: what is wrong".
bool parseSource(const std::string& source, std::vector<Screen>& screens, std::string& error);

// The binary form; fails (with error) when a screen cannot be encoded.
bool encode(const std::vector<Screen>& screens, std::vector<uint8_t>& out, std::string& error);

// Reads the binary form back; fails on anything the installer would reject.
bool decode(const std::vector<uint8_t>& bytes, std::vector<Screen>& screens, std::string& error);

// The source form of decoded screens (fields in the numeric form).
std::string toSource(const std::vector<Screen>& screens);

// Code page 437 <-> UTF-8 for the characters a screen may hold.
std::string cp437ToUtf8(const std::string& bytes);
bool utf8ToCp437(const std::string& text, std::string& out);

}  // namespace scrc
