// The main loop and the input events: keys through the key tables, mouse
// events from the driver's ring (services/mousering.h) through the screen
// region they hit. The globals shared with the dispatcher are in
// common/loopstate.h.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

// Polls keys and the mouse ring until a command ends the editor; returns
// that command's status. pc::dos::CtrlBreak passes through to start-up.
int mainLoop();

// Brings the standing message back unless the latest message was of kind 0.
void beforeEvent();

// Handles one key; returns 0 to go on or the exit status.
int handleKey(uint8_t ascii, uint8_t scan);

// One mouse event of the ring, by index; 0 to go on or the exit status.
int handleMouseEvent(int index);

// True when the ring holds an event not yet taken. With processKeys, a
// waiting key is read first and only a motion command is carried out.
bool pollMouse(bool processKeys);
// The position (row, col) where all buttons are up.
void waitButtonRelease(int& row, int& col);
// After a press: 0 when the buttons are released (a clean click), non-zero
// when a key is waiting or another button joined. releaseCol, when given,
// gets the column of the release.
int isCleanClick(int* releaseCol = nullptr);
// The mouse wheel: the window under the pointer scrolls scrollRate lines a
// notch, towards the end of its text for notches towards the user, as the
// left frame's line scroll does.
void wheelScroll(int notches);
// The shift state folded into three bits: 1 shift, 2 Ctrl, 4 Alt.
int mouseModifier();

}  // namespace mvqn
