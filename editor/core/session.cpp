/*
 * Holds the start directory, start drive and state directory in globals, an empty string meaning
 * not set; initSession clears them, so it runs first.
 */
#include "editor/core/session.h"

#include <cstring>

namespace mvqn {

char startDirectory[kPathField];
char stateDirectory[kPathField];
int16_t startDrive;

bool noteStartPlace() {
    if (dosGetCurrentDir(0, startDirectory, sizeof startDirectory) < 0) return false;
    startDrive = static_cast<int16_t>(getCurrentDrive());
    return true;
}

bool setStateDirectory(const char* dir) {
    // The 1 counts the terminating NUL; a refused name leaves the earlier one in place.
    if (std::strlen(dir) + 1 > sizeof stateDirectory) return false;
    std::strcpy(stateDirectory, dir);
    return true;
}

void returnToStartPlace() {
    if (startDirectory[0]) dosSetCurrentDir(startDirectory);
    // Setting a directory on DOS does not switch drives, hence this separate step.
    selectDrive(startDrive);
}

const char* lastStateDirectory() { return stateDirectory[0] ? stateDirectory : startDirectory; }

void initSession() {
    startDirectory[0] = 0;
    stateDirectory[0] = 0;
    // Drive 2 is C, counting from 0 = A.
    startDrive = 2;
}

}  // namespace mvqn
