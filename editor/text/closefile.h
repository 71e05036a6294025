// Closing a text: the change log and the cut buffer let go of the file's
// bytes first, then the entry, its blocks and its handle go.
#pragma once

#include <cstdint>

namespace mvqn {

// mode 0 save back, 1 ask, 2 close without saving. 0 released (or still
// shared), -1 refused. Saving back arrives with the saving commands; until
// then modes 0 and 1 on a named, changed text refuse.
int closeFile(int16_t fileId, int mode);

}  // namespace mvqn
