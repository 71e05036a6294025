/*
 * Reads digits by hand and reports no errors; a caller of decimal learns from end where the number
 * stopped.
 */
#include "editor/config/digits.h"

namespace mvqn {

long decimal(const char* s, const char** end) {
    long v = 0;
    bool negative = false;
    if (*s == '-' || *s == '+') negative = *s++ == '-';
    while (*s >= '0' && *s <= '9') {
        // Tested before multiplying, so v stays below 10000000: 1234567 is kept whole, an eighth
        // digit is dropped.
        if (v < 1000000) v = v * 10 + (*s - '0');
        ++s;
    }
    if (end) *end = s;
    return negative ? -v : v;
}

int hexDigitOrNone(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int hexDigit(char c) {
    const int v = hexDigitOrNone(c);
    return v >= 0 ? v : c & 0x0F;
}

}  // namespace mvqn
