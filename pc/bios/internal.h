// What the machine core needs of the BIOS beyond pc/bios.h: start-up state
// and the hooks behind pc::machine.
#pragma once

#include <cstdint>

namespace pc::bios {

// Start-up state from profile(): data area, text page, keyboard, ports.
void resetVideo();
void resetKeyboard();
void resetPorts();

// Keyboard queue (16 keys). Returns false and drops the key when full.
bool queueKey(uint8_t ascii, uint8_t scan);
int queuedKeys();
constexpr int kKeyQueueSize = 16;
// The keys queued from now on came from a paste (open) or were typed.
void pasteBracket(bool open);

// The page, cursor or mode changed.
void touchPage();
uint64_t pageVersion();
bool videoModeSet();
uint32_t videoModeSets();
// Bit 5 of the CGA/MDA mode-select register was written through its port.
void setBlinkFromPort(bool blink);

}  // namespace pc::bios
