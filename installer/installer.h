// The installer's main flow: the order of its steps, the meaning of each
// screen's fields, and the exit codes.
#pragma once

namespace trevanic {

// The program: sets up the display and runs the installation; never returns
// (the program always ends through Terminate).
int installerMain(int argc, char** argv);

[[noreturn]] void Main();
void MainDialog();
bool LoadScreenFile();
void ChooseBootDrive();
void EnsureBootDisk();
void EnsureInstallDir();
void ConfirmConfigChange();
// Clears the screen, restores the display and ends with this exit code.
[[noreturn]] void Terminate(int code);

// Every module of the installer in its start-up state (for tests).
void resetInstaller();

}  // namespace trevanic
