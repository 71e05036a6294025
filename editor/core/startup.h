// Start-up and shutdown of the editor, the quit commands and the Ctrl-Break
// recovery, and the process-wide state that start-up sets.
#pragma once

#include <cstdint>

namespace mvqn {

constexpr int kPathField = 81;  // 80 characters and the zero

extern int16_t initialVideoMode;   // the BIOS mode restored at exit (after correction)
extern int16_t videoType;          // 0 EGA mono, 1 CGA or unknown, 2 EGA, 3 VGA
extern char startDirectory[kPathField];  // "C:\DIR" form, current at start-up
extern int16_t startDrive;         // 0 = A
extern int16_t startupState;       // 1 while the start-up window is created (2: out of handles)
extern int16_t displayUpdates;     // 1 when edit operations redraw what they change
extern int16_t commandHelpFile;    // fileId of mvqn.msg, or -1
extern char defaultPattern[kPathField];  // the file browser's default pattern ("*.*")
extern int16_t exitStatus;

// Puts this module's state into its start-up condition.
void initStartup();

// Puts every module of the editor into its start-up state (a fresh editor,
// as at the beginning of editorMain).
void initEditor();

// After the settings are read: the text store set up from the options (the
// buffers option then holds the number of block buffers taken), the change
// log empty.
void initTextStore();

// The editor's entry: runs start-up, the main loop and shutdown, and returns
// the exit status (1 or 5; 1 for a failed start).
int editorMain(int argc, char** argv);

// Steps 1 and 2 of start-up: video probe, mode correction and adapter class.
void probeVideo();

// Commands 5, 48 (askFirst 0) and 49 (askFirst 1): 1 to leave the editor,
// 0 to stay. Writes the last-state file at every attempt.
int quitCommand(int command, int askFirst);

// Restores the video mode, cursor, directory and drive, and removes the
// spill file. Does not end the process.
void shutdownEditor();

// Start-up with a file name other than TEXT.TMP: empties the named file
// (creating it), failures ignored. The file of the window at the head of the
// list is never emptied: that is the text about to be edited.
void emptyNamedFile(const char* name);

// True when argument 2 asks for the direct editing of TEXT.TMP.
bool isTextTmp(const char* name);
// True when argument 1 asks for file-choice mode (a capital Z anywhere).
bool isFileChoice(const char* options);

}  // namespace mvqn
