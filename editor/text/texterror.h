// How the text store reports a failure. It never shows anything itself: each
// failure is a TextError handed to the one reporter the program installs
// (the editor turns each into its message), at the moment it happens, so a
// message still comes before whatever the failing call does next. Calls
// that can fail also say so in their return value.
#pragma once

#include <cstdint>

namespace mvqn {

enum class TextFault : uint8_t {
    readFailed,     // a block could not be read; the block reads as zeros
    writeFailed,    // a changed spill block could not be written back
    heapLow,        // the piece heap is nearly used up; the operation goes on
    heapExhausted,  // name: the spill file kept; no piece record at all, the program ends after the report
    noBuffers,      // number: bytes the block buffers need; the program ends after the report
    badCall,        // detail: what a caller asked that cannot be (a negative position ...)
    nameTooLong,    // name: the name as given
    tableFull,      // every file entry is in use
    outOfHandles,   // DOS has no file handle left
    cannotOpen,     // name
    tooLarge,       // name: a file of 2 GiB or more
    textFull,       // name: an edit would make the text 2 GiB or more; nothing changed
    spillFull,      // the spill file would pass 2 GiB; nothing changed
    workFile,       // name: the editor's own spill file
    closeNotOpen,   // name: a file entry closed that is not open
    closeFailed,    // name, number: the DOS error of the close
    changedOnDisk,  // name: another program changed the file; bytes not cached are lost to the text
    // Saving. The notices (writing, written, saveProgress, closeCancelled)
    // are no failures but go the same way, so the user sees how it went.
    writing,         // name, number: the length of the text
    written,         // name, number: the length of the text
    saveProgress,    // number: percent written
    closeCancelled,  // the save-back question was cancelled
    writeProtected,  // the disk is write-protected or not ready
    cannotWrite,     // name, number: the DOS error
    writeShort,      // a write failed or came back short (disk full)
    noWriteBuffer,   // not even 64 bytes for the write buffer
    deleteFailed,    // name, number: the old file could not be put aside or deleted
    renameFailed,    // name, number: the new text could not take the name
    textKept,        // name: a complete copy of the text was left in this file
    oldKept,         // name: the old file's bytes were left in this file
    partialLeft,     // name: a cut-off copy that could not be deleted
    textIncomplete,  // name: the file that holds what could be read (null: none), number: bytes left out
    ownFile,         // name, number: the target is the editor's work file (0) or last-state file (1)
};

struct TextError {
    TextFault fault;
    const char* name = nullptr;
    long number = 0;
    const char* detail = nullptr;
};

using TextReporter = void (*)(const TextError&);

// null: failures go unreported.
void setTextReporter(TextReporter reporter);
void reportTextError(const TextError& error);

// While held, reports other than saveProgress wait (eight at most, their
// names copied) and go out in order at the release: a save first puts its
// files in order and only then lets the user know, since a message may wait
// for a key and a termination request can arrive at that wait.
void holdTextReports();
void releaseTextReports();

// A question the text store asks the user, answered through the one asker
// the program installs: saveBack (name: the file) asks whether to write a
// changed text back when it is closed.
enum class TextQuestion : uint8_t { saveBack };
enum TextAnswer : int { kAnswerCancel = 0, kAnswerYes = 1, kAnswerNo = 2, kAnswerOther = 3 };
using TextAsker = TextAnswer (*)(TextQuestion question, const char* name);

// null: every question counts as cancelled.
void setTextAsker(TextAsker asker);
TextAnswer askText(TextQuestion question, const char* name);

}  // namespace mvqn
