#include "pc/dos/diskcache.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pc::dos::diskcache {

namespace {

// A slot holds bytes [index * kBlockSize, + valid) of one file; valid is
// below kBlockSize only for the block that holds the end of the file.
struct Block {
    int file = -1;
    uint64_t index = 0;
    uint32_t valid = 0;
    uint64_t used = 0;  // LRU stamp
};

Block gBlocks[kBlocks];
alignas(64) uint8_t gData[kBlocks][kBlockSize];
int gHint[kMaxFiles];  // the slot a file used last, checked before any search
uint64_t gTick = 0;

int find(int file, uint64_t index) {
    int h = gHint[file];
    if (h >= 0 && gBlocks[h].file == file && gBlocks[h].index == index) return h;
    for (int i = 0; i < kBlocks; ++i)
        if (gBlocks[i].file == file && gBlocks[i].index == index) return gHint[file] = i;
    return -1;
}

bool cached(int file, uint64_t index) {
    for (int i = 0; i < kBlocks; ++i)
        if (gBlocks[i].file == file && gBlocks[i].index == index) return true;
    return false;
}

// The least recently used slot not among the first n of taken.
int victim(const int* taken, int n) {
    int best = -1;
    for (int i = 0; i < kBlocks; ++i) {
        bool skip = false;
        for (int k = 0; k < n; ++k) skip |= taken[k] == i;
        if (skip) continue;
        if (gBlocks[i].file < 0) return i;
        if (best < 0 || gBlocks[i].used < gBlocks[best].used) best = i;
    }
    return best;
}

// Blocks kept on either side of a run through a file larger than the cache:
// few, so that the run works in the processor cache, not through memory.
constexpr uint64_t kKeep = 1;

// A slot of file far from the blocks around first, not among the first n of
// taken; -1 when there is none.
int behind(int file, uint64_t first, const int* taken, int n) {
    for (int i = 0; i < kBlocks; ++i) {
        if (gBlocks[i].file != file) continue;
        bool skip = false;
        for (int k = 0; k < n; ++k) skip |= taken[k] == i;
        uint64_t b = gBlocks[i].index;
        if (!skip && (b + kKeep < first || b > first + kReadAhead + kKeep)) return i;
    }
    return -1;
}

// Brings block index into a slot and returns it. A miss next to the block
// the file used last is part of a run through the file, front to back or
// back to front: the blocks ahead in that direction come with it in one host
// read, since the host's cost is mostly per call. A run through a file larger
// than the whole cache would only push every other block out and then its
// own before they are read again, so it reuses its own blocks far behind it.
int fill(int file, int fd, uint64_t index, uint64_t fileSize) {
    uint64_t first = index;
    int n = 1;
    int last = gHint[file];
    if (last >= 0 && gBlocks[last].file == file) {
        if (gBlocks[last].index + 1 == index) {
            while (n < kReadAhead && !cached(file, index + uint64_t(n))) ++n;
        } else if (gBlocks[last].index == index + 1) {
            while (n < kReadAhead && first > 0 && !cached(file, first - 1)) {
                --first;
                ++n;
            }
        }
    }
    int slot[kReadAhead];
    struct iovec iov[kReadAhead];
    bool recycle = (n > 1 || first != index) && fileSize > uint64_t(kBlocks) * kBlockSize;
    for (int k = 0; k < n; ++k) {
        slot[k] = recycle ? behind(file, first, slot, k) : -1;
        if (slot[k] < 0) slot[k] = victim(slot, k);
        gBlocks[slot[k]].file = -1;
        iov[k].iov_base = gData[slot[k]];
        iov[k].iov_len = kBlockSize;
    }
    size_t want = size_t(n) * kBlockSize, got = 0;
    while (got < want) {
        int k = int(got / kBlockSize);
        size_t off = got % kBlockSize;
        iov[k].iov_base = gData[slot[k]] + off;
        iov[k].iov_len = kBlockSize - off;
        ssize_t r = preadv(fd, iov + k, n - k, off_t(first * kBlockSize + got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += size_t(r);
    }
    int found = -1;
    for (int k = 0; k < n; ++k) {
        size_t start = size_t(k) * kBlockSize;
        uint32_t valid = got > start ? uint32_t(std::min(got - start, kBlockSize)) : 0;
        uint64_t idx = first + uint64_t(k);
        // Past the end of the file only the block asked for is kept.
        if (valid == 0 && idx != index) continue;
        Block& b = gBlocks[slot[k]];
        b.file = file;
        b.index = idx;
        b.valid = valid;
        b.used = ++gTick;
        if (idx == index) found = slot[k];
    }
    return gHint[file] = found;
}

void drop(int slot) {
    gBlocks[slot].file = -1;
    gBlocks[slot].used = 0;
}

}  // namespace

long read(int file, int fd, uint64_t size, uint64_t pos, void* buffer, size_t count) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        uint64_t p = pos + done;
        uint64_t index = p / kBlockSize;
        uint32_t off = uint32_t(p % kBlockSize);
        int s = find(file, index);
        if (s < 0 && (s = fill(file, fd, index, size)) < 0) return done ? long(done) : -1;
        Block& b = gBlocks[s];
        b.used = ++gTick;
        if (off >= b.valid) break;
        size_t n = std::min<size_t>(count - done, b.valid - off);
        std::memcpy(out + done, gData[s] + off, n);
        done += n;
        if (b.valid < kBlockSize && off + n >= b.valid) break;
    }
    return long(done);
}

void written(int file, uint64_t pos, const void* buffer, size_t count) {
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    uint64_t end = pos + count;
    for (int i = 0; i < kBlocks; ++i) {
        Block& b = gBlocks[i];
        if (b.file != file) continue;
        uint64_t start = b.index * kBlockSize;
        if (b.valid < kBlockSize && start + kBlockSize <= pos) {
            drop(i);  // the file now goes on past this, the old last block
            continue;
        }
        if (end <= start || pos >= start + kBlockSize) continue;
        uint64_t a = std::max(pos, start) - start;
        uint64_t z = std::min(end, start + kBlockSize) - start;
        if (a > b.valid) {
            drop(i);  // the write leaves a gap after the cached bytes
            continue;
        }
        std::memcpy(gData[i] + a, in + (start + a - pos), size_t(z - a));
        b.valid = uint32_t(std::max<uint64_t>(b.valid, z));
    }
}

void truncated(int file, uint64_t size) {
    // Full blocks wholly before the new end stay; the old last block may
    // have grown with zeros.
    uint64_t keep = size / kBlockSize;
    for (int i = 0; i < kBlocks; ++i)
        if (gBlocks[i].file == file && (gBlocks[i].index >= keep || gBlocks[i].valid < kBlockSize))
            drop(i);
}

void forget(int file) {
    for (int i = 0; i < kBlocks; ++i)
        if (gBlocks[i].file == file) drop(i);
    gHint[file] = -1;
}

void reset() {
    for (int i = 0; i < kBlocks; ++i) drop(i);
    for (int& h : gHint) h = -1;
    gTick = 0;
}

}  // namespace pc::dos::diskcache
