// The numbers of the settings' texts: decimal values and hexadecimal digits,
// read as the ini files and the colour page take them.
#pragma once

namespace mvqn {

// A decimal number with an optional sign; digits after the value passed
// 1000000 are passed over. end, when given, gets the first character after
// the digits.
long decimal(const char* s, const char** end = nullptr);
// A hexadecimal digit's value; any other character gives its low four bits,
// unchecked, as the settings files have always been read.
int hexDigit(char c);
// A hexadecimal digit's value, or -1 for any other character.
int hexDigitOrNone(char c);

}  // namespace mvqn
