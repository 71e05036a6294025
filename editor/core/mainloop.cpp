#include "editor/core/mainloop.h"

#include "editor/core/keytables.h"
#include "editor/core/messages.h"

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
    mouseRingHead = mouseRingTail = 0;
    popupRow = popupCol = 0;
    clickPos = 0;
    clickEventIndex = 0;
    menuLineMenu = 0;
    lastCommand = 0;
    previousCommand = 0;
    hoverHelpShown = 0;
}

void beforeEvent() {
    if (lastMessageKind != kMsgInfo) showMessage("", kMsgPassing);
}

int16_t keyToCommand(uint8_t ascii, uint8_t scan) {
    int16_t command;
    if (ascii == 0) command = extendedCommandTable[scan];
    else if (ascii < 0x80) command = asciiCommandTable[ascii];
    else command = 1;
    if (ascii == '+' && scan == 0x4E) command = 42;
    if (ascii == '-' && scan == 0x4A) command = 43;
    return command;
}

}  // namespace mvqn
