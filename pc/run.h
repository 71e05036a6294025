// Starting a program on the PC.
#pragma once

namespace pc {

class Host;

using ProgramMain = int (*)(int argc, char** argv);

// Reads the profile, resets the machine, makes the host that PC_HOST asks for
// (the terminal when it is not set), runs the program and ends the process
// with its status. dos::terminate() ends it too. Without PC_HOST, when stdin
// or stdout is not a terminal, it says that the program needs one and ends
// with kNoTerminalStatus before the program starts.
[[noreturn]] void run(int argc, char** argv, ProgramMain program);
constexpr int kNoTerminalStatus = 3;
// As run, with the profile already in force (a launcher that maps the drives
// itself: loadProfile, then its own changes, then setProfile).
[[noreturn]] void runLoaded(int argc, char** argv, ProgramMain program);

// Runs a program in this process on the given host, as run() would, and
// returns its status instead of ending the process (dos::terminate and a used
// up headless script end the program with their status). For tests.
int runHosted(int argc, char** argv, ProgramMain program, Host& host);

// Puts every part of the machine into its start-up state from profile().
void resetMachine();

// Thrown by dos::terminate() to unwind to run() (or to a test harness).
struct ProgramExit { int status; };

}  // namespace pc
