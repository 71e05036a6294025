#include "editor/common/loopstate.h"

#include "editor/services/mousering.h"

namespace mvqn {

int16_t popupRow, popupCol;
int32_t clickPos;
int16_t clickEventIndex;
int16_t lastCommand;
int16_t previousCommand;
int16_t hoverHelpShown;

void initMainLoop() {
    initMouseRing();
    popupRow = popupCol = 0;
    clickPos = 0;
    clickEventIndex = 0;
    lastCommand = 0;
    previousCommand = 0;
    hoverHelpShown = 0;
}

}  // namespace mvqn
