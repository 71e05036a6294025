// Closing a text: the change log and the cut buffer let go of the file's
// bytes first, then the entry, its blocks and its handle go.
#pragma once

#include <cstdint>

namespace mvqn {

enum CloseMode : int {
    closeSaveBack = 0,  // a changed text is written back without asking
    closeAsk = 1,       // the user is asked whether to write it back
    closeDiscard = 2,   // closed without saving
};

// 0 released (or still shared), -1 refused: cancelled, or the text could not be written back (the
// file on disk as it was, the entry untouched). Only a changed named text is
// written back, through a temporary file beside it (saveTo).
int closeFile(int16_t fileId, CloseMode mode);

}  // namespace mvqn
