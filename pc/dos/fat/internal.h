// What the parts of the FAT engine share: the on-disk field helpers and the
// records behind the Volume's private names.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/dos/fat/fat.h"

namespace pc::dos::fat {

inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline bool valid32(const Geometry& g, uint32_t c) { return c >= 2 && c < g.clusters + 2; }

// Fields of a 32-byte directory entry.
namespace entry {
constexpr size_t kSize = 32;
constexpr int kAttr = 11, kCase = 12, kCreateTenths = 13, kCreateTime = 14, kCreateDate = 16, kAccessDate = 18,
              kClusterHigh = 20, kTime = 22, kDate = 24, kClusterLow = 26, kFileSize = 28;
constexpr uint8_t kEnd = 0x00, kErased = 0xE5;
constexpr uint8_t kLongName = 0x0F;
inline bool longName(const uint8_t* e) { return (e[kAttr] & 0x3F) == kLongName; }
}  // namespace entry

// A directory read whole: its clusters (none for the fixed root of FAT12
// and FAT16) and its entries.
struct Volume::Dir {
    uint32_t first = 0;  // 0: the fixed root
    std::vector<uint32_t> clusters;
    std::vector<uint8_t> bytes;
    size_t count() const { return bytes.size() / entry::kSize; }
    uint8_t* at(size_t i) { return bytes.data() + i * entry::kSize; }
    const uint8_t* at(size_t i) const { return bytes.data() + i * entry::kSize; }
};

// Where a path leads: the directory that holds its last component, and that
// component's entry when it exists.
struct Volume::Found {
    Dir dir;
    size_t index = 0;
    bool exists = false;
    bool isRoot = false;
    uint8_t name[11] = {};
    std::vector<uint32_t> above;  // first clusters of the directories walked through
};

// One per open entry, shared by its opens. The entry on the image is
// brought up to date from here when the file is flushed or closed.
struct Volume::OpenFile {
    int refs = 0;
    uint32_t dirFirst = 0;  // the entry: its directory and place there
    size_t index = 0;
    uint64_t entryAt = 0;   // its bytes in the image
    bool orphan = false;    // removed while open: its clusters go at the last close
    uint32_t first = 0;
    uint32_t size = 0;
    std::vector<uint32_t> clusters;
    uint16_t time = 0, date = 0;
    bool dirty = false;     // size, first cluster or time differ from the entry
    bool written = false;
    // The file's bytes at cacheAt, read ahead a block at a time, so that
    // small reads cost no host call each; writes go through it.
    std::vector<uint8_t> cache;
    uint32_t cacheAt = 0, cacheLength = 0;
};

}  // namespace pc::dos::fat
