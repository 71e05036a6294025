// The host in force and the machine interface that hosts drive.
#include "pc/host.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "pc/bios.h"
#include "pc/bios/internal.h"
#include "pc/input.h"
#include "pc/memory.h"
#include "pc/mouse/internal.h"
#include "pc/run.h"

namespace pc {

namespace {

// Stands in while no host is set (unit tests of one module): nothing ever
// arrives, so a blocking read ends the program as a used-up script would.
class NoHost : public Host {
public:
    void pollInput(InputWait wait) override {
        if (wait == InputWait::block) throw ProgramExit{124};
    }
    uint64_t clockMs() override { return ++ms_; }
    void consoleText(const char*, size_t) override {}
    void shutdown(int) override {}

private:
    uint64_t ms_ = 0;
};

NoHost gNoHost;
Host* gHost = nullptr;
bool gBreakPending = false;
// Written by signal handlers: plain atomic stores only.
volatile sig_atomic_t gTermination = 0;       // asked for, not yet delivered
volatile sig_atomic_t gTerminationTaken = 0;  // delivered to the program
volatile sig_atomic_t gTerminationDeferred = 0;

}  // namespace

Host* host() { return gHost ? gHost : &gNoHost; }
void setHost(Host* h) { gHost = h; }

namespace machine {

void pushKey(uint8_t ascii, uint8_t scan) {
    bios::queueKey(ascii, scan);
    input::activity();
}

void setShiftState(uint8_t bits) {
    uint8_t old = peekb(bda::kSeg, bda::kShiftFlags);
    pokeb(bda::kSeg, bda::kShiftFlags, uint8_t((old & 0xF0) | (bits & 0x0F)));
}

void pasteBracket(bool open) { bios::pasteBracket(open); }

void mouseState(int row, int col, uint16_t buttons) { mouse::hostEvent(row, col, buttons); }
void mouseWheel(int row, int col, int notches) { mouse::hostWheel(row, col, notches); }

void ctrlBreak() {
    gBreakPending = true;
    pokeb(bda::kSeg, 0x71, uint8_t(peekb(bda::kSeg, 0x71) | 0x80));  // BIOS break flag
    input::activity();
}

bool takeCtrlBreak() {
    bool was = gBreakPending;
    gBreakPending = false;
    return was;
}

bool ctrlBreakPending() { return gBreakPending; }

void resetBreak() { gBreakPending = false; }

void requestTermination(int signal) {
    if (!gTermination && !gTerminationTaken) gTermination = signal;
}
bool terminationDeferred() { return gTerminationDeferred != 0; }

namespace {
volatile sig_atomic_t gWake = 0;
volatile sig_atomic_t gWakeFd = -1;
}  // namespace

void requestWake() {
    gWake = 1;
    const int fd = gWakeFd;
    if (fd >= 0) {
        const int saved = errno;
        [[maybe_unused]] const ssize_t r = ::write(fd, "", 1);  // a full pipe wakes already
        errno = saved;
    }
}

bool takeWake() {
    const bool was = gWake != 0;
    gWake = 0;
    return was;
}

void setWakeDescriptor(int fd) { gWakeFd = fd; }
int terminationPending() { return gTermination; }

int takeTermination() {
    int signal = gTermination;
    if (signal) {
        gTerminationTaken = signal;
        gTermination = 0;
    }
    return signal;
}

int terminationTaken() { return gTerminationTaken; }
void deferTermination(bool deferred) { gTerminationDeferred = deferred ? 1 : 0; }

void resetTermination() {
    gTermination = 0;
    gTerminationTaken = 0;
    gTerminationDeferred = 0;
}

CursorState cursor() {
    int row, col;
    uint8_t ps, pe;
    if (mouse::hardwarePointer(row, col, ps, pe)) return CursorState{row, col, ps, pe, (ps & 0x1F) <= (pe & 0x1F)};
    bios::getCursorPos(row, col);
    uint8_t start, end;
    bios::getCursorShape(start, end);
    // Bit 5 of the start line hides the cursor; a start below the end shows none.
    bool visible = !(start & 0x20) && (start & 0x1F) <= (end & 0x1F);
    return CursorState{row, col, start, end, visible};
}

bool videoModeSet() { return bios::videoModeSet(); }
uint32_t videoModeSets() { return bios::videoModeSets(); }
uint64_t pageVersion() { return bios::pageVersion(); }

}  // namespace machine
}  // namespace pc
