// I/O ports, the timer count and the system configuration table.
#include "pc/bios.h"
#include "pc/bios/internal.h"
#include "pc/host.h"
#include "pc/memory.h"
#include "pc/profile.h"

namespace pc::bios {

namespace {
struct PortState {
    uint8_t picMask = 0xB8;
    uint8_t statusReads = 0;  // each status read flips the retrace bits
};
PortState gPorts;

// Where a PC/AT BIOS keeps its configuration table.
constexpr uint16_t kConfigSeg = 0xF000, kConfigOff = 0xE6F5;

uint8_t retraceStatus() {
    ++gPorts.statusReads;
    // Bits 0 (display enable / horizontal retrace) and 3 (vertical retrace)
    // flip together, so any wait for either edge finishes.
    return (gPorts.statusReads & 1) ? 0x09 : 0x00;
}
}  // namespace

void resetPorts() {
    gPorts = PortState{};
    gPorts.picMask = profile().picMask;
    uint8_t table[] = {
        0x08, 0x00,  // length of what follows
        uint8_t(profile().microChannel ? 0xF8 : 0xFC),  // model: PS/2 or AT class
        0x00,        // submodel
        0x00,        // BIOS revision
        uint8_t(0x70 | (profile().microChannel ? 0x02 : 0x00)),  // feature 1, bit 1 = MCA
        0x00, 0x00, 0x00, 0x00,                                   // features 2-5
    };
    for (unsigned i = 0; i < sizeof table; ++i) pokeb(kConfigSeg, uint16_t(kConfigOff + i), table[i]);
}

const uint8_t* systemConfiguration() { return farPtr(kConfigSeg, kConfigOff); }

uint32_t ticks() {
    // 1193180 / 65536 ticks a second; the count wraps at midnight.
    uint64_t ms = host()->clockMs();
    uint32_t t = uint32_t((ms * 1193180ull / 65536ull / 1000ull) % 0x1800B0ull);
    pokew(bda::kSeg, bda::kTicks, uint16_t(t));
    pokew(bda::kSeg, bda::kTicks + 2, uint16_t(t >> 16));
    return t;
}

uint8_t inPort(uint16_t port) {
    switch (port) {
    case 0x3DA:
    case 0x3BA: return retraceStatus();
    case 0x3D8: return peekb(bda::kSeg, bda::kModeSelect);
    case 0x21: return gPorts.picMask;
    default: return 0xFF;
    }
}

void outPort(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3D8:
    case 0x3B8: {
        Adapter a = profile().adapter;
        bool owner = port == 0x3D8 ? a == Adapter::cga : a == Adapter::mda;
        pokeb(bda::kSeg, bda::kModeSelect, value);
        if (owner) setBlinkFromPort((value & 0x20) != 0);
        break;
    }
    case 0x21: gPorts.picMask = value; break;
    default: break;
    }
}

}  // namespace pc::bios
