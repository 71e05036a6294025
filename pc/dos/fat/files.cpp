// Open files: reading and writing through their cluster chains, and bringing
// their entries up to date.
#include <algorithm>
#include <cstring>

#include "pc/dos.h"
#include "pc/dos/fat/internal.h"

namespace pc::dos::fat {

using namespace entry;

// Gives open files small integer ids and moves their bytes between callers and the image. An id is
// a place in files_, and a second open of the same directory entry returns the same id with one
// more reference, so its opens share size, cluster list and cache. transfer turns file positions
// into image positions through the cluster list, for read, write and zeroFill alike. Size, time
// and first cluster change in the record, and links in the FAT in memory, until syncEntry carries
// them to the image; close does so and lets release drop the record with the last reference.
int Volume::openFound(const Found& f) {
    if (OpenFile* of = openAt(f.dir.first, f.index)) {
        ++of->refs;
        return int(std::find_if(files_.begin(), files_.end(), [&](auto& p) { return p.get() == of; }) - files_.begin());
    }
    auto rec = std::make_unique<OpenFile>();
    const uint8_t* e = f.dir.at(f.index);
    rec->refs = 1;
    rec->dirFirst = f.dir.first;
    rec->index = f.index;
    rec->entryAt = entryAt(f.dir, f.index);
    rec->first = firstOf(e);
    rec->size = le32(e + kFileSize);
    rec->time = le16(e + kTime);
    rec->date = le16(e + kDate);
    // An empty file has first cluster 0, which is not valid, and keeps an empty list. A looping
    // chain fails here, before a slot is taken.
    if (valid(rec->first))
        if (int err = chain(rec->first, rec->clusters)) return err;
    // A released slot is used again, while the others must keep their places because ids are
    // positions.
    size_t slot = 0;
    while (slot < files_.size() && files_[slot]) ++slot;
    if (slot == files_.size()) files_.emplace_back();
    files_[slot] = std::move(rec);
    return int(slot);
}

Volume::OpenFile* Volume::file(int id) const {
    if (id < 0 || size_t(id) >= files_.size() || !files_[size_t(id)] || files_[size_t(id)]->refs <= 0) return nullptr;
    return files_[size_t(id)].get();
}

int Volume::open(const Path& path, bool forWriting) {
    Found f;
    if (int e = resolve(path, f)) return e;
    if (!f.exists) return -kFileNotFound;
    if (f.isRoot) return -kAccessDenied;
    const uint8_t* e = f.dir.at(f.index);
    if (e[kAttr] & (kDirectory | kVolume)) return -kAccessDenied;
    if (forWriting && (readOnly_ || (e[kAttr] & kReadOnly))) return -kAccessDenied;
    return openFound(f);
}

int Volume::create(const Path& path, uint16_t attributes) {
    if (readOnly_) return -kAccessDenied;
    Found f;
    if (int e = resolve(path, f)) return e;
    if (f.isRoot) return -kAccessDenied;
    const uint8_t attr = uint8_t((attributes & (kReadOnly | kHidden | kSystem)) | kArchive);
    if (f.exists) {
        uint8_t* e = f.dir.at(f.index);
        if (e[kAttr] & (kDirectory | kVolume | kReadOnly)) return -kAccessDenied;
        if (e[kAttr] != attr) {
            // Stored before the truncation: syncEntry reads the entry back from the image and
            // would otherwise keep the old attributes.
            e[kAttr] = attr;
            if (int err = storeEntry(f.dir, f.index)) return err;
        }
        int id = openFound(f);
        if (id < 0) return id;
        // If the file was already open, its other opens see it emptied too. On failure, close
        // gives back the reference openFound took.
        if (int err = truncate(id, 0)) {
            close(id);
            return err;
        }
        return id;
    }
    size_t slot;
    if (int e = freeSlot(f.dir, slot)) return e;
    uint16_t time, date;
    now(time, date);
    uint8_t* e = f.dir.at(slot);
    // Zeroes leave first cluster and size at 0, so the new file owns no cluster until grow gives
    // it one.
    std::memset(e, 0, kSize);
    std::memcpy(e, f.name, 11);
    e[kAttr] = attr;
    put16(e + kCreateTime, time);
    put16(e + kCreateDate, date);
    put16(e + kAccessDate, date);
    put16(e + kTime, time);
    put16(e + kDate, date);
    if (int err = storeEntry(f.dir, slot)) return err;
    f.index = slot;
    f.exists = true;
    return openFound(f);
}

uint64_t Volume::fileId(int id) const {
    OpenFile* f = file(id);
    return f ? f->entryAt : 0;
}

uint32_t Volume::size(int id) const {
    OpenFile* f = file(id);
    return f ? f->size : 0;
}

// Runs of consecutive clusters become one host call each.
int Volume::transfer(OpenFile& f, uint32_t pos, uint8_t* in, const uint8_t* out, uint32_t count, uint32_t& done) {
    const uint32_t cb = g_.clusterBytes();
    // One of in and out is null and so picks the direction. A cluster list that ends early returns
    // 0 with done below count, so callers must look at done as well; they also keep pos + count
    // within 32 bits.
    done = 0;
    while (done < count) {
        size_t k = (pos + done) / cb;
        if (k >= f.clusters.size()) break;
        uint32_t offset = (pos + done) % cb;
        size_t j = k + 1;
        // With 2048-byte clusters 7, 5, 6, 9, pos 3000 and count 5000, k is 1 and offset 952,
        // leaving 1096 bytes in cluster 5. Cluster 6 follows on, so room becomes 3144 and one call
        // moves that; the next pass takes the last 1856 bytes from cluster 9.
        uint64_t room = cb - offset;
        while (room < count - done && j < f.clusters.size() && f.clusters[j] == f.clusters[j - 1] + 1) {
            room += cb;
            ++j;
        }
        uint32_t n = uint32_t(std::min<uint64_t>(room, count - done));
        uint64_t at = clusterAt(f.clusters[k]) + offset;
        int e = in ? get(at, in + done, n) : put(at, out + done, n);
        if (e) return e;
        done += n;
    }
    return 0;
}

long Volume::read(int id, uint32_t pos, void* buffer, uint32_t count) {
    OpenFile* f = file(id);
    if (!f) return -kInvalidHandle;
    if (pos >= f->size || count == 0) return 0;
    count = std::min(count, f->size - pos);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    constexpr uint32_t kBlock = 65536;
    // Large reads go straight to the caller's buffer. They need no look at the cache, because
    // write puts its bytes in the image before it patches the cache.
    if (count >= kBlock) {
        int e = transfer(*f, pos, out, nullptr, count, done);
        return done ? long(done) : e ? e : 0;
    }
    while (done < count) {
        uint32_t at = pos + done;
        if (at < f->cacheAt || at >= f->cacheAt + f->cacheLength) {
            f->cache.resize(kBlock);
            // Blocks are aligned: at 70000 gives cacheAt 65536. The length is 0 while the block
            // loads, so a failed read leaves no old bytes that look current.
            f->cacheAt = at - at % kBlock;
            f->cacheLength = 0;
            uint32_t n = std::min(kBlock, f->size - f->cacheAt), got;
            int e = transfer(*f, f->cacheAt, f->cache.data(), nullptr, n, got);
            f->cacheLength = got;
            // The block ended before the wanted byte; bytes already copied count more than the
            // error.
            if (at >= f->cacheAt + got) return done ? long(done) : e ? e : 0;
        }
        uint32_t n = std::min(count - done, f->cacheAt + f->cacheLength - at);
        std::memcpy(out + done, &f->cache[at - f->cacheAt], n);
        done += n;
    }
    return long(done);
}

// Gives the file clusters to cover bytes up to end, as many as the disk
// has; new clusters are chained in the FAT held in memory.
void Volume::grow(OpenFile& f, uint64_t end) {
    const uint32_t cb = g_.clusterBytes();
    // Rounds up: 5000 bytes in 2048-byte clusters need 3. Callers compare the cluster count
    // afterwards to learn whether the disk ran out.
    size_t need = size_t((end + cb - 1) / cb);
    while (f.clusters.size() < need) {
        uint32_t c = allocate(f.clusters.empty() ? 0 : f.clusters.back());
        if (c == 0) return;
        // allocate has already marked c as the end of a chain, so linking it from the old last
        // cluster is enough.
        if (f.clusters.empty()) f.first = c;
        else setNext(f.clusters.back(), c);
        f.clusters.push_back(c);
        f.dirty = true;
    }
}

int Volume::zeroFill(OpenFile& f, uint32_t from, uint32_t to) {
    f.cacheLength = 0;
    static const uint8_t kZeros[16384] = {};
    while (from < to) {
        uint32_t n = std::min<uint32_t>(to - from, sizeof kZeros);
        uint32_t done;
        if (int e = transfer(f, from, nullptr, kZeros, n, done)) return e;
        if (done < n) return -kAccessDenied;
        from += n;
    }
    return 0;
}

long Volume::write(int id, uint32_t pos, const void* buffer, uint32_t count) {
    OpenFile* f = file(id);
    if (!f) return -kInvalidHandle;
    if (readOnly_) return -kAccessDenied;
    if (count == 0) return 0;
    // Size is a 32-bit field, so a write that would pass 0xFFFFFFFF is cut short there.
    uint64_t end = std::min<uint64_t>(uint64_t(pos) + count, 0xFFFFFFFFu);
    grow(*f, end);
    uint64_t room = uint64_t(f->clusters.size()) * g_.clusterBytes();
    if (end > room) end = room;  // the disk is full
    if (end <= pos) return 0;
    // The gap after the old end is zeroed first, or the file would show whatever its clusters held
    // before.
    if (pos > f->size)
        if (int e = zeroFill(*f, f->size, pos)) return e;
    uint32_t done;
    int e = transfer(*f, pos, nullptr, static_cast<const uint8_t*>(buffer), uint32_t(end - pos), done);
    if (done == 0 && e) return e;
    // The overlap with the cached block is patched, so that later small reads return the new
    // bytes.
    if (f->cacheLength && pos < f->cacheAt + f->cacheLength && pos + done > f->cacheAt) {
        uint32_t lo = std::max(pos, f->cacheAt), hi = std::min(pos + done, f->cacheAt + f->cacheLength);
        std::memcpy(&f->cache[lo - f->cacheAt], static_cast<const uint8_t*>(buffer) + (lo - pos), hi - lo);
    }
    if (pos + done > f->size) f->size = pos + done;
    now(f->time, f->date);
    f->dirty = f->written = true;
    return long(done);
}

int Volume::truncate(int id, uint32_t size) {
    OpenFile* f = file(id);
    if (!f) return -kInvalidHandle;
    if (readOnly_) return -kAccessDenied;
    const uint32_t cb = g_.clusterBytes();
    now(f->time, f->date);
    f->dirty = f->written = true;
    f->cacheLength = 0;
    if (size >= f->size) {
        size_t had = f->clusters.size();
        grow(*f, size);
        if (uint64_t(f->clusters.size()) * cb < size) {
            // Not all of it fits: the clusters just taken go back.
            for (size_t i = had; i < f->clusters.size(); ++i) {
                setNext(f->clusters[i], 0);
                ++free_;
            }
            f->clusters.resize(had);
            // The old last cluster still links to the first one given back, so its end mark is
            // restored.
            if (had) setNext(f->clusters.back(), endMark());
            else f->first = 0;
            return -kAccessDenied;
        }
        if (int e = zeroFill(*f, f->size, size)) return e;
        f->size = size;
        return 0;
    }
    // Shorter: the entry lets go of the clusters before the FAT frees them.
    size_t keep = size_t((uint64_t(size) + cb - 1) / cb);
    f->size = size;
    if (keep == 0) f->first = 0;
    // If this fails, the surplus clusters stay allocated, so an entry still leading to them does
    // no harm.
    if (int e = syncEntry(*f)) return e;
    if (keep < f->clusters.size()) {
        if (keep) setNext(f->clusters[keep - 1], endMark());
        for (size_t i = keep; i < f->clusters.size(); ++i) {
            setNext(f->clusters[i], 0);
            ++free_;
        }
        f->clusters.resize(keep);
    }
    return commitFat();
}

int Volume::getTime(int id, uint16_t& time, uint16_t& date) const {
    OpenFile* f = file(id);
    if (!f) return -kInvalidHandle;
    time = f->time;
    date = f->date;
    return 0;
}

int Volume::setTime(int id, uint16_t time, uint16_t date) {
    OpenFile* f = file(id);
    if (!f) return -kInvalidHandle;
    if (readOnly_) return -kAccessDenied;
    f->time = time;
    f->date = date;
    // written stays as it was: a new time alone does not set the archive bit in syncEntry.
    f->dirty = true;
    return 0;
}

// The FAT first, so that the entry never leads to a cluster the image
// still shows as free; then the entry, read back from the image so that
// what others changed there (its name, its attributes) stays.
int Volume::syncEntry(OpenFile& f) {
    // An orphan's entry was removed, and its place may no longer belong to this file, so it is not
    // written.
    if (!f.dirty || f.orphan || readOnly_) return 0;
    if (int e = commitFat()) return e;
    uint8_t e[kSize], was[kSize];
    if (int err = get(f.entryAt, e, kSize)) return err;
    std::memcpy(was, e, kSize);
    setFirstOf(e, f.first);
    put32(e + kFileSize, f.size);
    put16(e + kTime, f.time);
    put16(e + kDate, f.date);
    put16(e + kAccessDate, f.date);
    if (f.written) e[kAttr] |= kArchive;
    if (std::memcmp(e, was, kSize) != 0)
        if (int err = put(f.entryAt, e, kSize)) return err;
    f.dirty = false;
    return 0;
}

int Volume::release(OpenFile& f) {
    // An error is kept for the return value, but the clusters and the record are let go all the
    // same.
    int e = syncEntry(f);
    if (f.orphan && !readOnly_) {
        for (uint32_t c : f.clusters) {
            setNext(c, 0);
            ++free_;
        }
    }
    int e2 = commitFat();
    // This destroys f, so nothing may use the record afterwards; its slot is free for openFound.
    for (auto& p : files_)
        if (p.get() == &f) p.reset();
    return e ? e : e2;
}

int Volume::flush(int id) {
    OpenFile* f = file(id);
    if (!f) return -kInvalidHandle;
    if (int e = syncEntry(*f)) return e;
    if (int e = commitFat()) return e;
    return fsInfoKnown_ ? 0 : writeFsInfo(true);
}

int Volume::close(int id) {
    OpenFile* f = file(id);
    if (!f) return -kInvalidHandle;
    int e = --f->refs > 0 ? syncEntry(*f) : release(*f);
    if (e) return e;
    if (!fsInfoKnown_) return writeFsInfo(true);
    return 0;
}

}  // namespace pc::dos::fat
