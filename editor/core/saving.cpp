/*
 * Saves a window's text for the commands and puts the text store's reports and its save-back
 * question into words. saveAs asks for a name, checks the target and only then calls saveTo;
 * saveAndGoOnCommand writes to the text's own name and refreshes the windows that show it. Both
 * return 0 only after a successful write. The small helpers at the top format names, show messages
 * and read one-key answers for the rest.
 */
#include "editor/core/saving.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "editor/common/commands.h"
#include "editor/display/messages.h"
#include "editor/display/window.h"
#include "editor/editing/edit.h"
#include "editor/menus/prompt.h"
#include "editor/services/dosio.h"
#include "editor/text/filetable.h"
#include "editor/text/save.h"
#include "editor/text/saveon.h"
#include "pc/dos.h"

namespace mvqn {

namespace {

constexpr int kFileExists = 80;  // DOS: the file exists

// A name between guillemets, so that fitMessage can shorten it.
struct Quoted {
    // Room for a name of kNameSize - 1 characters, the two guillemets and the final zero; a null
    // name gives an empty pair.
    char text[kNameSize + 4];
    explicit Quoted(const char* name) { std::snprintf(text, sizeof text, "\xAE%s\xAF", name ? name : ""); }
};

// Catalogue message n with a quoted name (and a number), shortened by fitMessage(extra).
void formatNamed(char* out, size_t capacity, int n, const char* name, long number, int extra) {
    Quoted q(name);
    formatCatalogueMessage(out, capacity, n, {q.text, number});
    fitMessage(out, extra);
}

// The buffer is twice a catalogue entry, because the name makes the entry longer before fitMessage
// shortens it.
void showNamed(int n, int kind, const char* name, long number = 0, int extra = 0) {
    char text[kCatalogueEntrySize * 2];
    formatNamed(text, sizeof text, n, name, number, extra);
    showMessage(text, kind);
}

// One key on the prompt line with letter offered; 0 when cancelled.
char askKey(const char* question, char letter) {
    // Only the first character of the answer counts, so an empty answer also gives 0 and reads as
    // cancelled.
    const char offered[2] = {letter, 0};
    const char* answer = promptLine(question, offered, kPromptKey);
    return answer ? answer[0] : 0;
}

// text with the quoted name for %s, shortened to fit, as an error message.
void showQuoted(const char* text, const char* name, int kind = kMsgError) {
    // text serves as the format string: it must hold exactly one %s, and a literal percent sign
    // must be doubled.
    Quoted q(name);
    char message[kCatalogueEntrySize * 2];
    std::snprintf(message, sizeof message, text, q.text);
    fitMessage(message, 0);
    showMessage(message, kind);
}

// Only the answer is made small, so yesLetter has to be a small letter for the comparison to hold.
// The cast keeps characters above 127 within what tolower accepts.
bool isYes(char answer) { return answer && std::tolower(uint8_t(answer)) == yesLetter(); }

}  // namespace

bool showSaveReport(const TextError& e) {
    switch (e.fault) {
    case TextFault::writing: showNamed(kCatWriting, kMsgInfo, e.name, e.number); return true;
    case TextFault::written: showNamed(kCatWritten, kMsgInfo, e.name, e.number); return true;
    case TextFault::saveProgress: showCatalogueMessage(kCatWriteProgress, kMsgInfo, {int(e.number)}); return true;
    case TextFault::closeCancelled: showCatalogueMessage(kCatCloseCancelled, kMsgInfo); return true;
    case TextFault::writeProtected: showCatalogueMessage(kCatWriteProtected, kMsgError); return true;
    case TextFault::cannotWrite: showNamed(kCatCannotWrite, kMsgError, e.name, e.number); return true;
    case TextFault::writeShort: showCatalogueMessage(kCatWriteFailed, kMsgError); return true;
    case TextFault::noWriteBuffer: showCatalogueMessage(kCatNoMemory, kMsgError); return true;
    case TextFault::deleteFailed: showNamed(kCatCannotDelete, kMsgError, e.name); return true;
    case TextFault::renameFailed: showNamed(kCatCannotRename, kMsgError, e.name); return true;
    case TextFault::textKept: showNamed(kCatTextKept, kMsgError, e.name); return true;
    // The catalogue has no words for these.
    case TextFault::oldKept: showQuoted("The old file was kept in %s", e.name); return true;
    case TextFault::partialLeft: showQuoted("%s could not be removed: it may hold part of the text only", e.name); return true;
    case TextFault::changedOnDisk: showQuoted("%s was changed on disk by another program", e.name); return true;
    case TextFault::textIncomplete: {
        // Without a name there is no file to mention, so the message needs no formatting.
        if (!e.name) {
            showMessage("The text is incomplete and could not be written to any file", kMsgError);
            return true;
        }
        char text[kCatalogueEntrySize];
        // Formatted in two passes: this one fills in the number and turns %%s into %s, which
        // showQuoted then replaces with the name. For 512 the result ends in "(512 bytes
        // unreadable); the rest is in %s".
        std::snprintf(text, sizeof text, "The text is incomplete (%ld bytes unreadable); the rest is in %%s", e.number);
        showQuoted(text, e.name);
        return true;
    }
    case TextFault::ownFile: {
        // The catalogue has no word for this.
        Quoted q(e.name);
        char text[kCatalogueEntrySize * 2];
        // e.number is a flag here, not a count: non-zero means the last-state file, zero the work
        // file.
        std::snprintf(text, sizeof text, "%s is the editor's %s: the text is not saved there", q.text,
                      e.number ? "last-state file" : "work file");
        fitMessage(text, 0);
        showMessage(text, kMsgError);
        return true;
    }
    default: return false;
    }
}

TextAnswer askSaveBack(TextQuestion, const char* name) {
    char question[kCatalogueEntrySize * 2];
    formatNamed(question, sizeof question, kCatSaveChanges, name, 0, 2);
    char answer = askKey(question, yesLetter());
    // Tested before the letters, since 0 stands for a cancelled question; a key that is neither
    // yes nor no is reported separately as kAnswerOther.
    if (!answer) return kAnswerCancel;
    char letter = char(std::tolower(uint8_t(answer)));
    if (letter == yesLetter()) return kAnswerYes;
    if (letter == noLetter()) return kAnswerNo;
    return kAnswerOther;
}

int saveAndGoOnCommand(Window* window) {
    if (!window || !isFileOpen(window->fileId)) return -1;
    const int16_t id = window->fileId;
    char name[kNameSize];
    // A local copy, so that the closing message does not depend on the table's entry after the
    // save.
    std::snprintf(name, sizeof name, "%s", fileName(id));
    if (!name[0]) {
        // The catalogue has no words for this.
        showMessage("This text has no file of its own: F2 saves it under a name", kMsgPassing);
        return -1;
    }
    // Taken before saveAndGoOn, because the loop below hands refreshChangeMark the state from
    // before the save.
    const int wasModified = isModified(id);
    const int32_t length = fileLength(id);
    showNamed(kCatWriting, kMsgInfo, name, length);
    if (!saveAndGoOn(id)) {
        showCatalogueMessage(kCatNotSaved, kMsgInfo);
        return -1;
    }
    // Several windows can show the same text, so each one with this file id is refreshed.
    for (Window* w = windowList; w; w = w->next)
        if (w->fileId == id) refreshChangeMark(w, wasModified);
    char text[kCatalogueEntrySize];
    // The first of two passes again: a length of 1200 gives "%s saved, 1200 characters", and
    // showQuoted adds the name.
    std::snprintf(text, sizeof text, "%%s saved, %ld characters", long(length));
    showQuoted(text, name, kMsgPassing);
    return 0;
}

int saveAs(const Window* window, int way) {
    if (!window || !isFileOpen(window->fileId)) return -1;
    const int16_t id = window->fileId;
    char current[kNameSize];
    std::snprintf(current, sizeof current, "%s", fileName(id));
    const char* reply = promptLine(catalogueMessage(kCatSaveAs), current, kPromptText);
    if (!reply) {
        showCatalogueMessage(kCatNotSaved, kMsgInfo);
        return -1;
    }
    // A bare name is a file beside the current one.
    char target[kNameSize];
    // A reply with a backslash or colon is used as typed. Otherwise the directory part of current,
    // last backslash included, goes in front: C:\TEXT\A.TXT and the reply B.TXT give dir 8 and
    // C:\TEXT\B.TXT. When current has no backslash, dir is 0 and the reply stands alone.
    if (!std::strpbrk(reply, "\\:")) {
        const char* slash = std::strrchr(current, '\\');
        int dir = slash ? int(slash - current) + 1 : 0;
        std::snprintf(target, sizeof target, "%.*s%s", dir, current, reply);
    } else {
        std::snprintf(target, sizeof target, "%s", reply);
    }
    // Before the question whether to replace it: the answer cannot matter.
    if (refuseOwnFile(target)) {
        showCatalogueMessage(kCatNotSaved, kMsgInfo);
        return -1;
    }
    const int attributes = dosGetAttributes(target);
    // A negative result is taken as no such file, so the attribute bits are tested only when
    // exists is true.
    const bool exists = attributes >= 0;
    if (exists && (attributes & pc::dos::kReadOnly)) {
        showNamed(kCatReadOnly, kMsgError, target);
        showNamed(kCatCannotWrite, kMsgInfo, target, pc::dos::kAccessDenied);
        return -1;
    }
    if (exists && way == kCmdSaveQuit) {
        char question[kCatalogueEntrySize * 2];
        formatNamed(question, sizeof question, kCatOverwrite, target, 0, 2);
        // The no letter is offered, and anything but a yes, cancelling included, gives up before
        // the target is touched.
        if (!isYes(askKey(question, noLetter()))) {
            showNamed(kCatCannotWrite, kMsgInfo, target, kFileExists);
            return -1;
        }
    }
    // The length of the text, not of the target: after an append the report still counts this
    // text's characters only.
    const int32_t length = fileLength(id);
    showNamed(kCatWriting, kMsgInfo, target, length);
    if (!saveTo(id, target, way == kCmdSaveQuit5 ? 1 : 0)) {
        // Only the appending save shows the number in saveError; the other ways end with the plain
        // not-saved message.
        if (way == kCmdSaveQuit5) showNamed(kCatCannotWrite, kMsgInfo, target, saveError);
        else showCatalogueMessage(kCatNotSaved, kMsgInfo);
        return -1;
    }
    showNamed(kCatWritten, kMsgInfo, target, length);
    // The text takes the new name only after a successful write, so each refusal or failure above
    // leaves the old one. quitCommand reads the new name back for the last-state file.
    setFileName(id, target);
    return 0;
}

}  // namespace mvqn
