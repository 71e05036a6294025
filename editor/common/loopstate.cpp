/*
 * Holds the loop's shared variables and the setters that change them; initLoopState also empties
 * the mouse ring, so no old event outlives the reset.
 */
#include "editor/common/loopstate.h"

#include "editor/services/mousering.h"

namespace mvqn {

int16_t popupRow, popupCol;
int32_t clickPos;
int16_t clickEventIndex;
int16_t lastCommand;
int16_t previousCommand;

void setPopupPlace(int row, int col) {
    popupRow = int16_t(row);
    popupCol = int16_t(col);
}

void setClick(int32_t pos, int16_t eventIndex) {
    clickEventIndex = eventIndex;
    clickPos = pos;
}

// clickPos keeps the value of an earlier setClick here.
void setClickEventIndex(int16_t eventIndex) { clickEventIndex = eventIndex; }
void setLastCommand(int16_t command) { lastCommand = command; }
void setPreviousCommand(int16_t command) { previousCommand = command; }

void initLoopState() {
    initMouseRing();
    popupRow = popupCol = 0;
    clickPos = 0;
    clickEventIndex = 0;
    lastCommand = 0;
    previousCommand = 0;
}

}  // namespace mvqn
