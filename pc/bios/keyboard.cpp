// BIOS keyboard: the 16-key queue and the shift state at 0040:0017.
#include "pc/bios.h"
#include "pc/bios/internal.h"
#include "pc/input.h"
#include "pc/memory.h"

namespace pc::bios {

namespace {
constexpr int kQueueSize = 16;
struct KeyQueue {
    uint16_t keys[kQueueSize];  // (scan << 8) | ascii
    int head = 0;               // next key to read
    int count = 0;
};
KeyQueue gQueue;
}  // namespace

void resetKeyboard() {
    gQueue = KeyQueue{};
    pokeb(bda::kSeg, bda::kShiftFlags, 0);
}

bool queueKey(uint8_t ascii, uint8_t scan) {
    if (gQueue.count == kQueueSize) return false;  // a full buffer drops the key
    gQueue.keys[(gQueue.head + gQueue.count) % kQueueSize] = uint16_t((scan << 8) | ascii);
    ++gQueue.count;
    return true;
}

int queuedKeys() { return gQueue.count; }

uint16_t readKey() {
    while (gQueue.count == 0) input::block();
    uint16_t key = gQueue.keys[gQueue.head];
    gQueue.head = (gQueue.head + 1) % kQueueSize;
    --gQueue.count;
    input::activity();
    return key;
}

bool peekKey(uint16_t& key) {
    if (gQueue.count == 0) input::emptyQuery();
    if (gQueue.count == 0) return false;
    input::activity();
    key = gQueue.keys[gQueue.head];
    return true;
}

uint8_t shiftFlags() { return peekb(bda::kSeg, bda::kShiftFlags); }

}  // namespace pc::bios
