// Real-mode memory: one megabyte addressed by segment:offset. The interrupt
// vectors, the BIOS data area (segment 0040h), the text page (B800h or B000h)
// and the DOS memory pool all live in it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

constexpr uint32_t kMemorySize = 0x100000;

// Host pointer to seg:off. Accesses past the end of the megabyte wrap, as on a
// real-mode PC; callers that copy blocks stay within one 64 KiB segment.
uint8_t* farPtr(uint16_t seg, uint16_t off);

inline uint32_t linear(uint16_t seg, uint16_t off) { return (uint32_t(seg) << 4) + off; }

uint8_t peekb(uint16_t seg, uint16_t off);
uint16_t peekw(uint16_t seg, uint16_t off);
void pokeb(uint16_t seg, uint16_t off, uint8_t v);
void pokew(uint16_t seg, uint16_t off, uint16_t v);

// Zeroes the whole megabyte (part of resetMachine).
void clearMemory();

// BIOS data area fields (segment 0040h).
namespace bda {
constexpr uint16_t kSeg = 0x0040;
constexpr uint16_t kShiftFlags = 0x17;      // keyboard shift state
constexpr uint16_t kVideoMode = 0x49;       // current BIOS video mode
constexpr uint16_t kColumns = 0x4A;         // word: text columns
constexpr uint16_t kPageSize = 0x4C;        // word: bytes per page
constexpr uint16_t kCursorPos = 0x50;       // word per page: column low, row high
constexpr uint16_t kCursorShape = 0x60;     // word: end line low, start line high
constexpr uint16_t kCrtPort = 0x63;         // word: 3B4h or 3D4h
constexpr uint16_t kModeSelect = 0x65;      // CGA mode-select register copy (3D8h)
constexpr uint16_t kTicks = 0x6C;           // dword: timer ticks since midnight
constexpr uint16_t kRows = 0x84;            // text rows minus one (EGA and later)
constexpr uint16_t kCharHeight = 0x85;      // word: scan lines per character
constexpr uint16_t kEgaSwitches = 0x88;     // EGA feature/switch settings
}  // namespace bda

}  // namespace pc
