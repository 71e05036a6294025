// The screen table, filled from the installer's screen file (its layout:
// installer/screenreader.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "installer/screenreader.h"

namespace trevanic {

struct ScreenEntry {
    ScreenField* fields;   // kMaxFields records; null when the screen is not loaded
    uint16_t textLength;
    uint16_t fieldCount;   // 1 to kMaxFields once loaded
    const uint8_t* text;   // textLength bytes; null when the screen is not loaded
};

extern uint16_t screenCount;

// Reads a screen file from an open DOS handle positioned at its start. True
// when all its screens were read and are well-formed; a false result leaves
// the screens read before the fault in the table.
bool LoadScreens(int handle);
// The same from bytes in memory (the file's whole contents).
bool LoadScreensFromBytes(const uint8_t* data, size_t size);
// The same from any reader.
bool loadScreensFrom(ScreenReader& in);

// Screen k, or an entry with null text and no fields when k is not loaded.
const ScreenEntry& GetScreen(int k);
// Field j (1 to fieldCount) of screen k; false (outputs 0) when there is none.
bool GetField(int k, int j, uint16_t& column, uint16_t& row, uint16_t& width, uint16_t& attribute,
              uint16_t& hotKey);
void FreeScreens();

}  // namespace trevanic
