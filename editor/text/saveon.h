// Saving a text over its own file and going on editing it. The save goes
// as every save over an existing file goes (a temporary file beside it, the
// old file stepping aside); afterwards the text is the file written, as if
// just opened: one piece over its bytes, read through a handle on it,
// watched anew, unchanged for isModified. Positions stay, so windows, the
// selection and the line marks stay. What the change log and the cut buffer
// hold of the old file's bytes is re-pointed at the same bytes in the new
// file, and where the new file does not hold them (deleted text) copied to
// the spill file first, so undo reads what it read before the save.
#pragma once

#include <cstdint>

namespace mvqn {

// 1 saved, the text now read from the file written; 0 not saved (reported),
// the text, the change log and the cut buffer read as before.
int saveAndGoOn(int16_t fileId);

}  // namespace mvqn
