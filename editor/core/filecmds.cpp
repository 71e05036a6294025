#include "editor/core/filecmds.h"

#include <cstring>

#include "editor/common/commands.h"
#include "editor/display/catfmt.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/windows.h"
#include "editor/menus/browser.h"
#include "editor/menus/prompt.h"
#include "editor/services/dosio.h"
#include "editor/text/closefile.h"
#include "editor/text/filetable.h"

namespace mvqn {

namespace {
const char kCreateCancelled[] = "Window create cancelled";
const char kLoadCancelled[] = "File load cancelled";

// Copies name without leading and trailing blanks into out (capacity bytes).
// False when it does not fit: a cut name would name a different file.
bool stripBlanks(const char* name, char* out, size_t capacity) {
    while (*name == ' ' || *name == '\t') ++name;
    size_t n = std::strlen(name);
    while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t')) --n;
    out[0] = 0;
    if (n >= capacity) return false;
    std::memcpy(out, name, n);
    out[n] = 0;
    return true;
}

bool fileExists(const char* name) { return dosGetAttributes(name) >= 0 && !isDirectory(name); }

// Asks on the prompt line whether to create the file, offering y.
bool askToCreate(const char* name) {
    char question[kNameSize + 32];
    formatCatalogue(question, sizeof question, "y to create \xAE%s\xAF: ", {name});
    const char* answer = promptLine(question, "y", kPromptKey);
    return answer && (answer[0] == 'y' || answer[0] == 'Y');
}

// The file exists, or the user lets it be created and it is; otherwise says
// why and that the command is cancelled, and false. created tells which.
bool existsOrCreated(const char* name, const char* cancelled, bool& created) {
    created = false;
    if (fileExists(name)) return true;
    if (!askToCreate(name)) {
        showMessage(cancelled, kMsgPassing);
        return false;
    }
    const int16_t h = dosCreate(name, 0, 0);
    if (h < 0) {
        char text[kNameSize + 32];
        formatCatalogue(text, sizeof text, "Cannot create \xAE%s\xAF: ", {name});
        showMessage(text, kMsgError);
        showMessage(cancelled, kMsgPassing);
        return false;
    }
    dosClose(h);
    created = true;
    return true;
}

// The name chosen in the file browser (catalogue message 65 its prompt),
// empty when the user gave up. The browser took the whole screen.
void browseForName(char* out, size_t capacity) {
    const char* chosen = browseFiles(catalogueMessage(kCatFileToEdit));
    redrawWholeScreen();
    out[0] = 0;
    if (chosen && std::strlen(chosen) < capacity) std::strcpy(out, chosen);
}

// A new window needs a frame and one text row; says so when there is none.
bool roomForNewWindow() {
    if (windowAreaBottom() >= windowAreaTop() + 2) return true;
    showMessage("Size too small, no window created", kMsgPassing);
    return false;
}

}  // namespace

Window* newWindowCommand(WindowDraw drawMode) {
    if (drawMode == drawCancelled) {
        showMessage(kCreateCancelled, kMsgPassing);
        return nullptr;
    }
    if (!roomForNewWindow()) return nullptr;
    char name[kNameSize];
    browseForName(name, sizeof name);
    return newWindowNamed(name, drawMode);
}

Window* newWindowNamed(const char* chosen, WindowDraw drawMode) {
    char name[kNameSize];
    if (!stripBlanks(chosen ? chosen : "", name, sizeof name) || !name[0]) {
        showMessage(kCreateCancelled, kMsgPassing);
        return nullptr;
    }
    if (!roomForNewWindow()) return nullptr;
    saveCaret();
    bool created;
    if (!existsOrCreated(name, kCreateCancelled, created)) return nullptr;
    Window* w = createWindow(name, windowAreaTop(), 0, windowAreaBottom(), kScreenCols - 1, placeAtFront, drawMode);
    if (w && drawMode != drawLater) followCaret();
    return w;
}

void loadFileCommand(Window* w) {
    if (!w) return;
    // The name is the selected text, at most 63 characters; a longer
    // selection is refused rather than cut into another name.
    constexpr int kMaxSelectedName = 63;
    char selected[256] = {};
    if (selWindow && selWindow->fileId >= 0 && selLast >= selFirst) {
        int n = 0;
        for (int32_t p = selFirst; p <= selLast && n < int(sizeof selected) - 1; ++p)
            selected[n++] = char(getChar(selWindow->fileId, p));
        selected[n] = 0;
        if (selLast - selFirst + 1 > n) selected[0] = 0;  // far too long for a name
    }
    char name[kMaxSelectedName + 1];
    if (!stripBlanks(selected, name, sizeof name) || !name[0]) {
        showMessage(kLoadCancelled, kMsgPassing);
        return;
    }
    bool created;
    if (!existsOrCreated(name, kLoadCancelled, created)) return;
    // Open the new file before releasing the old one, so that a file that
    // cannot be opened leaves the window as it was.
    const int16_t fileId = openFile(name);
    if (fileId < 0) {
        if (created) dosDelete(name);
        showMessage(kLoadCancelled, kMsgPassing);
        return;
    }
    if (w->fileId >= 0 && closeFile(w->fileId, closeAsk) == -1) {
        closeFile(fileId, closeDiscard);
        if (created) dosDelete(name);
        showMessage(kLoadCancelled, kMsgPassing);
        return;
    }
    showFileInWindow(w, fileId);
}

}  // namespace mvqn
