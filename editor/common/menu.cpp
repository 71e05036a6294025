#include "editor/common/menu.h"

#include <cstring>

namespace mvqn {

Menu* menuTable[kMenuCount];

namespace {
// The records themselves: a fixed pool, one per menu number.
Menu menuRecords[kMenuCount];
}  // namespace

void initMenuTable() {
    std::memset(menuRecords, 0, sizeof menuRecords);
    for (auto& m : menuTable) m = nullptr;
    menuTable[0] = &menuRecords[0];
}

Menu* menuRecord(int n) {
    if (n < 0 || n >= kMenuCount) return nullptr;
    if (!menuTable[n]) {
        std::memset(&menuRecords[n], 0, sizeof(Menu));
        menuTable[n] = &menuRecords[n];
    }
    return menuTable[n];
}

}  // namespace mvqn
