#include "pc/input.h"

#include "pc/dos.h"
#include "pc/host.h"
#include "pc/run.h"

namespace pc::input {

namespace {

int gEmptyRun = 0;  // empty queries since the last input activity

// The safe point of a termination request: the program's own thread, at a
// wait for input, where the program expects to be interrupted.
void checkTermination() {
    if (!machine::terminationDeferred()) return;
    // Told already and waiting again: the program cannot wind up by itself.
    if (int taken = machine::terminationTaken()) throw ProgramExit{128 + taken};
    if (int signal = machine::takeTermination()) throw dos::Termination{signal};
}

}  // namespace

void emptyQuery() {
    InputWait wait = gEmptyRun == 0 ? InputWait::check : InputWait::idle;
    if (gEmptyRun < 2) ++gEmptyRun;
    host()->pollInput(wait);
    checkTermination();
}

void activity() { gEmptyRun = 0; }

void block() {
    gEmptyRun = 0;
    host()->pollInput(InputWait::block);
    checkTermination();
}

void reset() { gEmptyRun = 0; }

}  // namespace pc::input
