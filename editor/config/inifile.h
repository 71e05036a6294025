// Reading mvqn.ini (required, current directory or PATH) and qnlocal.ini
// (optional, current directory), the string store of menu texts and the
// redefinition table.
#pragma once

#include <cstdint>

namespace mvqn {

constexpr int kStringStoreSize = 8192;
extern char stringStore[kStringStoreSize];
extern int16_t stringStoreFill;
extern const char* redefinitionTable[56];   // commands 200..255; nothing reads it

// String store empty, redefinitions cleared.
void initIniFile();
// 0, or 1 when mvqn.ini cannot be found. Console messages (with their key
// waits) report bad items.
int readSettings();
// The name itself when it exists, else the first PATH directory that holds
// it (in a static buffer), else null.
const char* findInPath(const char* name);
// Appends a text and its zero to the string store, cut where the store ends
// (cut reports that);
// null when not even the zero fits.
const char* storeString(const char* text, int length, bool* cut = nullptr);
// Puts a text and its zero at offset of the store without claiming the room
// (the options menu's texts, made again each time, after the stored ones);
// the caller keeps it inside the store.
const char* placeInStore(int offset, const char* text, int length);

}  // namespace mvqn
