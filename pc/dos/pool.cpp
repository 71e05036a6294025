// The conventional memory pool of services 48h-4Ah. Like DOS, every block
// has a one-paragraph header in front of it, so a pool of P free paragraphs
// offers at most P - 1 to one allocation. The pool ends at A000h.
#include "pc/dos.h"
#include "pc/dos/faults.h"
#include "pc/dos/internal.h"
#include "pc/profile.h"

namespace pc::dos {

using namespace detail;

namespace {

constexpr long kDefaultKiB = 560;
constexpr uint32_t kTop = 0xA000;
constexpr int kMaxBlocks = 128;

struct Block {
    uint32_t header;  // segment of the header; the program gets header + 1
    uint32_t paragraphs;
};

uint32_t gBase = kTop;
Block gBlocks[kMaxBlocks];  // in address order
int gCount = 0;

// Paragraphs free after block i (i = -1: from the pool's start).
uint32_t gapAfter(int i) {
    uint32_t start = i < 0 ? gBase : gBlocks[i].header + 1 + gBlocks[i].paragraphs;
    uint32_t end = i + 1 < gCount ? gBlocks[i + 1].header : kTop;
    return end - start;
}

uint16_t largestFree() {
    uint32_t best = 0;
    for (int i = -1; i < gCount; ++i)
        if (gapAfter(i) > best) best = gapAfter(i);
    return uint16_t(best ? best - 1 : 0);
}

int findBlock(uint16_t segment) {
    for (int i = 0; i < gCount; ++i)
        if (gBlocks[i].header + 1 == segment) return i;
    return -1;
}

}  // namespace

namespace detail {

void resetPool() {
    long kib = profile().memoryKiB > 0 ? profile().memoryKiB : kDefaultKiB;
    uint32_t paragraphs = uint32_t(kib) * 64;
    if (paragraphs > kTop - 0x0100) paragraphs = kTop - 0x0100;
    gBase = kTop - paragraphs;
    gCount = 0;
}

}  // namespace detail

int allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest) {
    largest = largestFree();
    if (int f = faults::hit(faults::Op::allocate)) return -f;
    if (gCount < kMaxBlocks) {
        for (int i = -1; i < gCount; ++i) {
            if (gapAfter(i) < uint32_t(paragraphs) + 1) continue;
            uint32_t header = i < 0 ? gBase : gBlocks[i].header + 1 + gBlocks[i].paragraphs;
            for (int j = gCount; j > i + 1; --j) gBlocks[j] = gBlocks[j - 1];
            gBlocks[i + 1] = Block{header, paragraphs};
            ++gCount;
            segment = uint16_t(header + 1);
            largest = largestFree();
            return 0;
        }
    } else {
        largest = 0;
    }
    return -kInsufficientMemory;
}

int freeMemory(uint16_t segment) {
    if (int f = faults::hit(faults::Op::freeMemory)) return -f;
    int i = findBlock(segment);
    if (i < 0) return -kInvalidBlock;
    for (int j = i; j + 1 < gCount; ++j) gBlocks[j] = gBlocks[j + 1];
    --gCount;
    return 0;
}

int resizeMemory(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
    largest = 0;
    if (int f = faults::hit(faults::Op::resizeMemory)) return -f;
    int i = findBlock(segment);
    if (i < 0) return -kInvalidBlock;
    uint32_t most = gBlocks[i].paragraphs + gapAfter(i);
    largest = uint16_t(most > 0xFFFF ? 0xFFFF : most);
    if (paragraphs > most) return -kInsufficientMemory;
    gBlocks[i].paragraphs = paragraphs;
    return 0;
}

}  // namespace pc::dos
