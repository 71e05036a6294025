// The disk cache below the file handles, as a PC with a disk cache has one:
// host blocks of 64 KiB, kept in a small LRU; a run through a file, either
// way, reads several blocks in one host call. A file is known
// to the cache by the number of its open-file record; its blocks live while
// the file is open. Writes go straight to the host file and are copied into
// the blocks they touch, so every later read through any handle sees them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::dos::diskcache {

constexpr size_t kBlockSize = 64 * 1024;
constexpr int kBlocks = 64;    // 4 MiB
constexpr int kMaxFiles = 256;
constexpr int kReadAhead = 4;  // blocks one host read may bring in a run through a file

// Reads up to count bytes at pos from host descriptor fd of file, whose size
// is size. Returns the bytes read (fewer at the end of the host file) or -1
// with errno set.
long read(int file, int fd, uint64_t size, uint64_t pos, void* buffer, size_t count);
// The bytes at pos as they lie in the cache, without a copy: at points to
// them and the result is how many there are (up to count, fewer where a
// cache block ends or at the end of the host file), -1 with errno set.
// They stay valid until the next call of the cache.
long view(int file, int fd, uint64_t size, uint64_t pos, size_t count, const uint8_t*& at);
// The host file now holds these bytes at pos.
void written(int file, uint64_t pos, const void* buffer, size_t count);
// The host file's size was set to size.
void truncated(int file, uint64_t size);
// The file's record is gone: drop its blocks.
void forget(int file);
void reset();

}  // namespace pc::dos::diskcache
