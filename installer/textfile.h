// The text layer for config.sys and SCANNER.CFG. Reading: CR LF, a lone CR
// and a lone LF each give one line end, Ctrl-Z ends the file. Writing: a line
// end becomes CR LF, and closing a file written as text appends one Ctrl-Z.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trevanic {

constexpr int kTextLineEnd = 0x100;  // told apart from any byte of the file
constexpr int kTextEnd = -1;

struct TextFile {
    int handle = -1;
    bool writing = false;
    bool failed = false;      // a read, write or close went wrong
    bool ended = false;       // Ctrl-Z or the end of the data was reached
    int pushedBack = -2;      // a byte read ahead after a CR; -2 none
    uint8_t buf[512] = {};
    size_t len = 0, pos = 0;
};

void textAttach(TextFile& f, int handle, bool writing);
// The next byte, kTextLineEnd or kTextEnd.
int textRead(TextFile& f);
void textWrite(TextFile& f, const char* chars, size_t count);
void textWriteLineEnd(TextFile& f);
// Flushes, appends Ctrl-Z when writing, closes. False when anything failed.
bool textClose(TextFile& f);

}  // namespace trevanic
