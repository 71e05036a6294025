// The boot drive's config.sys: its lines, the driver's DEVICE= line and the
// safe replacement of the file.
#pragma once

#include <cstdint>
#include <string>

namespace trevanic {

constexpr char kLineEnd = 0x1E;       // ends every stored line
constexpr int kLineTextCap = 130;     // characters kept in ConfigLine::text

// One line of config.sys, in file order. A line longer than kLineTextCap
// keeps its first characters in text and the others in rest, so it is
// written back whole.
struct ConfigLine {
    uint16_t number;                  // from 1
    char text[kLineTextCap + 2];      // characters, kLineEnd, NUL
    uint16_t length;                  // characters in text, kLineEnd included
    std::string rest;                 // characters past the first kLineTextCap
    ConfigLine* next;
};

// Releases configLines and zeroes lineCount and driverLineNo.
void FreeConfigLines();
// Appends a line of these characters (without its line end) to configLines.
ConfigLine* AppendConfigLine(const char* chars, size_t count);

// A line's characters without its line end. The line ends after length
// characters, whatever they are: config.sys may hold 1Eh and NUL bytes, and
// reading and checking a line take its end from the same count.
struct LineText {
    const char* chars;
    size_t length;
    bool atEnd(size_t pos) const { return pos >= length; }
    char operator[](size_t pos) const { return pos < length ? chars[pos] : kLineEnd; }
};

// Whether the line of these characters loads the scanner's driver; stores
// the switch values it parses into the settings.
bool IsDriverLine(const char* chars, size_t length);
// Copies the hexadecimal digits at pos (after one optional "=") into dest of
// capacity cap; digits past the capacity are consumed and dropped, and no
// digit at all leaves dest as it was. Returns the number of digits read.
int ReadHexValue(const LineText& text, size_t& pos, size_t cap, char* dest);
void ReadResList(const LineText& text, size_t& pos);
void BuildDeviceLine();

bool ReadConfigSys();
// Writes TRCONFIG.TMP, then keeps config.sys as config.old and puts the new
// file in its place. True when the new config.sys is in place; on false
// config.sys is still the old file (config.old, when it is there, is the old
// config.sys or the earlier backup), unless putting it back failed as well.
bool WriteConfigSys();

}  // namespace trevanic
