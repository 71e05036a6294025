#include "editor/services/mousering.h"

namespace mvqn {

MouseEvent mouseEventRing[kMouseRingSize];
int16_t mouseRingHead;
int16_t mouseRingTail;
int16_t pointerX;
int16_t pointerY;

namespace {
int wheelMotion;
int16_t after(int16_t index) { return int16_t(index >= kMouseRingSize - 1 ? 0 : index + 1); }
}  // namespace

void initMouseRing() {
    for (MouseEvent& e : mouseEventRing) e = {};
    wheelMotion = 0;
    emptyMouseRing();
    setPointer(0, 0);
}

void setPointer(int16_t x, int16_t y) {
    pointerX = x;
    pointerY = y;
}

void emptyMouseRing() { mouseRingHead = mouseRingTail = 0; }

void pushMouseEvent(uint16_t mask, uint16_t buttons, uint16_t x, uint16_t y) {
    // Head first, then the entry: the main loop runs between events, never
    // inside one, so it cannot see the half-written entry.
    mouseRingHead = after(mouseRingHead);
    // With head on tail a full ring would look empty and every unread event
    // would be lost.
    if (mouseRingHead == mouseRingTail) mouseRingTail = after(mouseRingTail);
    mouseEventRing[mouseRingHead] = MouseEvent{mask, buttons, x, y};
    setPointer(int16_t(x), int16_t(y));
}

bool mouseEventPending() { return mouseRingTail != mouseRingHead; }

int takeMouseEvent() {
    mouseRingTail = after(mouseRingTail);
    return mouseRingTail;
}

const MouseEvent& mouseEventAt(int index) { return mouseEventRing[index]; }

void addWheelMotion(int notches) {
    const int sum = wheelMotion + notches;
    wheelMotion = sum > 1000 ? 1000 : sum < -1000 ? -1000 : sum;
}

int takeWheelMotion() {
    const int n = wheelMotion;
    wheelMotion = 0;
    return n;
}

}  // namespace mvqn
