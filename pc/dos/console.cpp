// The console device: keyboard input through the BIOS keyboard, output as
// the BIOS teletype draws it, also handed to the host as text. Extended keys
// read through the character services come as 0 and then the scan code.
#include <cstring>

#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/dos/internal.h"
#include "pc/host.h"

namespace pc::dos {

using namespace detail;

namespace {

constexpr uint8_t kCtrlC = 0x03;

int gPendingScan = -1;        // second byte of an extended key
uint8_t gLine[130];           // cooked input line not yet read by handle reads
size_t gLineLength = 0, gLinePos = 0;

bool extended(uint16_t key) {
    uint8_t ascii = key & 0xFF, scan = key >> 8;
    return ascii == 0 || (ascii == 0xE0 && scan != 0);
}

// The BIOS puts a key of 0000 into the queue on Ctrl-Break.
bool breakKey(uint16_t key) { return key == 0; }

void checkBreak() {
    if (machine::takeCtrlBreak()) ctrlBreakHit();
}

// One character from the keyboard, waiting for it.
int nextChar(bool check) {
    if (gPendingScan >= 0) {
        int s = gPendingScan;
        gPendingScan = -1;
        return s;
    }
    uint16_t key;
    if (check) {
        // Wait by polling, so that a Ctrl-Break that arrives meanwhile is seen
        // without a key after it.
        do checkBreak();
        while (!bios::peekKey(key));
        key = bios::readKey();
        if (breakKey(key) || (key & 0xFF) == kCtrlC) ctrlBreakHit();
    } else {
        key = bios::readKey();
    }
    if (extended(key)) {
        gPendingScan = key >> 8;
        return 0;
    }
    return key & 0xFF;
}

void out(const uint8_t* p, size_t n, bool raw) {
    for (size_t i = 0; i < n; ++i) {
        if (p[i] == '\t' && !raw) {
            int row, col;
            bios::getCursorPos(row, col);
            do bios::teletype(' ');
            while (++col % 8);
        } else {
            bios::teletype(p[i]);
        }
    }
    if (Host* h = host()) h->consoleText(reinterpret_cast<const char*>(p), n);
}

void echo(const char* s) { out(reinterpret_cast<const uint8_t*>(s), std::strlen(s), false); }

// A line typed with echo, as DOS's cooked console read takes it. The line
// becomes readable only when Enter ends it, so a Ctrl-C that unwinds from
// the middle throws the typed part away.
void readLine() {
    gLineLength = gLinePos = 0;
    size_t length = 0;
    for (;;) {
        int c = nextChar(true);
        if (c == 0) {
            nextChar(true);  // the scan code of an extended key: not part of a line
            continue;
        }
        if (c == '\r') {
            echo("\r\n");
            gLine[length++] = '\r';
            gLine[length++] = '\n';
            gLineLength = length;
            return;
        }
        if (c == '\b') {
            if (length) {
                --length;
                echo("\b \b");
            }
            continue;
        }
        if (length >= sizeof gLine - 2) {
            echo("\a");
            continue;
        }
        gLine[length++] = uint8_t(c);
        uint8_t ch = uint8_t(c);
        out(&ch, 1, false);
    }
}

}  // namespace

namespace detail {

void resetConsole() {
    gPendingScan = -1;
    gLineLength = gLinePos = 0;
}

long consoleRead(void* buffer, uint16_t count, bool raw) {
    uint8_t* b = static_cast<uint8_t*>(buffer);
    if (raw) {
        for (uint16_t i = 0; i < count; ++i) b[i] = uint8_t(nextChar(false));
        return count;
    }
    if (count == 0) return 0;
    if (gLinePos >= gLineLength) readLine();
    size_t n = gLineLength - gLinePos < count ? gLineLength - gLinePos : count;
    std::memcpy(b, gLine + gLinePos, n);
    gLinePos += n;
    return long(n);
}

void consoleWrite(const void* buffer, uint16_t count, bool raw) {
    out(static_cast<const uint8_t*>(buffer), count, raw);
}

}  // namespace detail

int readCharEcho() {
    int c = nextChar(true);
    if (c != 0 || gPendingScan < 0) {
        uint8_t ch = uint8_t(c);
        out(&ch, 1, false);
    }
    return c;
}

void writeChar(uint8_t ch) { out(&ch, 1, false); }

int directConsoleInput() {
    if (gPendingScan >= 0) return nextChar(false);
    uint16_t key;
    if (!bios::peekKey(key)) return -1;
    return nextChar(false);
}

int readCharRaw() { return nextChar(false); }

int readChar() { return nextChar(true); }

void writeString(const char* text) {
    if (text) out(reinterpret_cast<const uint8_t*>(text), std::strlen(text), false);
}

bool inputStatus() {
    checkBreak();
    if (gPendingScan >= 0) return true;
    uint16_t key;
    if (!bios::peekKey(key)) return false;
    if (breakKey(key) || (key & 0xFF) == kCtrlC) {
        bios::readKey();
        ctrlBreakHit();
    }
    return true;
}

}  // namespace pc::dos
