#include "installer/screenfile.h"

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

// A screen is read whole into this record before it is stored.
ScreenRecord scratch;

bool loadOne(ScreenReader& in) {
    ScreenRecord& r = scratch;
    ScreenFault fault = readScreen(in, r);
    // A screen read again loses its earlier entry even when the new one is bad.
    if (r.number != 0) clearEntry(r.number);
    if (fault != ScreenFault::none) return false;
    int k = r.number;
    for (size_t i = 0; i < size_t(r.textLength) + 2; ++i) textStore[k][i] = r.text[i];
    for (uint16_t j = 0; j < r.fieldCount; ++j) fieldStore[k][j] = r.fields[j];
    screenTable[k] = ScreenEntry{fieldStore[k], r.textLength, r.fieldCount, textStore[k]};
    return true;
}

}  // namespace

bool loadScreensFrom(ScreenReader& in) {
    uint8_t n = 0;
    if (readFileHeader(in, n) != ScreenFault::none) return false;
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
