// Reading the screen file, byte by byte, from memory or from a DOS handle.
// The installer's loader and the screen compiler's dump both read through
// here, so the two accept and reject exactly the same files.
//
// File layout (all single bytes): FFh FFh N, then N times: FFh FFh k (screen
// 1 to 199), the encoded text (no 00h, at most 1920 bytes), 00h 00h, field
// records of five bytes (column, row, width, attribute, hot key) each followed
// by 00h (another follows) or FFh (the last) and one ignored byte.
// Encoded text: FEh n repeats the byte before it n more times; 1Eh is skipped.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trevanic {

constexpr int kMaxScreens = 199;
constexpr int kMaxFields = 80;
constexpr int kMaxTextLength = 1920;
constexpr uint8_t kTextRepeat = 0xFE, kTextSkip = 0x1E;

struct ScreenField {
    uint16_t column, row, width, attribute, hotKey;
};

struct ScreenReader {
    const uint8_t* data = buf;  // the bytes not yet taken: memory, or buf
    size_t len = 0, pos = 0;
    // Refills buf from a file; null for bytes in memory. Kept a plain
    // function so that the reader needs nothing of the PC.
    long (*fill)(int handle, uint8_t* buf, uint16_t count) = nullptr;
    int handle = -1;
    bool ended = false;
    uint8_t buf[512] = {};

    // False once the data is used up.
    bool next(uint8_t& b);
};

// Why a file is rejected.
enum class ScreenFault {
    none,
    fileHeader,     // not FFh FFh N
    screenHeader,   // not FFh FFh k with k from 1 to 199
    endsInText,
    textTooLong,
    badRepeat,      // an FEh with no byte before it or no count after it
    noSecondZero,   // the text end is a single 00h
    endsInField,
    badSeparator,
    tooManyFields,
};
const char* describeFault(ScreenFault f);

// One screen as the file holds it.
struct ScreenRecord {
    uint8_t number;        // 0 until the screen's header is read
    uint16_t textLength;
    uint8_t text[kMaxTextLength + 2];  // textLength bytes, then two NULs
    uint16_t fieldCount;
    ScreenField fields[kMaxFields];
};

// The file header: the number of screens that follow.
ScreenFault readFileHeader(ScreenReader& in, uint8_t& count);
// The next screen. The number is set as soon as the header is read, so a
// caller knows which screen a fault belongs to.
ScreenFault readScreen(ScreenReader& in, ScreenRecord& out);

}  // namespace trevanic
