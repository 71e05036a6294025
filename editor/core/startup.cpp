#include "editor/core/startup.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "editor/common/commands.h"
#include "editor/common/keytables.h"
#include "editor/common/loopstate.h"
#include "editor/common/menu.h"
#include "editor/common/options.h"
#include "editor/config/colours.h"
#include "editor/config/inifile.h"
#include "editor/config/laststate.h"
#include "editor/config/setoption.h"
#include "editor/core/filecmds.h"
#include "editor/core/input.h"
#include "editor/core/saving.h"
#include "editor/core/searchcmd.h"
#include "editor/core/session.h"
#include "editor/display/layout.h"
#include "editor/display/lowlevel.h"
#include "editor/display/menuline.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/windows.h"
#include "editor/editing/cutpaste.h"
#include "editor/editing/edit.h"
#include "editor/menus/browser.h"
#include "editor/menus/prompt.h"
#include "editor/services/dosio.h"
#include "editor/text/changelog.h"
#include "editor/text/filetable.h"
#include "editor/text/linemarks.h"
#include "editor/text/pieces.h"
#include "editor/text/save.h"
#include "editor/text/spill.h"
#include "editor/text/texterror.h"
#include "editor/text/textsettings.h"
#include "pc/bios.h"
#include "pc/dos.h"

