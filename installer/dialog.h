// Screens from the screen file, the dialog that picks one of their fields,
// and the one-line editor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "installer/screenfile.h"

namespace trevanic {

struct DialogState {
    ScreenEntry screen;
    uint16_t current;
    bool selected;
    uint16_t column, row, width, attribute, hotKey;  // of the selected field
    uint16_t pointerX, pointerY;  // pixels: where the pointer goes for the selected field
};

void ShowScreen(int k);
// The field (1 to fieldCount) the user chose on screen k.
int RunDialog(int k, int initial);
int ShowAndRun(int k, int initial);
// Edits s (capacity cap, storage cap + 1) at (column, row); always true.
bool EditLine(int column, int row, char* s, size_t cap);

}  // namespace trevanic
