#include "editor/core/session.h"

namespace mvqn {

char startDirectory[kPathField];
char stateDirectory[kPathField];
int16_t startDrive;
int16_t startupState;
int16_t displayUpdates;
int16_t exitStatus;

const char* lastStateDirectory() { return stateDirectory[0] ? stateDirectory : startDirectory; }

void initStartup() {
    startDirectory[0] = 0;
    stateDirectory[0] = 0;
    startDrive = 2;
    startupState = 0;
    displayUpdates = 1;
    exitStatus = 0;
}

}  // namespace mvqn