namespace mvqn {

int16_t startupState;

namespace {

constexpr uint8_t kPlainAttr = 7;

// A count of 0 lines makes the BIOS scroll call blank the whole rectangle instead of moving it.
void clearWholeScreen() {
    biosScrollUp(0, 0, 0, pc::bios::textRows() - 1, screenCols - 1, kPlainAttr);
}

// The name of a window's file as the open-file table holds it, or null.
const char* fileNameOf(const Window* w) { return w ? fileName(w->fileId) : nullptr; }

bool equalNames(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    // The loop ends at the first terminator, so this holds just when both names ended together:
    // "AB" against "ABC" compares 0 with 'C' and fails.
    return *a == *b;
}

// A failure of the text store as the editor reports it: most on the message
// line, the missing block buffers on the console (the screen is not set up
// yet), running out of DOS handles as a note for start-up.
void showTextError(const TextError& e) {
    if (showSaveReport(e)) return;
    char text[kCatalogueEntrySize + 2];
    switch (e.fault) {
    case TextFault::readFailed: showMessage("Error reading file (drive door may be open)", kMsgError); break;
    case TextFault::writeFailed: showCatalogueMessage(kCatWriteFailed, kMsgError); break;
    case TextFault::heapLow: showCatalogueMessage(kCatMemoryLow, kMsgError); break;
    case TextFault::heapExhausted:
        showMessage("No memory left for the text's pieces: the editor stops", kMsgError);
        showCatalogueMessage(kCatTextKept, kMsgError, {e.name ? e.name : ""});
        break;
    case TextFault::noBuffers: {
        // The catalogue is read only after the cache exists, so this report
        // cannot count on it.
        const char* format = catalogueMessage(kCatNoBuffers);
        if (!format[0]) format = "Not enough memory for the file buffers (%ld bytes needed)";
        // The size passed keeps two bytes of the buffer back for the CR LF appended next.
        formatCatalogue(text, sizeof text - 2, format, {e.number});
        std::strcat(text, "\r\n");
        consoleWrite(text);
        break;
    }
    case TextFault::badCall: showMessage(e.detail, kMsgError); break;
    case TextFault::nameTooLong:
        std::snprintf(text, kCatalogueEntrySize, "Name too long: %.60s...", e.name);
        showMessage(text, kMsgError);
        break;
    case TextFault::tableFull: showCatalogueMessage(kCatTooManyFiles, kMsgPassing); break;
    case TextFault::outOfHandles:
        // Outside the start-up window step the state is not 1, and this fault then passes without
        // a message.
        if (startupState == 1) startupState = 2;
        break;
    case TextFault::cannotOpen: showCatalogueMessage(kCatCannotOpen, kMsgError, {e.name}); break;
    case TextFault::workFile:
        std::snprintf(text, kCatalogueEntrySize, "%.40s is the editor's work file", e.name);
        showMessage(text, kMsgError);
        break;
    case TextFault::tooLarge:
        std::snprintf(text, kCatalogueEntrySize, "Too large to edit (2 GiB or more): %.40s", e.name);
        showMessage(text, kMsgError);
        break;
    case TextFault::textFull:
        std::snprintf(text, kCatalogueEntrySize, "Not done: %.40s would grow to 2 GiB", e.name);
        showMessage(text, kMsgError);
        break;
    case TextFault::spillFull:
        showMessage("Not done: the work file is full (2 GiB); save and start again", kMsgError);
        break;
    case TextFault::closeNotOpen: showCatalogueMessage(kCatNeverOpened, kMsgError, {e.name}); break;
    case TextFault::closeFailed: showCatalogueMessage(kCatCloseFailed, kMsgError, {e.name, int(e.number)}); break;
    default: break;
    }
}

}  // namespace

void initEditor() {
    setTextReporter(showTextError);
    setTextAsker(askSaveBack);
    initSession();
    startupState = 0;
    initMessages();
    initLoopState();
    initOptions();
    initIniFile();
    initKeyTables();
    initMenuTable();
    initPrompt();
    initSearchCommands();
    initMenuLine();
    initScreen();
    initLayout();
    initSelection();
    initWindows();
    initEditing();
    initCutPaste();
    initLowlevel();
    initSpill();
    initPieces();
    initBrowser();
    initColours();
}

void initTextStore() {
    setTextSettings(textSettingsFromOptions());
    setBuffers(initFileio());
    initLineMarks();
    initChangeLog();
    setProtectedFile(nullptr);
}


// The loop bound takes in the terminator of kName, so "TEXT.TMPX" fails at index 8, and a shorter
// name fails at its own terminator before anything beyond it is read. A name with a path in front
// does not match.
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

// The caller's name is meant in the directory the editor started in: the
// browser may have left another one current, where that name is a file of
// someone else's.
void emptyNamedFile(const char* given) {
    // Three forms are resolved. With the start directory C:\WORK, "A:X" stays as it is, "\X"
    // becomes "C:\X" and "X" becomes "C:\WORK\X". A root such as "C:\" already ends in a backslash
    // and gets no second one.
    char name[sizeof startDirectory + 2 + 128];
    int n;
    if (!given[0] || given[1] == ':')
        n = std::snprintf(name, sizeof name, "%s", given);
    else if (given[0] == '\\')
        n = std::snprintf(name, sizeof name, "%.2s%s", startDirectory, given);
    else {
        const size_t d = std::strlen(startDirectory);
        const char* sep = d && startDirectory[d - 1] == '\\' ? "" : "\\";
        n = std::snprintf(name, sizeof name, "%s%s%s", startDirectory, sep, given);
    }
    // A result that did not fit has been cut and could name a different file, so nothing is
    // created.
    if (n < 0 || n >= int(sizeof name)) return;
    const char* edited = fileNameOf(windowList);
    const char* canonical = canonicalName(name);
    // Must come before dosCreate, which truncates an existing file. The name is made canonical
    // first because the same file can be spelled in several ways.
    if (edited && canonical && equalNames(edited, canonical)) return;
    int16_t h = dosCreate(name, 0, 0);
    if (h >= 0) dosClose(h);
}

namespace {

const char* dosErrorReason(int error) {
    switch (error) {
    case pc::dos::kFileNotFound:
    case pc::dos::kPathNotFound: return "the directory cannot be found";
    case pc::dos::kTooManyOpenFiles: return "too many files are open";
    case pc::dos::kAccessDenied: return "access denied: the directory may not be written";
    case pc::dos::kInvalidDrive: return "the drive is not ready";
    default: return nullptr;
    }
}

// The editor cannot go on without its work file: the user learns where and
// why before it ends, the screen holding the message until a key.
void workFileRefused(int error) {
    const char* name = spillName;
    for (const char* p = spillName; *p; ++p)
        if (*p == '\\' || *p == ':') name = p + 1;
    char directory[sizeof startDirectory + sizeof spillPath];
    if (name != spillName)
        std::snprintf(directory, sizeof directory, "%.*s", int(name - spillName), spillName);
    else
        std::snprintf(directory, sizeof directory, "%s", startDirectory);
    char number[24];
    std::snprintf(number, sizeof number, "DOS error %d", error);
    const char* reason = dosErrorReason(error);
    if (!reason) reason = number;
    char text[sizeof directory + sizeof spillName + 128];
    std::snprintf(text, sizeof text, "Cannot create the work file \"%s\" in %s:\r\n%s.\r\nExiting.\r\n",
                  name[0] ? name : "qntemp.add", directory, reason);
    setCursorPos(10, 0);
    consoleWrite(text);
    consolePressAnyKey();
}

}  // namespace



namespace {
bool rescued = false;  // the texts were rescued on termination: their notes go to the console
}  // namespace

void shutdownEditor() {
    if (videoType == 3) pc::bios::selectScanLines(400);
    pc::bios::setVideoMode(initialVideoMode);
    if (screenSeg == pc::bios::kMonoPageSegment || initialVideoMode == 7) setCursorShape(12, 13);
    else setCursorShape(6, 7);
    clearWholeScreen();
    setCursorPos(0, 0);
    returnToStartPlace();
    // A work file left behind makes the next start show the work-file
    // warning: the user learns here which file it is and why. The screen is
    // given back already, so the console carries it, also after a
    // termination request.
    if (const int16_t error = deleteSpillFile()) {
        char text[kNameSize + 200];
        std::snprintf(text, sizeof text,
                      "The work file %s could not be removed (DOS error %d).\r\n"
                      "Delete it, or the next start shows the work-file warning.\r\n",
                      spillFullName, int(error));
        consoleWrite(text);
    }
    int count = 0;
    const RescueNote* notes = rescued ? rescueNotes(count) : nullptr;
    rescued = false;
    for (int i = 0; i < count; ++i) {
        const RescueNote& n = notes[i];
        char text[3 * kNameSize + 160];
        if (n.kept[0])
            std::snprintf(text, sizeof text,
                          "The text of %s is incomplete: %s holds it without %ld bytes that could not be read%s.\r\n",
                          n.file, n.kept, long(n.missing),
                          n.changed ? " (the file was changed by another program)" : "");
        else
            std::snprintf(text, sizeof text, "The text of %s could not be written to any file.\r\n", n.file);
        consoleWrite(text);
    }
}

namespace {

// The suite's start (options and a name), or mvqn-edit's: directFile opened
// at once, its work file and mvqn.las in stateDir. edited: the main loop ran.
int startEditor(const char* options, const char* fileName, const char* directFile, const char* stateDir,
                bool& edited) {
    edited = false;
    initEditor();

    probeVideo();
    if (!noteStartPlace()) {
        // A cut name would send the last-state file and the return to
        // another directory.
        consoleWrite("The current directory's name is too long.\r\nExiting.\r\n");
        return kExitDone;
    }
    if (stateDir) {
        if (std::strlen(stateDir) + 2 > sizeof spillPath || !setStateDirectory(stateDir)) return kExitDone;
        setSpillDirectory(stateDir);
    }

    if (readSettings() == 1) {
        consoleWrite("Cannot find \"mvqn.ini\" in this directory or the PATH.\r\nExiting.\r\n");
        return kExitDone;
    }
    const bool quitKeyAdded = bindQuitKeyIfNone();

    initWindows();
    initTextStore();
    char lastState[kPathField + 16];
    lastStatePath(lastStateDirectory(), lastState);
    setProtectedFile(lastState);
    consoleWrite("\nback from initFileio");

    setupScreenAndMouse(5, 10, true);
    clearWholeScreen();
    openRegion(0, 0, screenRows - 1, screenCols - 1, regionClear, kPlainAttr);
    int menuRow = menuLineCount >= 0 ? 0 : screenRows - 1;
    redrawRegion(menuRow, 0, menuRow, screenCols - 1);
    refreshRows(menuRow, menuRow);

    loadMessageCatalogue();
    const char* help = findInPath("mvqn.msg");
    openCommandHelp(help);

    const int spill = createSpillFile();
    if (spill < 0) {
        workFileRefused(-spill);
        return kExitDone;
    }

    startupState = 1;
    int16_t exitStatus = 0;
    bool editing = false;
    int startSignal = 0;
    // Ctrl-Break before the main loop gives up the start, as Escape in the
    // browser does, rather than end the program with its work file left; so
    // does an end from outside (nothing has been changed yet).
    pc::dos::setCtrlBreakHandler(true);
    pc::dos::setTerminationHandler(true);
    try {
        if (directFile) {
            // A missing file is offered for creation; nothing is emptied.
            editing = newWindowNamed(directFile, drawWindowNow) != nullptr;
        } else if (isFileChoice(options)) {
            if (newWindowCommand(drawLater)) writeLastState(lastStateDirectory(), windowList);
        } else if (!isTextTmp(fileName)) {
            if (newWindowCommand(drawWindowNow)) {
                emptyNamedFile(fileName);
                editing = true;
            }
        } else {
            int top = menuLineCount > 0 ? 1 : 0;
            int bottom = screenRows - 1 - (menuLineCount < 0 ? 1 : 0);
            editing = createWindow(fileName, top, 0, bottom, screenCols - 1, placeAtBack, drawWindowNow) != nullptr;
        }
    } catch (const pc::dos::CtrlBreak&) {
        editing = false;
    } catch (const pc::dos::Termination& t) {
        editing = false;
        startSignal = t.signal;
    }

    edited = editing;
    if (editing) {
        startupState = 0;
        setCurrentWindow(windowList);
        if (currentWindow) {
            redrawFrames(0);
            refreshRows(0, screenRows - 1);
        }
        showMessage(quitKeyAdded ? kQuitKeyBound : "", kMsgInfo);
        // Told to end from outside, the editor keeps every changed text in a
        // file of its own, then shuts down as after a quit.
        for (;;) {
            pc::dos::setCtrlBreakHandler(true);
            try {
                exitStatus = static_cast<int16_t>(mainLoop());
                break;
            } catch (const pc::dos::Termination& t) {
                setTextReporter(nullptr);
                rescueChangedTexts();
                rescued = true;
                exitStatus = static_cast<int16_t>(128 + t.signal);
                break;
            } catch (const pc::dos::CtrlBreak&) {
                // Whatever was running is abandoned as it stands.
                redrawWholeScreen();
                showCatalogueMessage(kCatInterrupted, kMsgInput);
            }
        }
    } else if (startSignal) {
        exitStatus = static_cast<int16_t>(128 + startSignal);
    } else {
        // No editing session: the suite learns the result from mvqn.las.
        exitStatus = kExitDone;
    }
    startupState = 0;
    shutdownEditor();  // a hang-up that comes again meanwhile must not cut it short
    pc::dos::setTerminationHandler(false);
    return exitStatus;
}

}  // namespace

int editorMain(int argc, char** argv) {
    bool edited;
    return startEditor(argc > 1 ? argv[1] : "", argc > 2 ? argv[2] : "", nullptr, nullptr, edited);
}

int editFileMain(int argc, char** argv) {
    if (argc < 3) return kExitDone;
    bool edited;
    const int status = startEditor("", "", argv[1], argv[2], edited);
    return edited && (status == kExitDone || status == kExitQuitUnsaved) ? 0 : status;
}

}  // namespace mvqn
