#include "editor/text/blockcache.h"

#include <cstring>

#include "editor/services/dosio.h"
#include "editor/text/texterror.h"

namespace mvqn {

BlockBuf blockHeaders[kMaxBuffers];
int16_t nextVictim;
uint8_t* blockMemory;
int32_t blockReads;
int32_t blockFailures;

namespace {

BlockBuf* hashChains[kHashChains];
int16_t cacheBuffers;   // buffers in the block memory
// Changed spill blocks whose bytes had to be given up: reading them from
// disk would hand out what was there before as if it were the text. One
// range per cache is enough; such a loss is rare and the range only widens.
int16_t lostHandle = -1;
int32_t lostFirst = 0, lostLast = -1;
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
    // The bytes before validFrom are on disk already and not in the buffer.
    const int32_t from = b->validFrom, count = kBlockSize - from;
    int32_t written = -1;
    if (dosSeek(b->handle, b->blockNo * kBlockSize + from, 0) >= 0)
        written = dosWriteFar(b->handle, b->data + from, uint16_t(count));
    if (written < count) return false;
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
        b = BlockBuf{-1, nullptr, nullptr, 0, nullptr, 0, 0, 0};
        if (i < cacheBuffers && memory) b.data = memory + i * kBlockSize;
    }
    nextVictim = -1;
    blockReads = 0;
    blockFailures = 0;
    lostHandle = -1;
    lostFirst = 0;
    lostLast = -1;
}

namespace {

BlockBuf* cached(int16_t handle, int32_t blockNo) {
    for (BlockBuf* b = hashChains[chainOf(handle, blockNo)]; b; b = b->next)
        if (b->handle == handle && b->blockNo == blockNo) return b;
    return nullptr;
}

bool isLost(int16_t handle, int32_t blockNo) {
    return handle == lostHandle && lostFirst <= blockNo && blockNo <= lostLast;
}

void markLost(const BlockBuf* b) {
    ++blockFailures;
    if (lostHandle != b->handle || lostLast < lostFirst) {
        lostHandle = b->handle;
        lostFirst = lostLast = b->blockNo;
    } else {
        if (b->blockNo < lostFirst) lostFirst = b->blockNo;
        if (b->blockNo > lostLast) lostLast = b->blockNo;
    }
}

// A buffer for a new block, unlinked and forgotten by whatever pointed into it.
BlockBuf* takeVictim() {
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
            markLost(b);
            break;
        }
    }
    if (refused) reportTextError({TextFault::writeFailed});
    // A buffer left free by a failed read may still back a span.
    forgetSpansIn(b);
    if (b->handle != -1) unlink(b);
    b->handle = -1;
    b->dirty = 0;
    b->validFrom = 0;
    return b;
}

// Reads count bytes of the block from its start into the buffer; false
// (reported and counted) when the disk does not give them. Bytes past the
// end of the file read as zeros.
bool readIn(BlockBuf* b, int16_t handle, int32_t blockNo, int32_t count) {
    int32_t got = -1;
    if (!isLost(handle, blockNo) && dosSeek(handle, blockNo * kBlockSize, 0) >= 0)
        got = dosReadFar(handle, b->data, uint16_t(count));
    b->readNo = ++blockReads;
    if (got < count) std::memset(b->data + (got > 0 ? got : 0), 0, size_t(count - (got > 0 ? got : 0)));
    if (got >= 0) return true;
    ++blockFailures;
    reportTextError({TextFault::readFailed});
    return false;
}

}  // namespace

BlockBuf* getBlock(int16_t handle, int32_t blockNo, int32_t offset) {
    if (BlockBuf* b = cached(handle, blockNo)) {
        // The earlier bytes of a block that was added to after a failed read
        // are fetched when they are wanted.
        if (offset < b->validFrom && readIn(b, handle, blockNo, b->validFrom)) b->validFrom = 0;
        return b;
    }
    BlockBuf* b = takeVictim();
    if (!readIn(b, handle, blockNo, kBlockSize)) return b;  // free: the zeros serve this call only
    b->handle = handle;
    b->blockNo = blockNo;
    linkAtHead(b);
    return b;
}

bool isBlockCached(int16_t handle, int32_t blockNo) { return cached(handle, blockNo) != nullptr; }

uint8_t* unreadableBlock() {
    static uint8_t zeros[kBlockSize];
    std::memset(zeros, 0, sizeof zeros);  // a caller may have written into the last span
    ++blockFailures;
    return zeros;
}

void dropBlocksReadAfter(int16_t handle, int32_t readNo) {
    for (int i = 0; i < cacheBuffers; ++i) {
        BlockBuf* b = &blockHeaders[i];
        if (b->handle != handle || b->readNo <= readNo || b->dirty) continue;
        unlink(b);
        forgetSpansIn(b);
        b->handle = -1;
        b->validFrom = 0;
    }
}

BlockBuf* getSpillBlock(int16_t handle, int32_t blockNo, int32_t offset) {
    BlockBuf* b = cached(handle, blockNo);
    if (!b) {
        b = takeVictim();
        // Without its earlier bytes the block still takes the new ones: they
        // are kept from offset on and the rest is read again when wanted.
        if (!readIn(b, handle, blockNo, kBlockSize)) b->validFrom = int16_t(offset);
        b->handle = handle;
        b->blockNo = blockNo;
        linkAtHead(b);
    }
    // What lies at and after the new byte is past the spill file's end.
    if (offset < b->validFrom) b->validFrom = int16_t(offset);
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
        b->validFrom = 0;
    }
    if (handle == lostHandle) lostHandle = -1;
}

}  // namespace mvqn
