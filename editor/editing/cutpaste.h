// Moving and copying the selected text as a whole: cut, copy, paste,
// exchange, the two-step duplicate and extract, and the mouse's drag copy
// and move.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

// Duplicate and extract mode, armed by the first press of command 2 or 3.
extern int16_t duplicateMode, extractMode;

void initCutPaste();

// Characters first..last of window's file into the cut buffer (through the
// spill file); the caret goes to first.
void copySelection(Window* window, int32_t first, int32_t last);
void pasteCut();
void exchangeWithCut();
void transferText(Window* src, int32_t first, int32_t last, Window* dst, int32_t dstPos, int move);
// Where pasted text goes at pos, by selUnit; never between CR and LF.
int32_t pastePosition(int16_t fileId, int32_t pos);
// Commands 2 and 3: first press arms, second press copies or moves.
void duplicateCommand();
void extractCommand();
// Escape: true when duplicate or extract mode was on (both now off).
bool endDuplicateExtract();

}  // namespace mvqn
