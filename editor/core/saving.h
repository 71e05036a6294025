// The save command and how the editor shows the steps of saving: the
// messages of the text store's save notices and failures, and its
// save-back question.
#pragma once

#include <cstdint>

#include "editor/text/texterror.h"

namespace mvqn {

struct Window;

// Asks for a name (the file's own offered) and writes the window's text to
// it. way 48 asks before replacing an existing file, 5 appends to it, any
// other replaces it. 0 saved, -1 not saved (said on the message line).
int saveAs(const Window* window, int way);

// Writes the front window's text over its own file and goes on editing it:
// the text, the place in it and undo stay; the file is the text's from then
// on. 0 saved, -1 not saved (said on the message line).
int saveAndGoOnCommand(Window* window);

// The messages of the saving notices and failures (TextFault::writing to
// textKept); false for any other fault.
bool showSaveReport(const TextError& e);

// The save-back question of closeFile: catalogue message 24, the yes letter offered.
TextAnswer askSaveBack(TextQuestion question, const char* name);

}  // namespace mvqn
