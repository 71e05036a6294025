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
    closeNotOpen,   // name: a file entry closed that is not open
    closeFailed,    // name, number: the DOS error of the close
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

}  // namespace mvqn
