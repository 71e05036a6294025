// The menu record and the table of the 17 menus. Entry 0 serves the built-in
// menus (the options menu); entries 1 to 16 come from the ini files.
#pragma once

#include <cstdint>

namespace mvqn {

constexpr int kMenuEntries = 24;            // the title and 23 items
constexpr int kMenuCount = 17;

struct Menu {
    int16_t entryCount;                     // entries stored, the title included
    const char* entryText[kMenuEntries];    // 0 is the title; texts live in the string store
    int16_t entryCommand[kMenuEntries];     // entry 0's command is returned on cancel
    int16_t entryHotkey[kMenuEntries];      // 1-based index of the hot letter, -1 none
};

extern Menu* menuTable[kMenuCount];         // null = not defined

// Menu record 0 allocated and empty, references 1 to 16 cleared.
void initMenuTable();
// The record for menu n (0..16), created empty when it does not exist yet;
// null when n is out of range.
Menu* menuRecord(int n);

}  // namespace mvqn
