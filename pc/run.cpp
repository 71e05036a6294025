// Starting a program: profile, a fresh machine, a host, the exit status.
#include "pc/run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "pc/bios/internal.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/input.h"
#include "pc/memory.h"
#include "pc/mouse/internal.h"
#include "pc/profile.h"

namespace pc {

namespace {

// A program that let an interrupt escape its handler ends as one stopped by it.
constexpr int kBreakStatus = 130;

// The environment is asked before the profile, so a recognised PC_HOST value decides whatever the
// profile says.
bool wantHeadless() {
    const char* h = std::getenv("PC_HOST");
    if (h && std::strcmp(h, "headless") == 0) return true;
    if (h && std::strcmp(h, "terminal") == 0) return false;
    if (profile().headless) return true;
    return !(isatty(0) && isatty(1));
}

// Turns each way a program can end into a status: its return value, the status it carried in
// ProgramExit, or 128 plus the signal number, so signal 15 gives 143. Other exceptions pass
// through.
int runProgram(int argc, char** argv, ProgramMain program) {
    try {
        return program(argc, argv);
    } catch (const ProgramExit& e) {
        return e.status;
    } catch (const dos::CtrlBreak&) {
        return kBreakStatus;
    } catch (const dos::Termination& t) {
        return 128 + t.signal;
    }
}

// Started from a pipe, a file or a job without a terminal, and not asked
// to run headless: the program would read an empty script and end at once.
// It says why, before it has touched any file.
[[noreturn]] void refuseWithoutTerminal(const char* argv0) {
    const char* name = argv0 && *argv0 ? argv0 : "the program";
    if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
    std::fprintf(stderr,
                 "%s needs a terminal: its standard input and output must be a terminal.\n"
                 "To run it without one, from a script of keys, set PC_HOST=headless and\n"
                 "PC_SCRIPT=FILE (one action a line: key Enter, text \"...\", screen FILE, ...).\n",
                 name);
    std::exit(kNoTerminalStatus);
}

}  // namespace

// Needs the profile in place. Memory is cleared first so that it cannot wipe what the later steps
// store there, and video comes before the mouse because the driver takes its vertical range from
// bios::textRows().
void resetMachine() {
    clearMemory();
    bios::resetVideo();
    bios::resetKeyboard();
    bios::resetPorts();
    machine::resetBreak();
    machine::resetTermination();
    mouse::resetDriver();
    input::reset();
    dos::resetState();
}

int runHosted(int argc, char** argv, ProgramMain program, Host& h) {
    Host* previous = host();
    setHost(&h);
    resetMachine();
    int status = runProgram(argc, argv, program);
    if (auto* headless = dynamic_cast<HeadlessHost*>(&h)) status = headless->endStatus(status);
    h.shutdown(status);
    setHost(previous);
    return status;
}

void run(int argc, char** argv, ProgramMain program) {
    loadProfile();
    runLoaded(argc, argv, program);
}

void runLoaded(int argc, char** argv, ProgramMain program) {
    if (profile().noTerminal) refuseWithoutTerminal(argc > 0 ? argv[0] : nullptr);
    std::unique_ptr<Host> h;
    if (!wantHeadless()) h.reset(makeTerminalHost());
    HeadlessHost* headless = nullptr;
    if (!h) {
        headless = static_cast<HeadlessHost*>(makeHeadlessHost());
        h.reset(headless);
    }
    setHost(h.get());
    resetMachine();
    if (headless && !headless->error().empty()) {
        // A broken script runs nothing, but leaves the (blank) screen.
        std::fprintf(stderr, "%s\n", headless->error().c_str());
        headless->shutdown(2);
        std::exit(2);
    }
    int status = runProgram(argc, argv, program);
    if (headless) status = headless->endStatus(status);
    h->shutdown(status);
    setHost(nullptr);
    h.reset();
    std::exit(status);
}

}  // namespace pc
