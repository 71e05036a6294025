#include "pc/memory.h"

#include <sys/mman.h>

#include <cstring>

namespace pc {

namespace {
// One guard segment past the megabyte: a block copy that starts near the top
// and stays within its 64 KiB segment never leaves the array. Whole pages,
// so that clearing can hand them back.
alignas(4096) uint8_t gMemory[kMemorySize + 0x10000];
}  // namespace

uint8_t* farPtr(uint16_t seg, uint16_t off) {
    return gMemory + (linear(seg, off) & (kMemorySize - 1));
}

uint8_t peekb(uint16_t seg, uint16_t off) { return *farPtr(seg, off); }

uint16_t peekw(uint16_t seg, uint16_t off) {
    return uint16_t(peekb(seg, off) | (peekb(seg, uint16_t(off + 1)) << 8));
}

void pokeb(uint16_t seg, uint16_t off, uint8_t v) { *farPtr(seg, off) = v; }

void pokew(uint16_t seg, uint16_t off, uint16_t v) {
    pokeb(seg, off, uint8_t(v));
    pokeb(seg, uint16_t(off + 1), uint8_t(v >> 8));
}

// Pages handed back read as zeros when next touched: a fresh program's
// megabyte is not written through at start-up (a memset where that fails).
void clearMemory() {
    if (::madvise(gMemory, sizeof gMemory, MADV_DONTNEED) != 0) std::memset(gMemory, 0, sizeof gMemory);
}

}  // namespace pc
