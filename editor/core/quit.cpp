#include "editor/core/quit.h"

#include <cctype>
#include <cstring>

#include "editor/config/lastate.h"
#include "editor/core/commands.h"
#include "editor/core/lowlevel.h"
#include "editor/core/messages.h"
#include "editor/core/session.h"
#include "editor/display/screen.h"
#include "editor/display/windows.h"
#include "editor/services/dosio.h"
#include "editor/services/mousering.h"
#include "editor/text/filetable.h"

namespace mvqn {

namespace {

// A one-key question on the message line, standing in for the prompt line
// until it arrives and answering as it will: the prompt in Info Msgs, the
// offered answer in User Input, then one key. Escape or an extended key
// cancels (0); Enter takes the answer shown; Backspace and Ctrl+Backspace
// empty it; any other key is the answer. A button press on the prompt row
// or below answers y for the left button alone, n for any other.
void showQuestion(int row, const char* prompt, const char* answer) {
    const int last = screenCols - 2;
    openRegion(row, 1, row, last, regionAdd, displayAttr[partInfoMsgs]);
    int col = 1;
    for (const char* p = prompt; *p && col <= last; ++p)
        putCell(row, col++, static_cast<uint8_t>(*p), displayAttr[partInfoMsgs]);
    for (const char* p = answer; *p && col <= last; ++p)
        putCell(row, col++, static_cast<uint8_t>(*p), displayAttr[partUserInput]);
    refreshRows(row, screenRows - 1);
}

char askOneKey(const char* prompt, char offered) {
    const int row = messageLineRow();
    char answer[2] = {offered, 0};
    char result = 0;
    for (bool done = false; !done;) {
        showQuestion(row, prompt, answer);
        for (bool event = false; !event;) {
            if (keyWaiting()) {
                uint8_t scan;
                uint8_t ascii = readKey(scan);
                event = true;
                if (ascii == 0 || ascii == 27) {
                    result = 0, done = true;
                } else if (ascii == '\r') {
                    result = answer[0], done = true;
                } else if (ascii == 8 || ascii == 127) {
                    answer[0] = 0;
                } else {
                    result = static_cast<char>(ascii), done = true;
                }
            } else if (mouseEventPending()) {
                const MouseEvent& e = mouseEventAt(takeMouseEvent());
                if (e.buttons == 0 || e.mask == 1 || e.y / 8 < row) continue;
                result = e.buttons == 1 ? 'y' : 'n';
                event = done = true;
            }
        }
    }
    if (row == screenRows - 1) showMessage("", kMsgPassing);
    return result;
}

// The name of a window's file as the open-file table holds it, or null.
const char* fileNameOf(const Window* w) { return w ? fileName(w->fileId) : nullptr; }

}  // namespace

int quitCommand(int command, int askFirst) {
    // The file named at the end is the head's as the quit began, even when
    // closing it leaves no window to name.
    char headName[kNameSize] = {};
    const char* head = fileNameOf(windowList);
    if (head) std::strncpy(headName, head, kNameSize - 1);

    if (askFirst) {
        for (Window* w = windowList; w; w = w->next) {
            if (w->fileId < 0 || !isModified(w->fileId)) continue;
            char question[kCatalogueEntrySize * 2];
            formatCatalogueMessage(question, sizeof question, kCatQuitWithChanges, {fileNameOf(w)});
            char yes = yesLetter();
            char answer = askOneKey(question, yes);
            if (answer == 0 || std::tolower(static_cast<unsigned char>(answer)) != yes) {
                showCatalogueMessage(kCatQuitCancelled, kMsgPassing);
                writeLastState(startDirectory, w);
                return 0;
            }
            break;
        }
    }

    if (command == kCmdQuit) {
        if (windowList && closeWindow(windowList, 2, 0) == -1) {
            redrawWholeScreen();
            showCatalogueMessage(kCatQuitCancelled, kMsgPassing);
            writeLastStateName(startDirectory, headName);
            return 0;
        }
    } else {
        // Saving before the quit arrives with the save commands.
        showCatalogueMessage(kCatNoAction, kMsgPassing);
        writeLastStateName(startDirectory, headName);
        return 0;
    }

    resetMouse();
    writeLastStateName(startDirectory, headName);
    return 1;
}

}  // namespace mvqn
