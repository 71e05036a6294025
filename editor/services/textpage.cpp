#include "editor/services/textpage.h"

#include "pc/bios.h"

namespace mvqn {

namespace {
constexpr uint16_t kStatusPort = 0x3DA;  // CGA status: bit 0 = horizontal retrace

// Waits for the start of a horizontal retrace. Bounded, so that a status
// port that never changes cannot hang the editor.
void waitRetrace() {
    constexpr int kPatience = 1 << 16;
    for (int i = 0; i < kPatience && (pc::bios::inPort(kStatusPort) & 1); ++i) {
    }
    for (int i = 0; i < kPatience && !(pc::bios::inPort(kStatusPort) & 1); ++i) {
    }
}
}  // namespace

void fillWords(uint16_t value, void* address, size_t count) {
    auto* p = static_cast<uint8_t*>(address);
    const uint8_t lo = uint8_t(value & 0xFF), hi = uint8_t(value >> 8);
    for (size_t i = 0; i < count; ++i) {
        p[2 * i] = lo;
        p[2 * i + 1] = hi;
    }
}

void cgaCopyWords(uint16_t destinationOffset, const uint8_t* source, int count) {
    for (int i = 0; i < count; ++i) {
        waitRetrace();
        pc::bios::writePage(uint16_t(destinationOffset + 2 * i), source + 2 * i, 2);
    }
}

void cgaCopyBytes(uint16_t destinationOffset, const uint8_t* source, int count) {
    for (int i = 0; i < count; ++i) {
        waitRetrace();
        pc::bios::writePage(uint16_t(destinationOffset + i), source + i, 1);
    }
}

}  // namespace mvqn
