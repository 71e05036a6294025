// The spill file, to which every added character is appended, and the
// closing of files. The spill file lives from start-up to shutdown.
#pragma once

#include <cstdint>

namespace mvqn {

extern int16_t spillHandle;     // open for reading and writing; -1 none
extern int32_t spillLength;     // bytes appended; the next goes here
extern char spillPath[80];      // directory part, initially empty
extern char spillName[80];      // the full name the file was created under

// Handle -1, length 0, path and name empty.
void initSpill();
// Chooses "qntemp.add" (bumping its last letter while the name exists, with
// the work-file warning when `noRecurse` is on) and creates it empty.
// 0 on success, -1 when it cannot be created (or the name does not fit).
int createSpillFile();
// Closes and deletes the spill file (shutdown).
void deleteSpillFile();

// The name in the form openFile stores and compares, in a static buffer of 80
// characters (shared with the file browser's result); null when the result
// does not fit in 79 characters.
const char* canonicalName(const char* name);
extern char canonicalBuffer[80];

// mode 0 save back, 1 ask, 2 close without saving. 0 released (or still
// shared), -1 refused. Saving back arrives with the saving commands; until
// then modes 0 and 1 on a named, changed text refuse.
int closeFile(int16_t fileId, int mode);

}  // namespace mvqn
