// Where the session started and where its state goes: the directory and
// drive that start-up found current (given back at shutdown) and mvqn-edit's
// state directory. Only the functions below write them.
#pragma once

#include <cstdint>

#include "editor/services/dosio.h"  // kPathField

namespace mvqn {

extern char startDirectory[kPathField];  // "C:\DIR" form, current at start-up
extern char stateDirectory[kPathField];  // mvqn-edit's directory for mvqn.las and the work file, or empty
extern int16_t startDrive;               // 0 = A

// Notes the current directory and drive; false (the drive not noted) when
// the directory's name does not fit.
bool noteStartPlace();
// Keeps dir as the state directory; false when it does not fit.
bool setStateDirectory(const char* dir);
// Back to the directory and drive start-up noted.
void returnToStartPlace();

// Where mvqn.las is written: stateDirectory when set, else startDirectory.
const char* lastStateDirectory();

// Puts this state into its start-up condition.
void initSession();

}  // namespace mvqn
