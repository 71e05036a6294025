#include "editor/core/startup.h"

#include "editor/core/commands.h"
#include <cctype>
#include <cstring>

#include "editor/config/inifile.h"
#include "editor/config/lastate.h"
#include "editor/config/options.h"
#include "editor/services/dosio.h"
#include "editor/core/keytables.h"
#include "editor/core/lowlevel.h"
#include "editor/core/input.h"
#include "editor/core/mainloop.h"
#include "editor/core/messages.h"
#include "editor/display/layout.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/windows.h"
#include "editor/menus/menu.h"
#include "editor/text/changelog.h"
#include "editor/text/filetable.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"
#include "editor/text/textsettings.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/memory.h"

namespace mvqn {

int16_t initialVideoMode;
int16_t videoType;
char startDirectory[kPathField];
int16_t startDrive;
int16_t startupState;
int16_t displayUpdates;
int16_t commandHelpFile;
char defaultPattern[kPathField];
int16_t exitStatus;

namespace {

constexpr uint8_t kPlainAttr = 7;

void clearWholeScreen() {
    biosScrollUp(0, 0, 0, pc::bios::textRows() - 1, screenCols - 1, kPlainAttr);
}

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

bool equalNames(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

}  // namespace

void initEditor() {
    initStartup();
    initMessages();
    initMainLoop();
    initOptions();
    initIniFile();
    initKeyTables();
    initMenuTable();
    initScreen();
    initLayout();
    initSelection();
    initWindows();
    initLowlevel();
    initSpill();
    initPieces();
}

void initTextStore() {
    setTextSettings(textSettingsFromOptions());
    buffers = initFileio();
    initChangeLog();
}

void initStartup() {
    initialVideoMode = 3;
    videoType = 1;
    startDirectory[0] = 0;
    startDrive = 2;
    startupState = 0;
    displayUpdates = 1;
    commandHelpFile = -1;
    std::strcpy(defaultPattern, "*.*");
    exitStatus = 0;
}

bool isTextTmp(const char* name) {
    static const char kName[] = "TEXT.TMP";
    for (size_t i = 0; i < sizeof kName; ++i) {
        char c = name[i];
        if (std::toupper(static_cast<unsigned char>(c)) != kName[i]) return false;
        if (c == 0) return true;
    }
    return false;
}

bool isFileChoice(const char* options) { return std::strchr(options, 'Z') != nullptr; }

void emptyNamedFile(const char* name) {
    const char* edited = fileNameOf(windowList);
    const char* canonical = canonicalName(name);
    if (edited && canonical && equalNames(edited, canonical)) return;
    int16_t h = dosCreate(name, 0, 0);
    if (h >= 0) dosClose(h);
}

void probeVideo() {
    int mode = pc::bios::getVideoMode();
    if (mode == 4) mode = 3;
    else if (mode == 5 || mode == 6) mode = 2;
    if (mode != pc::bios::getVideoMode()) pc::bios::setVideoMode(mode);
    initialVideoMode = static_cast<int16_t>(mode);
    screenSeg = mode == 7 ? 0xB000 : 0xB800;

    switch (pc::peekb(pc::bda::kSeg, pc::bda::kEgaSwitches) & 0x0F) {
    case 9: videoType = 2; break;
    case 10: case 11: videoType = 0; break;
    default: videoType = 1; break;
    }
    int active = 0;
    if (pc::bios::displayCombination(active) == 0x1A) {
        videoType = 3;
        screenSeg = 0xB800;
    }
}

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
                writeLastState(w);
                return 0;
            }
            break;
        }
    }

    if (command == kCmdQuit) {
        if (windowList && closeWindow(windowList, 2, 0) == -1) {
            redrawWholeScreen();
            showCatalogueMessage(kCatQuitCancelled, kMsgPassing);
            writeLastStateName(headName);
            return 0;
        }
    } else {
        // Saving before the quit arrives with the save commands.
        showCatalogueMessage(kCatNoAction, kMsgPassing);
        writeLastStateName(headName);
        return 0;
    }

    resetMouse();
    writeLastStateName(headName);
    return 1;
}

void shutdownEditor() {
    if (videoType == 3) pc::bios::selectScanLines(400);
    pc::bios::setVideoMode(initialVideoMode);
    if (screenSeg == 0xB000 || initialVideoMode == 7) setCursorShape(12, 13);
    else setCursorShape(6, 7);
    clearWholeScreen();
    setCursorPos(0, 0);
    if (startDirectory[0]) dosSetCurrentDir(startDirectory);
    selectDrive(startDrive);
    deleteSpillFile();
}

int editorMain(int argc, char** argv) {
    const char* options = argc > 1 ? argv[1] : "";
    const char* fileName = argc > 2 ? argv[2] : "";
    initEditor();

    probeVideo();
    if (dosGetCurrentDir(0, startDirectory, sizeof startDirectory) < 0) {
        // A cut name would send the last-state file and the return to
        // another directory.
        consoleWrite("The current directory's name is too long.\r\nExiting.\r\n");
        return kExitDone;
    }
    startDrive = static_cast<int16_t>(getCurrentDrive());

    if (readSettings() == 1) {
        consoleWrite("Cannot find \"mvqn.ini\" in this directory or the PATH.\r\nExiting.\r\n");
        return kExitDone;
    }

    initWindows();
    initTextStore();
    consoleWrite("\nback from initFileio");

    setupScreenAndMouse(5, 10, true);
    clearWholeScreen();
    openRegion(0, 0, screenRows - 1, screenCols - 1, regionClear, kPlainAttr);
    int menuRow = menuLineCount >= 0 ? 0 : screenRows - 1;
    redrawRegion(menuRow, 0, menuRow, screenCols - 1);
    refreshRows(menuRow, menuRow);

    loadMessageCatalogue();
    const char* help = findInPath("mvqn.msg");
    commandHelpFile = help ? openFile(help) : -1;

    if (createSpillFile() < 0) return kExitDone;

    startupState = 1;
    bool editing = false;
    if (isFileChoice(options)) {
        if (newWindowCommand(4)) writeLastState(windowList);
    } else if (!isTextTmp(fileName)) {
        if (newWindowCommand(1)) {
            emptyNamedFile(fileName);
            editing = true;
        }
    } else {
        int top = menuLineCount > 0 ? 1 : 0;
        int bottom = screenRows - 1 - (menuLineCount < 0 ? 1 : 0);
        editing = createWindow(fileName, top, 0, bottom, screenCols - 1, 1, 1) != nullptr;
    }

    if (editing) {
        startupState = 0;
        currentWindow = windowList;
        if (currentWindow) {
            redrawFrames(0);
            refreshRows(0, screenRows - 1);
        }
        showMessage("", kMsgInfo);
        for (;;) {
            pc::dos::setCtrlBreakHandler(true);
            try {
                exitStatus = static_cast<int16_t>(mainLoop());
                break;
            } catch (const pc::dos::CtrlBreak&) {
                // Whatever was running is abandoned as it stands.
                abandonTracking();
                redrawWholeScreen();
                showCatalogueMessage(kCatInterrupted, kMsgInput);
                displayUpdates = 1;
            }
        }
    } else {
        // No editing session: the suite learns the result from mvqn.las.
        exitStatus = kExitDone;
    }
    startupState = 0;
    shutdownEditor();
    return exitStatus;
}

}  // namespace mvqn
