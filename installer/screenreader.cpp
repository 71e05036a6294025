/*
 * Decodes the screen file as a stream: a caller takes the file header once, then reads one screen
 * after another. Both steps pull single bytes through next, which hides whether they come from
 * memory or a handle. A failed check returns its fault at once and leaves the reader in the middle
 * of the data, so reading cannot pick up again after it.
 */
#include "installer/screenreader.h"

namespace trevanic {

bool ScreenReader::next(uint8_t& b) {
    // Both start at 0, so a file-backed reader fills buf on its first call; a refill overwrites
    // only bytes already taken.
    if (pos == len) {
        if (ended || fill == nullptr) return false;
        long got = fill(handle, buf, sizeof buf);
        if (got <= 0) {
            ended = true;
            return false;
        }
        len = size_t(got);
        pos = 0;
    }
    b = data[pos++];
    return true;
}

const char* describeFault(ScreenFault f) {
    switch (f) {
    case ScreenFault::none: return "no fault";
    case ScreenFault::fileHeader: return "no file header";
    case ScreenFault::screenHeader: return "bad screen header";
    case ScreenFault::endsInText: return "the file ends in the text";
    case ScreenFault::textTooLong: return "text too long";
    case ScreenFault::badRepeat: return "bad repeat";
    case ScreenFault::noSecondZero: return "no second 00h";
    case ScreenFault::endsInField: return "the file ends in a field";
    case ScreenFault::badSeparator: return "bad field separator";
    case ScreenFault::tooManyFields: return "too many fields";
    }
    return "unknown fault";
}

ScreenFault readFileHeader(ScreenReader& in, uint8_t& count) {
    uint8_t a = 0, b = 0;
    count = 0;
    if (!in.next(a) || !in.next(b) || a != 0xFF || b != 0xFF) return ScreenFault::fileHeader;
    if (!in.next(count)) return ScreenFault::fileHeader;
    return ScreenFault::none;
}

ScreenFault readScreen(ScreenReader& in, ScreenRecord& out) {
    out.number = 0;
    out.textLength = 0;
    out.fieldCount = 0;
    uint8_t a = 0, b = 0, k = 0;
    if (!in.next(a) || !in.next(b) || a != 0xFF || b != 0xFF) return ScreenFault::screenHeader;
    if (!in.next(k) || k < 1 || k > kMaxScreens) return ScreenFault::screenHeader;
    out.number = k;
    size_t length = 0;
    uint8_t c = 0;
    while (true) {
        if (!in.next(c)) return ScreenFault::endsInText;
        if (c == 0) break;
        // Tested before storing: 1920 bytes pass, and the last two places of text stay free for
        // the NULs.
        if (length == size_t(kMaxTextLength)) return ScreenFault::textTooLong;
        out.text[length++] = c;
    }
    // A repeat needs a character before it and a count after it.
    for (size_t i = 0; i < length; ++i)
        if (out.text[i] == kTextRepeat) {
            if (i == 0 || i + 1 == length) return ScreenFault::badRepeat;
            // Steps over the count, which may itself be FEh: 41h FEh FEh is one valid repeat, not
            // two.
            ++i;
        }
    if (!in.next(c) || c != 0) return ScreenFault::noSecondZero;
    out.text[length] = 0;
    out.text[length + 1] = 0;
    out.textLength = uint16_t(length);
    uint16_t count = 0;
    while (true) {
        // After the first pass this is reached only when a 00h promised another field, so exactly
        // 80 fields are accepted.
        if (count == kMaxFields) return ScreenFault::tooManyFields;
        uint8_t v[5];
        for (uint8_t& x : v)
            if (!in.next(x)) return ScreenFault::endsInField;
        out.fields[count++] = ScreenField{v[0], v[1], v[2], v[3], v[4]};
        uint8_t sep = 0;
        if (!in.next(sep)) return ScreenFault::endsInField;
        if (sep == 0xFF) break;
        if (sep != 0x00) return ScreenFault::badSeparator;
    }
    uint8_t ignored = 0;
    in.next(ignored);  // a file may end right after its last separator
    out.fieldCount = count;
    return ScreenFault::none;
}

}  // namespace trevanic
