// The spill file, to which every added character is appended. It lives from
// start-up to shutdown.
#pragma once

#include <cstdint>

namespace mvqn {

// Written only here: the file grows through appendSpill.
extern int16_t spillHandle;     // open for reading and writing; -1 none
extern int32_t spillLength;     // bytes appended; the next goes here
extern char spillPath[80];      // directory part, initially empty
extern char spillName[80];      // the full name the file was created under
extern char spillFullName[80];  // the same in canonical form (drive and directory), or as created

// Handle -1, length 0, path and name empty.
void initSpill();
// The work file goes into dir (a backslash added when it ends in none); dir
// leaves room for that backslash and the zero in spillPath.
void setSpillDirectory(const char* dir);
// Chooses "qntemp.add" (bumping its last letter while the name exists, with
// the work-file warning when the noRecurse setting is on) and creates it empty.
// 0 on success; when it cannot be created -(the DOS error), spillName naming
// the file tried; -1 when the name does not fit.
int createSpillFile();
// Closes and deletes the spill file (shutdown): 0, or the DOS error of the
// delete, when the file is left behind (spillName still names it).
int16_t deleteSpillFile();

bool spillFileOpen();

// Appends count bytes at the end of the spill file through the cache, a
// block at a time; returns where they start. bytes must not point into the
// block cache (a block written may take its buffer).
int32_t appendSpill(const uint8_t* bytes, int32_t count);
// Rubout: the last byte appended is taken back.
void takeBackSpillByte();
// One byte at the end is left unused, so that a piece ending there no
// longer ends at the spill file's end.
void skipSpillByte();

}  // namespace mvqn
