// Shows what the PC receives: for each key "key AA SS shift FF" (ASCII, scan
// code, shift flags in hex) and for each mouse event "mouse mask MM buttons B
// x X y Y shift FF" (the wheel's notches in the high byte of B, mask 80).
// Ctrl+Q twice in a row ends it. PC_TEST_CRASH=segv, abort
// or stack (an overflow) makes it crash at the first key, for the terminal restore tests.
// "keytest poll" waits by asking for a key again and again, as an editor
// between keystrokes does, instead of one blocking read. "keytest console"
// only writes a line of console text and waits for a key, without setting a
// video mode, as a program that stops at a missing file does.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/mouse.h"
#include "pc/run.h"

namespace {

constexpr int kFirstLogRow = 3;
constexpr uint8_t kText = 0x07, kTitle = 0x1F, kHelp = 0x0E;
int g_count = 0;

void putLine(int row, const char* text, uint8_t attr) {
    uint8_t cells[160];
    size_t len = std::strlen(text);
    for (int c = 0; c < 80; ++c) {
        cells[2 * c] = c < int(len) ? uint8_t(text[c]) : ' ';
        cells[2 * c + 1] = attr;
    }
    pc::bios::writePage(uint16_t(row * 160), cells, sizeof cells);
}

// New lines come in at the bottom; the log scrolls up.
void logLine(const char* text) {
    int last = pc::bios::textRows() - 1;
    pc::bios::scrollUp(1, kFirstLogRow, 0, last, 79, kText);
    char line[96];
    std::snprintf(line, sizeof line, "%-60s#%04d", text, ++g_count);
    putLine(last, line, kText);
}

void onMouse(uint16_t mask, uint16_t buttons, uint16_t x, uint16_t y) {
    char line[80];
    std::snprintf(line, sizeof line, "mouse mask %02X buttons %u x %u y %u shift %02X", mask, buttons, x, y,
                  pc::bios::shiftFlags());
    logLine(line);
}

volatile int g_depthLimit = 1 << 30;

// Recurses until the stack runs out.
int deep(int n) {
    volatile char frame[4096];
    frame[0] = char(n);
    if (n >= g_depthLimit) return frame[0];
    return deep(n + 1) + frame[0];
}

void crash(const char* how) {
    if (std::strcmp(how, "stack") == 0) std::printf("%d", deep(0));
    if (std::strcmp(how, "abort") == 0) std::abort();
    if (std::strcmp(how, "segv") == 0) std::raise(SIGSEGV);
}

int keytestMain(int argc, char** argv) {
    const char* crashHow = std::getenv("PC_TEST_CRASH");
    bool poll = argc > 1 && std::strcmp(argv[1], "poll") == 0;
    if (argc > 1 && std::strcmp(argv[1], "console") == 0) {
        pc::dos::writeString("keytest: console text \xC9\xCD\xBB, any key ends it\r\n");
        pc::bios::readKey();
        return 3;
    }
    pc::bios::setVideoMode(3);
    putLine(0, " keytest: the keys and mouse events the PC receives", kTitle);
    putLine(1, poll ? " Ctrl+Q twice ends it (polling)" : " Ctrl+Q twice ends it", kHelp);
    pc::bios::setCursorPos(1, 21);
    if (pc::mouse::reset() != 0) {
        bool wheel = pc::mouse::checkWheel() == 0x574D;
        pc::mouse::setEventHandler(wheel ? 0xFF : 0x7F, onMouse);
        pc::mouse::show();
    }
    bool quitPressed = false;
    for (;;) {
        uint16_t k;
        if (poll)
            while (!pc::bios::peekKey(k)) {
            }
        k = pc::bios::readKey();
        uint8_t ascii = uint8_t(k & 0xFF), scan = uint8_t(k >> 8);
        char line[80];
        std::snprintf(line, sizeof line, "key %02X %02X shift %02X", ascii, scan, pc::bios::shiftFlags());
        logLine(line);
        if (crashHow) crash(crashHow);
        bool quit = ascii == 0x11 && scan == 0x10;
        if (quit && quitPressed) break;
        quitPressed = quit;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) { pc::run(argc, argv, keytestMain); }
