// Search and replace as the user meets them: the prompts, the texts kept
// from one command to the next, the jump to a match and the window placed
// around it. The sweeps themselves are in editor/text/search.h.
#pragma once

#include <cstdint>

#include "editor/text/search.h"

namespace mvqn {

struct Window;

// The texts as typed, offered again by the next prompt (NUL-terminated).
extern char searchTyped[kSearchTextMax + 1];
extern char replaceTyped[kSearchTextMax + 1];
extern char replacementTyped[kSearchTextMax + 1];

// Nothing typed yet.
void initSearchCommands();

// kind 0 asks for the text, 1 searches for the selection, 2 for the kept
// text again. 1 when found (or the prompt was escaped), else 0.
int searchText(int kind, Window* window);
// Commands 19 (kind 0) and 27 (kind 1): with searchMode 3 on through the
// windows behind until one finds, and that window brought to the front.
void searchCommand(Window* window, int kind);
// Command 66: the selection searched for with searchMode set to mode for
// this search only.
void searchWithMode(Window* window, int mode);

// Command 20.
void replaceText(Window* window);

// The row of window that a jump puts the found line on: linesOverFind, at
// most half the text rows.
int rowsOverFind(const Window* window);

}  // namespace mvqn
