// The mouse driver, int 33h. Coordinates are pixels of the virtual 640 x
// (rows*8) screen: x = column * 8, y = row * 8.
#pragma once

#include <cstdint>

namespace pc::mouse {

// Condition mask bits for the event handler (service 0Ch).
constexpr uint16_t kMoved = 0x01, kLeftDown = 0x02, kLeftUp = 0x04, kRightDown = 0x08,
                   kRightUp = 0x10, kMiddleDown = 0x20, kMiddleUp = 0x40;
// Wheel extension: the wheel moved. Reported only to a program that has
// called checkWheel since the last reset.
constexpr uint16_t kWheel = 0x80;
// Button bits (service 03h).
constexpr uint16_t kLeft = 1, kRight = 2, kMiddle = 4;

// Called on the program's thread when the host delivers an event, with the
// condition mask that occurred, the button state and the position.
using Handler = void (*)(uint16_t mask, uint16_t buttons, uint16_t x, uint16_t y);

bool installed();                           // the int 33h vector is set (PC_MOUSE)
uint16_t reset(int* buttons = nullptr);     // 00h: FFFFh when present, else 0
void show();                                // 01h
void hide();                                // 02h
void getStatus(uint16_t& buttons, uint16_t& x, uint16_t& y);  // 03h
void setPosition(uint16_t x, uint16_t y);   // 04h
void setHorizontalRange(uint16_t min, uint16_t max);  // 07h
void setVerticalRange(uint16_t min, uint16_t max);    // 08h
// 0Ah: type 0 software cursor (screen and cursor masks), 1 hardware cursor (scan lines).
void setTextCursor(uint16_t type, uint16_t a, uint16_t b);
void setEventHandler(uint16_t mask, Handler handler);  // 0Ch; null handler removes it
void setMickeyRatio(uint16_t horizontal, uint16_t vertical);  // 0Fh
// 11h, wheel extension: returns 574Dh when the driver has it (0 without a
// mouse) and from then on reports the wheel, until the next reset (00h).
// Wheel movement is signed, positive towards the user (scroll down), one per
// notch: an event handler whose mask has kWheel is called with kWheel in its
// mask and the movement in the high byte of buttons; getStatus's buttons
// carry the movement since the last status read in their high byte
// (-128..127).
uint16_t checkWheel();

// Driver state for the hosts.
bool pointerShown();

}  // namespace pc::mouse
