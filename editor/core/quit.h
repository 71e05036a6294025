// The quit commands: the question about changed files, closing the front
// window, the last-state file written at every attempt.
#pragma once

namespace mvqn {

// Commands 5, 48 (askFirst 0) and 49 (askFirst 1): 1 to leave the editor,
// 0 to stay. Writes the last-state file at every attempt.
int quitCommand(int command, int askFirst);

}  // namespace mvqn
