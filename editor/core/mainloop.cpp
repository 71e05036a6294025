/*
 * Holds the mouse event ring and the state that the main loop shares with the dispatcher, and sets
 * all of it to zero for a start.
 */
#include "editor/core/mainloop.h"

namespace mvqn {

MouseEvent mouseEventRing[kMouseRingSize];
int16_t mouseRingHead;
int16_t mouseRingTail;
int16_t popupRow, popupCol;
int32_t clickPos;
int16_t clickEventIndex;
int16_t menuLineMenu;
int16_t lastCommand;
int16_t previousCommand;
int16_t hoverHelpShown;

void initMainLoop() {
    for (MouseEvent& e : mouseEventRing) e = {};
    // Equal indexes mark the ring as empty.
    mouseRingHead = mouseRingTail = 0;
    popupRow = popupCol = 0;
    clickPos = 0;
    clickEventIndex = 0;
    menuLineMenu = 0;
    lastCommand = 0;
    previousCommand = 0;
    hoverHelpShown = 0;
}

}  // namespace mvqn
