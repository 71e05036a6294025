// Ending the program, Ctrl-C handling, interrupt vectors and the environment.
#include <cstring>

#include "pc/dos.h"
#include "pc/dos/internal.h"
#include "pc/profile.h"
#include "pc/run.h"

// Both ways of ending here throw, so control unwinds to a catcher instead of returning. The
// environment is a private copy of the host's that resetProcess builds; until it runs, getEnv and
// environment find nothing. Vectors are computed from their number, with no table behind them.
extern char** environ;

namespace pc::dos {

using namespace detail;

namespace {

bool gBreakHandler = false;
std::vector<std::string> gEnv;  // NAME=VALUE, PATH first

bool nameIs(const std::string& entry, const char* name) {
    size_t n = std::strlen(name);
    // The size test keeps entry[n] in range; the '=' test stops PATH from matching PATHEXT=.
    if (entry.size() <= n || entry[n] != '=') return false;
    for (size_t i = 0; i < n; ++i) {
        char a = entry[i], b = name[i];
        if (a >= 'a' && a <= 'z') a = char(a - 32);
        if (b >= 'a' && b <= 'z') b = char(b - 32);
        if (a != b) return false;
    }
    return true;
}

}  // namespace

namespace detail {

void resetProcess() {
    gBreakHandler = false;
    gEnv.clear();
    gEnv.push_back("PATH=" + profile().dosPath);
    for (char** e = environ; e && *e; ++e) {
        std::string s = *e;
        // The host's PATH is dropped in any case, so the profile's stays the only one.
        if (s.find('=') == std::string::npos || nameIs(s, "PATH")) continue;
        gEnv.push_back(s);
    }
}

void ctrlBreakHit() {
    if (gBreakHandler) throw CtrlBreak{};
    writeString("^C\r\n");
    terminate(kCtrlBreakExitStatus);
}

}  // namespace detail

void setCtrlBreakHandler(bool installed) { gBreakHandler = installed; }
bool ctrlBreakHandlerInstalled() { return gBreakHandler; }

uintptr_t getVector(int number) {
    switch (number) {
    case 0x33: return profile().mouse ? 0xC800'0000u + 0x33 * 4 : 0;
    // The BIOS, DOS and DOS's own Ctrl-C and critical-error handlers.
    case 0x10: case 0x13: case 0x16: case 0x1A: case 0x21: case 0x23: case 0x24:
        // Segment in the high word, offset in the low: 21h gives F000:0084.
        return 0xF000'0000u + uintptr_t(number) * 4;
    default: return 0;
    }
}

// Only the low byte survives: 256 ends as 0, -1 as 255.
void terminate(int code) { throw ProgramExit{code & 0xFF}; }

// The result points into gEnv and dangles after the next resetProcess.
const char* getEnv(const char* name) {
    if (!name) return nullptr;
    for (const std::string& e : gEnv)
        if (nameIs(e, name)) return e.c_str() + std::strlen(name) + 1;
    return nullptr;
}

std::vector<std::string> environment() { return gEnv; }

}  // namespace pc::dos
