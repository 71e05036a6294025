// The last-state file mvqn.las in the start directory: one line naming the
// file the editor ended on, " NAME \r\n".
#pragma once

namespace mvqn {

struct Window;

// The last-state file's name in directory ("C:\DIR" form); out holds
// kPathField + 16 characters.
void lastStatePath(const char* directory, char* out);
// Writes the file in directory (the start directory, "C:\DIR" form). Names
// the window's file; a window without a file (or none) names nothing.
// Failures are ignored.
void writeLastState(const char* directory, const Window* window);
// The same with the name given; null writes an empty name.
void writeLastStateName(const char* directory, const char* name);

}  // namespace mvqn
