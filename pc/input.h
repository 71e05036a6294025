// The run of input queries that found nothing. A program that polls (key
// status, peek, DOS input status, mouse status) asks the host to look for
// input on the first empty query of a run and to wait briefly on the later
// ones, so an idle program does not spin and a scripted host can tell "the
// program only checked for typed-ahead keys" from "the program is waiting".
#pragma once

namespace pc::input {

// A query found nothing pending: poll the host (check first, idle after).
void emptyQuery();
// Input was pending, delivered or consumed: the next empty query starts a new run.
void activity();
// A blocking read found nothing pending: wait on the host once.
void block();
// Start-up state (part of resetMachine).
void reset();

}  // namespace pc::input
