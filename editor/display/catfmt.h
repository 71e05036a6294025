// The catalogue formatter. Catalogue texts are data read from mvqn.err, so a
// text must never make the editor read an argument that the call did not pass:
// each conversion is matched against the kind of the next argument supplied,
// and everything that does not match is printed literally.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace mvqn {

// One argument of a formatted message. The kind decides which conversions
// may take it: integers go to %d %i %u %x %X %o (with h, hh, l or ll), texts
// to %s, characters to %c (which also takes an integer).
struct FmtArg {
    enum Kind : uint8_t { integer, text, character };
    Kind kind;
    int64_t number = 0;
    const char* str = nullptr;

    FmtArg(int v) : kind(integer), number(v) {}
    FmtArg(long v) : kind(integer), number(v) {}
    FmtArg(long long v) : kind(integer), number(v) {}
    FmtArg(unsigned v) : kind(integer), number(v) {}
    FmtArg(unsigned long v) : kind(integer), number(static_cast<int64_t>(v)) {}
    FmtArg(char c) : kind(character), number(static_cast<unsigned char>(c)) {}
    FmtArg(const char* s) : kind(text), str(s) {}
};

using FmtArgs = std::initializer_list<FmtArg>;

// Formats into out (capacity bytes, always NUL-terminated when capacity > 0;
// longer results are cut). Flags "-+ #0", a width and a precision (each at
// most 99) are honoured. A conversion is copied literally, and its argument
// (if any) kept for the next conversion, when the next argument is of another
// kind or there is none left; %n, a '*' width or precision and unknown
// conversion letters are always copied literally. "%%" gives "%". Returns
// the length written.
int formatCatalogue(char* out, size_t capacity, const char* format, FmtArgs args);

// The sequence of argument kinds that a format's conversions ask for, as the
// letters 'i' (integer), 's' (text) and 'c' (character), into out (NUL
// terminated, cut to capacity). Lets data checks compare a catalogue entry
// with what its callers pass.
void conversionKinds(const char* format, char* out, size_t capacity);

}  // namespace mvqn
