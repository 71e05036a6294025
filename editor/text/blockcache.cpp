#include "editor/text/blockcache.h"

#include <cstring>

#include "editor/services/dosio.h"
#include "editor/text/texterror.h"

namespace mvqn {

BlockBuf blockHeaders[kMaxBuffers];
BlockBuf* hashChains[kHashChains];
int16_t nextVictim;
uint8_t* blockMemory;
int32_t blockReads;
int32_t blockFailures;

namespace {

int16_t cacheBuffers;   // buffers in the block memory
BufferReuseHook reuseHook = nullptr;

int chainOf(int16_t handle, int32_t blockNo) {
    return int(((uint32_t(blockNo) & 0x7FFF) + 13u * uint32_t(uint16_t(handle))) % kHashChains);
}

void unlink(BlockBuf* b) {
    if (b->prev)
        b->prev->next = b->next;
    else
        hashChains[chainOf(b->handle, b->blockNo)] = b->next;
    if (b->next) b->next->prev = b->prev;
    b->next = b->prev = nullptr;
}

void linkAtHead(BlockBuf* b) {
    BlockBuf*& head = hashChains[chainOf(b->handle, b->blockNo)];
    b->prev = nullptr;
    b->next = head;
    if (head) head->prev = b;
    head = b;
}

void forgetSpansIn(const BlockBuf* b) {
    if (reuseHook) reuseHook(b->data);
}

// False when the block could not be written; it then stays changed.
bool writeBack(BlockBuf* b) {
    int32_t written = -1;
    if (dosSeek(b->handle, b->blockNo * kBlockSize, 0) >= 0)
        written = dosWriteFar(b->handle, b->data, kBlockSize);
    if (written < kBlockSize) return false;
    b->dirty = 0;
    return true;
}

}  // namespace

void setBufferReuseHook(BufferReuseHook hook) { reuseHook = hook; }

void initBlockCache(uint8_t* memory, int16_t buffers) {
    blockMemory = memory;
    cacheBuffers = buffers;
    for (auto& c : hashChains) c = nullptr;
    for (int i = 0; i < kMaxBuffers; ++i) {
        BlockBuf& b = blockHeaders[i];
        b = BlockBuf{-1, nullptr, nullptr, 0, nullptr, 0};
        if (i < cacheBuffers && memory) b.data = memory + i * kBlockSize;
    }
    nextVictim = -1;
    blockReads = 0;
    blockFailures = 0;
}

BlockBuf* getBlock(int16_t handle, int32_t blockNo) {
    for (BlockBuf* b = hashChains[chainOf(handle, blockNo)]; b; b = b->next)
        if (b->handle == handle && b->blockNo == blockNo) return b;

    // A changed spill block that cannot be written back keeps its buffer
    // (its bytes exist nowhere else) while another one can be had.
    BlockBuf* b = nullptr;
    bool refused = false;
    const int16_t first = int16_t(nextVictim + 1 >= cacheBuffers ? 0 : nextVictim + 1);
    for (int tries = 1;; ++tries) {
        nextVictim = int16_t(nextVictim + 1 >= cacheBuffers ? 0 : nextVictim + 1);
        b = &blockHeaders[nextVictim];
        if (b->handle == -1 || !b->dirty || writeBack(b)) break;
        refused = true;
        if (tries >= cacheBuffers) {
            // Every buffer holds changes no write takes: the first one's are lost.
            nextVictim = first;
            b = &blockHeaders[first];
            ++blockFailures;
            break;
        }
    }
    if (refused) reportTextError({TextFault::writeFailed});
    // A buffer left free by a failed read may still back a span.
    forgetSpansIn(b);
    if (b->handle != -1) unlink(b);
    b->handle = handle;
    b->blockNo = blockNo;
    b->dirty = 0;
    int32_t got = -1;
    if (dosSeek(handle, blockNo * kBlockSize, 0) >= 0) got = dosReadFar(handle, b->data, kBlockSize);
    ++blockReads;
    if (got <= 0) std::memset(b->data, 0, kBlockSize);
    if (got < 0) {
        // The zeros stand in only for this call: the next one reads again.
        ++blockFailures;
        reportTextError({TextFault::readFailed});
        b->handle = -1;
        return b;
    }
    linkAtHead(b);
    return b;
}

void dropFileBlocks(int16_t handle) {
    for (int i = 0; i < cacheBuffers; ++i) {
        BlockBuf* b = &blockHeaders[i];
        if (b->handle != handle) continue;
        unlink(b);
        forgetSpansIn(b);
        b->handle = -1;
        b->dirty = 0;
    }
}

}  // namespace mvqn
