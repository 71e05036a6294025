#include "editor/core/quit.h"

#include <cctype>
#include <cstring>

#include "editor/common/commands.h"
#include "editor/config/laststate.h"
#include "editor/core/saving.h"
#include "editor/core/session.h"
#include "editor/display/lowlevel.h"
#include "editor/display/messages.h"
#include "editor/display/windows.h"
#include "editor/menus/prompt.h"
#include "editor/text/filetable.h"

namespace mvqn {

namespace {

// The name of a window's file as the open-file table holds it, or null.
const char* fileNameOf(const Window* w) { return w ? fileName(w->fileId) : nullptr; }

}  // namespace

int quitCommand(int command, int askFirst) {
    // The file named at the end is the head's as the quit began, even when
    // closing it leaves no window to name.
    char headName[kNameSize] = {};
    const char* head = fileNameOf(windowList);
    if (head) std::strncpy(headName, head, kNameSize - 1);

    // A save-and-quit writes the front window's text only: the changes of
    // any other text would be lost without a word, so they are asked about
    // as a plain quit asks about all.
    const int16_t saved = askFirst || !windowList ? -1 : windowList->fileId;
    if (askFirst || windowList) {
        for (Window* w = windowList; w; w = w->next) {
            if (w->fileId < 0 || w->fileId == saved || !isModified(w->fileId)) continue;
            char question[kCatalogueEntrySize * 2];
            formatCatalogueMessage(question, sizeof question, kCatQuitWithChanges, {fileNameOf(w)});
            const char offered[2] = {yesLetter(), 0};
            const char* answer = promptLine(question, offered, kPromptKey);
            if (!answer || std::tolower(static_cast<unsigned char>(answer[0])) != offered[0]) {
                showCatalogueMessage(kCatQuitCancelled, kMsgPassing);
                writeLastState(lastStateDirectory(), w);
                return 0;
            }
            break;
        }
    }

    if (command == kCmdQuit) {
        if (windowList && closeWindow(windowList, closeDiscard, 0) == -1) {
            redrawWholeScreen();
            showCatalogueMessage(kCatQuitCancelled, kMsgPassing);
            writeLastStateName(lastStateDirectory(), headName);
            return 0;
        }
    } else {
        if (saveAs(windowList, command) < 0) {
            writeLastStateName(lastStateDirectory(), headName);
            return 0;
        }
        // The text now goes by the name it was saved under.
        std::strncpy(headName, fileNameOf(windowList), kNameSize - 1);
    }

    resetMouse();
    writeLastStateName(lastStateDirectory(), headName);
    return 1;
}

}  // namespace mvqn
