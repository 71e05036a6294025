// The seam between the emulated PC and the world. A host delivers input into
// the machine (keys, shift state, mouse, Ctrl-Break) and shows its text page.
// The programs never see which host they run on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

enum class InputWait {
    check,  // a first query found nothing pending: look, do not wait
    idle,   // the program keeps polling and nothing is pending: wait briefly
    block,  // a blocking read: wait until something arrives
};

class Host {
public:
    virtual ~Host() = default;
    // Called by the machine when a program asks for input and none is
    // pending. The host pushes what it has through the machine interface.
    virtual void pollInput(InputWait wait) = 0;
    // Monotonic milliseconds: DOS time, BIOS ticks and delays run on it.
    virtual uint64_t clockMs() = 0;
    // Text the program wrote to the DOS console (standard output).
    virtual void consoleText(const char* text, size_t length) = 0;
    // The program is ending with this status: show the last screen, put the
    // terminal back. Called exactly once.
    virtual void shutdown(int status) = 0;
};

// The host in force; set by pc::run or by a test.
Host* host();
void setHost(Host* h);

// ---- What hosts push into the machine ------------------------------------------
namespace machine {
void pushKey(uint8_t ascii, uint8_t scan);     // into the BIOS keyboard queue (16 keys)
void setShiftState(uint8_t bits);              // 0040:0017 modifier bits 01 02 04 08
// Text pasted in the terminal begins (the keys pushed from now on are its
// own) or ends; see pc::bios::checkPaste.
void pasteBracket(bool open);
// The pointer is at the cell (row, col) with these buttons held (mouse::kLeft ...).
// The driver works out the condition mask and calls the program's handler.
void mouseState(int row, int col, uint16_t buttons);
// The wheel turned by notches (positive towards the user, i.e. scroll down)
// with the pointer at (row, col).
void mouseWheel(int row, int col, int notches);
void ctrlBreak();                              // Ctrl-Break / Ctrl-C from the keyboard
// Returns and clears a pending Ctrl-Break (used by the DOS console checks).
bool takeCtrlBreak();
bool ctrlBreakPending();                       // looks without clearing
void resetBreak();                             // no break pending (resetMachine)

// Termination from outside (the terminal host's SIGTERM, SIGHUP, SIGINT,
// SIGQUIT, or the terminal going away). While the program takes it itself
// (pc::dos::setTerminationHandler), a host records the request with
// requestTermination, which only stores the number and so may be called
// from a signal handler, and returns from its wait; the program then sees
// pc::dos::Termination thrown at its next wait for input. Later requests
// are the same request (a hang-up often comes twice) and change nothing.
// Without a handler the host ends the process at once, as before.
void requestTermination(int signal);
bool terminationDeferred();                    // the program takes the request itself
int terminationPending();                      // the signal asked for, or 0; looks only
int takeTermination();                         // the pending signal, now delivered; or 0
int terminationTaken();                        // the signal delivered, or 0
void deferTermination(bool deferred);
void resetTermination();                       // none pending, not deferred (resetMachine)

// A wait for input that something other than input must end (a signal the
// program polls for, as a file about to change): requestWake may be called
// from a signal handler; it writes a byte to the descriptor the host gave
// (its wait watches it) and the host's wait returns, takeWake telling why.
void requestWake();
bool takeWake();                               // a wake was asked since the last take
void setWakeDescriptor(int fd);                // -1: none

// ---- What hosts read to show the machine ------------------------------------------
// Page cells as (char, attr) pairs, textRows() rows of 80; see pc/bios.h.
struct CursorState { int row, col; uint8_t start, end; bool visible; };
CursorState cursor();
bool videoModeSet();     // the program has set a video mode (else console text is kept)
uint32_t videoModeSets();  // how often it has: console text after the last one is kept
uint64_t pageVersion();  // grows whenever the page, the cursor or the mode changes
}  // namespace machine

// The two hosts (pc/host/terminal.cpp, pc/host/headless.cpp); each call
// makes a new host that the caller owns.
Host* makeTerminalHost();
Host* makeHeadlessHost();

}  // namespace pc
