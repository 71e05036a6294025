// The mouse event ring: the driver's event handler pushes, the main loop,
// the tracking loops and the one-key question take. One wrap rule for all.
#pragma once

#include <cstdint>

namespace mvqn {

struct MouseEvent {
    uint16_t mask, buttons, x, y;
};
constexpr int kMouseRingSize = 30;

// Read them through the functions below; only this module writes them
// (tests place head and tail to reach the wrap).
extern MouseEvent mouseEventRing[kMouseRingSize];
extern int16_t mouseRingHead;  // newest entry
extern int16_t mouseRingTail;  // latest entry taken

// Where the pointer is (pixels), as the driver last reported it: placed by
// the mouse set-up (setPointer), then followed by every event pushed.
extern int16_t pointerX;
extern int16_t pointerY;

// Every entry cleared, the ring empty, the pointer at 0, 0, no wheel motion.
void initMouseRing();
// The ring empty (head and tail at 0), the entries left as they are.
void emptyMouseRing();
void setPointer(int16_t x, int16_t y);
// A full ring gives up its oldest unread event.
void pushMouseEvent(uint16_t mask, uint16_t buttons, uint16_t x, uint16_t y);
bool mouseEventPending();
// Takes the oldest unread event; returns its index.
int takeMouseEvent();
// The event at index (0 to kMouseRingSize - 1).
const MouseEvent& mouseEventAt(int index);

// Wheel notches (positive towards the user) gathered apart from the ring, so
// that a turn of the wheel never breaks into a drag or a gesture; the main
// loop takes them.
void addWheelMotion(int notches);
// The notches gathered since the last call, and none left.
int takeWheelMotion();

}  // namespace mvqn
