#include "installer/screenfile.h"

#include "installer/screenreader.h"

namespace trevanic {

uint16_t screenCount = 0;

namespace {

// Storage is static: a screen that is read twice reuses its slot, and no
// file can make the loader write outside these tables.
ScreenEntry screenTable[kMaxScreens + 1];
ScreenField fieldStore[kMaxScreens + 1][kMaxFields];
uint8_t textStore[kMaxScreens + 1][kMaxTextLength + 2];
const ScreenEntry kNoScreen = {nullptr, 0, 0, nullptr};

void clearEntry(int k) { screenTable[k] = kNoScreen; }

bool loadOne(ScreenReader& in) {
    uint8_t a = 0, b = 0, k = 0;
    if (!in.next(a) || !in.next(b) || a != 0xFF || b != 0xFF) return false;
    if (!in.next(k) || k < 1 || k > kMaxScreens) return false;
    clearEntry(k);
    uint8_t* text = textStore[k];
    size_t length = 0;
    uint8_t c = 0;
    while (true) {
        if (!in.next(c)) return false;
        if (c == 0) break;
        if (length == size_t(kMaxTextLength)) return false;
        text[length++] = c;
    }
    // A repeat needs a character before it and a count after it.
    for (size_t i = 0; i < length; ++i)
        if (text[i] == 0xFE) {
            if (i == 0 || i + 1 == length) return false;
            ++i;
        }
    if (!in.next(c) || c != 0) return false;
    text[length] = 0;
    text[length + 1] = 0;
    ScreenField* fields = fieldStore[k];
    uint16_t count = 0;
    while (true) {
        if (count == kMaxFields) return false;
        uint8_t v[5];
        for (uint8_t& x : v)
            if (!in.next(x)) return false;
        fields[count++] = ScreenField{v[0], v[1], v[2], v[3], v[4]};
        uint8_t sep = 0;
        if (!in.next(sep)) return false;
        if (sep == 0xFF) break;
        if (sep != 0x00) return false;
    }
    uint8_t ignored = 0;
    in.next(ignored);  // a file may end right after its last separator
    screenTable[k] = ScreenEntry{fields, uint16_t(length), count, text};
    return true;
}

}  // namespace

bool ScreenReader::next(uint8_t& b) {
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

bool loadScreensFrom(ScreenReader& in) {
    uint8_t a = 0, b = 0, n = 0;
    if (!in.next(a) || !in.next(b) || a != 0xFF || b != 0xFF) return false;
    if (!in.next(n)) return false;
    screenCount = n;
    for (int i = 0; i < n; ++i)
        if (!loadOne(in)) return false;
    return true;
}

bool LoadScreensFromBytes(const uint8_t* data, size_t size) {
    ScreenReader in;
    in.data = data;
    in.len = size;
    return loadScreensFrom(in);
}

const ScreenEntry& GetScreen(int k) {
    if (k < 1 || k > kMaxScreens) return kNoScreen;
    return screenTable[k];
}

bool GetField(int k, int j, uint16_t& column, uint16_t& row, uint16_t& width, uint16_t& attribute,
              uint16_t& hotKey) {
    const ScreenEntry& e = GetScreen(k);
    column = row = width = attribute = hotKey = 0;
    if (e.fields == nullptr || j < 1 || j > e.fieldCount) return false;
    const ScreenField& f = e.fields[j - 1];
    column = f.column;
    row = f.row;
    width = f.width;
    attribute = f.attribute;
    hotKey = f.hotKey;
    return true;
}

void FreeScreens() {
    for (int k = 0; k <= kMaxScreens; ++k) clearEntry(k);
    screenCount = 0;
}

}  // namespace trevanic
