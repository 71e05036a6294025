#include "pc/input.h"

#include "pc/host.h"

namespace pc::input {

namespace {

int gEmptyRun = 0;  // empty queries since the last input activity

}  // namespace

void emptyQuery() {
    InputWait wait = gEmptyRun == 0 ? InputWait::check : InputWait::idle;
    if (gEmptyRun < 2) ++gEmptyRun;
    host()->pollInput(wait);
}

void activity() { gEmptyRun = 0; }

void block() {
    gEmptyRun = 0;
    host()->pollInput(InputWait::block);
}

void reset() { gEmptyRun = 0; }

}  // namespace pc::input
