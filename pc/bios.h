// BIOS services: video (int 10h), keyboard (int 16h), timer (int 1Ah),
// system configuration (int 15h C0h) and the I/O ports the programs read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::bios {

// ---- Video, int 10h ----------------------------------------------------
int getVideoMode();                         // 0Fh: AL
int getVideoColumns();                      // 0Fh: AH
void setVideoMode(int mode);                // 00h: clears the page, 25 rows, default cursor
void setCursorShape(uint8_t start, uint8_t end);   // 01h (start 20h hides)
void getCursorShape(uint8_t& start, uint8_t& end); // 03h: CH, CL
void setCursorPos(int row, int col);        // 02h, page 0
void getCursorPos(int& row, int& col);      // 03h, page 0
// 06h: lines 0 clears the rectangle (inclusive) with attr.
void scrollUp(int lines, int top, int left, int bottom, int right, uint8_t attr);
void writeCharAttr(uint8_t ch, uint8_t attr, int count);  // 09h at the cursor, cursor stays
void teletype(uint8_t ch);                  // 0Eh: CR, LF, BS, BEL, wrap and scroll
void setBlink(bool blink);                  // 10h/03h: bit 7 = blink (true) or intense background
void loadFont8x8();                         // 11h/12h: rows = scan lines / 8
void selectScanLines(int lines);            // 12h/30h: 200, 350 or 400 (EGA/VGA)
// 1Ah/00h: returns AL; 1Ah when the service exists (VGA), and then
// the active display code (8 = VGA colour, 7 = VGA mono).
int displayCombination(int& activeDisplay);

// Segments of the text page: the monochrome adapter's (mode 7) and the
// colour adapters'.
constexpr uint16_t kMonoPageSegment = 0xB000;
constexpr uint16_t kColourPageSegment = 0xB800;

int textRows();                             // rows of the text page now (25, 43 or 50)
uint16_t pageSegment();                     // kMonoPageSegment in mode 7, else kColourPageSegment
bool blinkEnabled();

// The text page: cells of (character, attribute), 160 bytes a row.
// Programs write the page through writePage so the host knows what changed;
// reading may go straight to page().
void writePage(uint16_t offset, const void* src, size_t bytes);
const uint8_t* page();

// ---- Keyboard, int 16h ----------------------------------------------------
// Keys are (scan << 8) | ascii.
uint16_t readKey();                         // 00h: waits
bool peekKey(uint16_t& key);                // 01h: key stays in the queue
uint8_t shiftFlags();                       // 02h: bits 01 RShift 02 LShift 04 Ctrl 08 Alt
// Paste extension: a program that calls checkPaste (answer 5053h) learns
// from then on, until the keyboard is reset, which keys came from text pasted
// in the terminal. A program that never asks gets them as typed keys.
constexpr uint16_t kPastePresent = 0x5053;
uint16_t checkPaste();
// The key that readKey returns next came from a paste (false when none is
// queued, or the program never asked).
bool keyPasted();
// A paste is under way: more of its keys are still to come, even when none
// is queued yet. False once the paste's last key has been queued.
bool pasting();

// ---- Timer, int 1Ah -----------------------------------------------------------
uint32_t ticks();                           // 00h: 18.2 Hz ticks since midnight

// ---- System configuration, int 15h C0h -------------------------------------------
// Returns the configuration table (length word, model, submodel, revision,
// feature byte 1 ...); feature byte 1 bit 1 set = Micro Channel.
const uint8_t* systemConfiguration();

// ---- Ports -----------------------------------------------------------------------
// 3DAh: CGA status, bit 0 (retrace) toggles on every read, bit 3 vertical retrace.
// 3D8h: CGA mode select (mirrors 0040:0065). 21h: the first PIC's mask.
uint8_t inPort(uint16_t port);
void outPort(uint16_t port, uint8_t value);

}  // namespace pc::bios
