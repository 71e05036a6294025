/*
 * Holds the start-up state shared across the editor and resets it, with drive C as default.
 */
#include "editor/core/session.h"

namespace mvqn {

char startDirectory[kPathField];
int16_t startDrive;
int16_t startupState;
int16_t displayUpdates;
int16_t exitStatus;

void initStartup() {
    startDirectory[0] = 0;
    startDrive = 2;
    startupState = 0;
    displayUpdates = 1;
    exitStatus = 0;
}

}  // namespace mvqn
