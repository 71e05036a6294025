// The cache of 1 KiB blocks through which every file is read and the spill
// file is written. Keyed by DOS handle, so the blocks of the spill file are
// shared by every text whose pieces point into it. A test build can make the
// blocks smaller (SMALL_BLOCKS) so that small texts reach the block edges.
#pragma once

#include <cstdint>

namespace mvqn {

#ifndef MVQN_BLOCK_SIZE
#define MVQN_BLOCK_SIZE 1024
#endif
constexpr int kBlockSize = MVQN_BLOCK_SIZE;
static_assert(kBlockSize >= 16 && (kBlockSize & (kBlockSize - 1)) == 0, "a power of two");
constexpr int kMaxBuffers = 300;
constexpr int kHashChains = 16;

struct BlockBuf {
    int16_t handle;     // -1 empty
    BlockBuf* next;     // hash chain
    BlockBuf* prev;     // null at the chain head
    int32_t blockNo;    // holds bytes blockNo * kBlockSize onwards
    uint8_t* data;
    uint8_t dirty;      // write back before reuse (spill blocks)
    // Bytes before this offset are on disk but not in the buffer: a spill
    // block whose read failed when a character was to be added to it.
    int16_t validFrom;
    int32_t readNo;     // blockReads when it was read
};

extern BlockBuf blockHeaders[kMaxBuffers];
extern int16_t nextVictim;              // buffer last taken; -1 after start-up
extern uint8_t* blockMemory;            // buffers * kBlockSize bytes, buffer i at i * kBlockSize
extern int32_t blockReads;              // blocks read from disk since initFileio (statistics)
// Block reads that failed and changed spill blocks that could not be written
// back, since initFileio: a save that sees this grow did not get its text.
extern int32_t blockFailures;

// Empties the headers and chains around an already allocated block memory
// of `buffers` buffers. Called by initFileio.
void initBlockCache(uint8_t* memory, int16_t buffers);

// Called with a buffer's data before the buffer takes another block or is
// let go, so that whatever points into it can forget it (the span caches).
using BufferReuseHook = void (*)(const uint8_t* data);
void setBufferReuseHook(BufferReuseHook hook);

// The buffer holding the block, read when it is not cached, with the byte
// at offset valid in it. A block that cannot be read is reported
// (readFailed), counted in blockFailures and reads as zeros for this call
// only: the buffer it comes in is free again.
BlockBuf* getBlock(int16_t handle, int32_t blockNo, int32_t offset = 0);
// The spill block in which the byte at offset is about to be stored: a
// cached buffer that stays, even when the read of its earlier bytes fails.
BlockBuf* getSpillBlock(int16_t handle, int32_t blockNo, int32_t offset);
void dropFileBlocks(int16_t handle);    // without writing back
// Drops the blocks of handle read after its readNo-th block read.
void dropBlocksReadAfter(int16_t handle, int32_t readNo);
bool isBlockCached(int16_t handle, int32_t blockNo);
// Zeros standing for a block that is not to be read (its file changed under
// the editor), outside the cache so that no cached block gives way to them:
// counted in blockFailures as a failed read.
uint8_t* unreadableBlock();

}  // namespace mvqn
