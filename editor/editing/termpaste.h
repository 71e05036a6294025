// Text pasted in the terminal, as the keyboard's paste extension marks it:
// inserted at the caret as it stands, with none of typing's help.
#pragma once

#include <cstdint>

namespace mvqn {

// Reads the paste to its end and inserts it before the caret of selWindow:
// no indentation, no margin break, no overtype; each line end pasted (CR LF,
// CR or LF) becomes the window's (CR LF, or LF for UNIX line ends); one piece
// of the spill file and one change for undo. With no window the paste is
// read and dropped. Called with a pasted key waiting.
void insertPastedText();

}  // namespace mvqn
