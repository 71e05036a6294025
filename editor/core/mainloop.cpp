#include "editor/core/mainloop.h"

#include "editor/core/dosio.h"
#include "editor/core/keytables.h"
#include "editor/core/messages.h"
#include "editor/core/startup.h"
#include "editor/display/screen.h"
#include "editor/display/windows.h"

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

namespace {

// Only the commands that the editor can carry out so far; the others say
// that they have no action yet.
int runCommand(int16_t command) {
    int status = 0;
    switch (command) {
    case 0: case 31: break;
    case 5: case 48: status = quitCommand(command, 0) ? 1 : 0; break;
    case 49: status = quitCommand(command, 1) ? 5 : 0; break;
    case 10:
        redrawRegion(0, 0, screenRows - 1, screenCols - 1);
        refreshRows(0, screenRows - 1);
        break;
    default: showCatalogueMessage(15, kMsgPassing); break;
    }
    previousCommand = command;
    if (command > 0 && command != 31) lastCommand = command;
    return status;
}

}  // namespace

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

int handleKey(uint8_t ascii, uint8_t scan) {
    beforeEvent();
    int16_t command = keyToCommand(ascii, scan);
    popupRow = 4;
    popupCol = 24;
    return runCommand(command);
}

int runMainLoop() {
    for (;;) {
        if (keyWaiting()) {
            uint8_t scan = 0;
            uint8_t ascii = readKey(scan);
            int status = handleKey(ascii, scan);
            if (status) return status;
        }
        // Mouse events have no handling yet: take them so the ring stays current.
        while (mouseRingTail != mouseRingHead)
            mouseRingTail = static_cast<int16_t>((mouseRingTail + 1) % kMouseRingSize);
    }
}

}  // namespace mvqn
