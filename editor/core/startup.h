// Start-up and shutdown of the editor and the Ctrl-Break recovery. Where the
// session started is in session.h, the quit commands in quit.h.
#pragma once

#include <cstdint>

namespace mvqn {

// 1 while the start-up window is created (2: the DOS handles ran out meanwhile).
extern int16_t startupState;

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

// mvqn-edit's start: argv[1] the DOS path of the file to edit, opened at
// once (a missing one offered for creation), argv[2] the DOS directory that
// takes the work file and mvqn.las. 0 after a quit, 1 when nothing was
// edited, 128 + N when ended by signal N.
int editFileMain(int argc, char** argv);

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
