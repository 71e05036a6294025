// The process-wide state that start-up sets and the rest of the editor reads.
#pragma once

#include <cstdint>

#include "editor/services/dosio.h"  // kPathField

namespace mvqn {

extern char startDirectory[kPathField];  // "C:\DIR" form, current at start-up
extern char stateDirectory[kPathField];  // mvqn-edit's directory for mvqn.las and the work file, or empty
extern int16_t startDrive;         // 0 = A
extern int16_t startupState;       // 1 while the start-up window is created (2: out of handles)
extern int16_t displayUpdates;     // 1 when edit operations redraw what they change
extern int16_t exitStatus;

// Where mvqn.las is written: stateDirectory when set, else startDirectory.
const char* lastStateDirectory();

// Puts this state into its start-up condition.
void initStartup();

}  // namespace mvqn
