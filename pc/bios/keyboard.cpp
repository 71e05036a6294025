// BIOS keyboard: the 16-key queue and the shift state at 0040:0017.
#include "pc/bios.h"
#include "pc/bios/internal.h"
#include "pc/input.h"
#include "pc/memory.h"

namespace pc::bios {

namespace {
constexpr int kQueueSize = kKeyQueueSize;
struct KeyQueue {
    uint16_t keys[kQueueSize];  // (scan << 8) | ascii
    bool pasted[kQueueSize];    // queued while a paste was open, for a program that asked
    int head = 0;               // next key to read
    int count = 0;
};
KeyQueue gQueue;
bool gPasteAsked = false;  // the program called checkPaste
bool gPasteOpen = false;   // the host is delivering a paste
}  // namespace

void resetKeyboard() {
    gQueue = KeyQueue{};
    gPasteAsked = false;
    gPasteOpen = false;
    pokeb(bda::kSeg, bda::kShiftFlags, 0);
}

bool queueKey(uint8_t ascii, uint8_t scan) {
    if (gQueue.count == kQueueSize) return false;  // a full buffer drops the key
    const int at = (gQueue.head + gQueue.count) % kQueueSize;
    gQueue.keys[at] = uint16_t((scan << 8) | ascii);
    gQueue.pasted[at] = gPasteAsked && gPasteOpen;
    ++gQueue.count;
    return true;
}

void pasteBracket(bool open) {
    gPasteOpen = open;
    input::activity();
}

uint16_t checkPaste() {
    gPasteAsked = true;
    return kPastePresent;
}

bool keyPasted() { return gQueue.count > 0 && gQueue.pasted[gQueue.head]; }

bool pasting() { return gPasteAsked && gPasteOpen; }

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
