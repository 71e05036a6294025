// The terminal host's parts that tests reach: handing decoded input to the
// machine, and the console text as the normal screen gets it afterwards.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "pc/host.h"
#include "pc/host/keydecode.h"

namespace pc {

// Hands one decoded event to the machine: the shift state it came with, then
// the keystroke or the pointer report (clamped to the page of pageRows x 80);
// a paste's brackets open and close the paste.
void deliverInput(const InputEvent& event, int pageRows);

// Hands the first queued event to the machine, and after a pasted key the
// pasted keys behind it that the keyboard buffer has room for; returns the
// last one handed over.
InputEvent deliverQueued(std::deque<InputEvent>& queue, int pageRows);

// Queues decoded input for delivery, one event per input query. A run of
// pointer motions with the same buttons and shift is cut to its last one, so
// a program that is slow to ask does not replay the whole path; wheel
// notches in one direction add up.
void queueInput(std::deque<InputEvent>& queue, const InputEvent& event);

// Tells a program that only waits for input from one that times something
// or works between its queries. One that keeps polling, with nothing done in
// between (no drawing, no work worth the name) and no clock read since its
// last input (or its start), cannot be timing anything: after a few idle
// queries the host may sleep until input arrives instead of waking every few
// milliseconds.
class IdleWatch {
public:
    // What the host does for a query that found nothing: as asked, or block.
    // worked: the program drew or computed since its previous query.
    InputWait wait(InputWait asked, bool worked);
    void clockRead() { clockRead_ = true; }
    void inputDelivered() {
        clockRead_ = false;
        run_ = 0;
    }

    static constexpr int kIdleBeforeSleep = 5;  // idle queries in a row

private:
    int run_ = 0;             // idle queries since the last check, input or work
    bool clockRead_ = false;  // the program read the clock since its last input
};

// Console text (code page 437) as UTF-8 for the normal screen; control codes
// other than CR, LF, tab and backspace are left out.
std::string consoleUtf8(const char* text, size_t length);

}  // namespace pc
