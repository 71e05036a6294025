// The terminal host's parts that tests reach: handing decoded input to the
// machine, and the console text as the normal screen gets it afterwards.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "pc/host/keydecode.h"

namespace pc {

// Hands one decoded event to the machine: the shift state it came with, then
// the keystroke or the pointer report (clamped to the page of pageRows x 80).
void deliverInput(const InputEvent& event, int pageRows);

// Queues decoded input for delivery, one event per input query. A run of
// pointer motions with the same buttons and shift is cut to its last one, so
// a program that is slow to ask does not replay the whole path; wheel
// notches in one direction add up.
void queueInput(std::deque<InputEvent>& queue, const InputEvent& event);

// Console text (code page 437) as UTF-8 for the normal screen; control codes
// other than CR, LF, tab and backspace are left out.
std::string consoleUtf8(const char* text, size_t length);

}  // namespace pc
