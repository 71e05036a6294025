// Opening and checking an image, the FAT and the image's bytes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "pc/dos.h"
#include "pc/dos/fat/internal.h"

namespace pc::dos::fat {

namespace {

// Mounts a FAT image and keeps its FAT in memory. load opens and locks the file, has check judge
// the boot sector, first at the start of the image and then inside a partition, and ends with
// loadFat. next, setNext, allocate and freeChain work on the FAT in memory and mark changed
// sectors, which commitFat later writes to the image. Image bytes pass through get and put, and
// put first marks the FSInfo counts unknown; flush writes entries, FAT and FSInfo in that order
// and then syncs the host file.
bool powerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// Partition types of FAT file systems (also their hidden variants).
bool fatType(uint8_t t) {
    // Clearing bit 0x10 folds a hidden type onto its plain one: 0x16 becomes 0x06.
    switch (t & 0xEF) {
    case 0x01: case 0x04: case 0x06: case 0x0B: case 0x0C: case 0x0E: return true;
    default: return false;
    }
}

// Both start and sectors count 512-byte units, whatever sector size the file system inside uses.
struct Partition {
    uint8_t type = 0;
    uint32_t start = 0, sectors = 0;
};

// The four entries of an MBR partition table, or false when the sector
// holds no sane table (boot flags other than 00/80, an entry outside the
// image, or no entry at all).
bool partitionTable(const uint8_t* s, uint64_t imageSize, Partition out[4]) {
    if (s[510] != 0x55 || s[511] != 0xAA) return false;
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        const uint8_t* e = s + 0x1BE + 16 * i;
        if (e[0] != 0 && e[0] != 0x80) return false;
        out[i] = Partition{e[4], le32(e + 8), le32(e + 12)};
        // An unused entry keeps type 0 in out, which lets load say that the partition does not
        // exist.
        if (out[i].type == 0) continue;
        // An entry may run up to 1 MiB past the end of the image; load and check later hold the
        // file system itself to the real size.
        if (out[i].start == 0 || out[i].sectors == 0 ||
            (uint64_t(out[i].start) + out[i].sectors) * 512 > imageSize + 512 * 2048)
            return false;
        any = true;
    }
    return any;
}

std::string number(uint64_t v) { return std::to_string(v); }

}  // namespace

bool splitImageSpec(const std::string& spec, std::string& file, int& partition) {
    file = spec;
    partition = 0;
    size_t at = spec.rfind('@');
    if (at == std::string::npos) return true;
    std::string n = spec.substr(at + 1);
    if (n.size() != 1 || n[0] < '1' || n[0] > '4') return false;
    file = spec.substr(0, at);
    partition = n[0] - '0';
    return !file.empty();
}

std::unique_ptr<Volume> Volume::mount(const std::string& image, int partition, std::string& why) {
    std::unique_ptr<Volume> v(new Volume);
    v->path_ = image;
    // On failure the Volume is destroyed here and its destructor closes the descriptor, so load
    // can return early without closing it.
    if (v->load(image, partition, why) != 0) return nullptr;
    return v;
}

int Volume::load(const std::string& image, int partition, std::string& why) {
    fd_ = ::open(image.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    // An image that may not be written is opened for reading; other errors, such as a missing
    // file, are reported at once. readOnly_ then selects the shared lock and makes put refuse.
    if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd_ = ::open(image.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        readOnly_ = true;
    }
    if (fd_ < 0) {
        why = errno == EISDIR ? "not a regular file" : std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return -1;
    }
    // The lock is the host's own, shared by every program that locks the
    // file: flock and an open-file-description record lock over all of it.
    struct flock lk {};
    // The zeroed l_len means up to the end of the file, however far it grows. Read locks are
    // shared, so several read-only mounts can hold the image together.
    lk.l_type = readOnly_ ? F_RDLCK : F_WRLCK;
    lk.l_whence = SEEK_SET;
    if (flock(fd_, (readOnly_ ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 || fcntl(fd_, F_OFD_SETLK, &lk) != 0) {
        why = errno == EWOULDBLOCK || errno == EAGAIN || errno == EACCES ? "in use by another program"
                                                                          : std::strerror(errno);
        return -1;
    }
    uint64_t imageSize = uint64_t(st.st_size);
    uint8_t s[512];
    if (imageSize < 512 || get(0, s, 512) != 0) {
        why = "not a FAT file system (too short)";
        return -1;
    }
    std::string rawWhy;
    // A partition table sector carries the same 55 AA signature, so the sector is first tried as a
    // boot sector. rawWhy is kept as the reason to give if there is no partition table either.
    bool raw = check(s, 0, imageSize, rawWhy) == 0;
    if (raw && partition > 0) {
        why = "has no partition table";
        return -1;
    }
    if (!raw) {
        Partition table[4];
        if (!partitionTable(s, imageSize, table)) {
            why = rawWhy;
            return -1;
        }
        // partition must be 0 to 4. With 0, pick starts at -1 and the loop stops at the first FAT
        // type; otherwise it is the table index, 2 giving 1.
        int pick = partition - 1;
        if (partition == 0) {
            for (int i = 0; i < 4 && pick < 0; ++i)
                if (fatType(table[i].type)) pick = i;
            if (pick < 0) {
                why = "has no FAT partition";
                return -1;
            }
        } else if (table[pick].type == 0) {
            why = "has no partition " + number(partition);
            return -1;
        } else if (!fatType(table[pick].type)) {
            char t[8];
            std::snprintf(t, sizeof t, "%02X", table[pick].type);
            why = "partition " + number(partition) + " is not FAT (type " + t + ")";
            return -1;
        }
        uint64_t offset = uint64_t(table[pick].start) * 512;
        // The table check tolerates entries past the end of the image, so the start is tested
        // again. s now holds the partition's boot sector instead of the table.
        if (offset + 512 > imageSize || get(offset, s, 512) != 0) {
            why = "partition " + number(pick + 1) + " lies beyond the end of the image";
            return -1;
        }
        std::string partWhy;
        if (check(s, offset, imageSize, partWhy) != 0) {
            why = "partition " + number(pick + 1) + ": " + partWhy;
            return -1;
        }
        if (uint64_t(g_.totalSectors) * g_.bytesPerSector > uint64_t(table[pick].sectors) * 512) {
            why = "partition " + number(pick + 1) + ": the file system is larger than its partition";
            return -1;
        }
    }
    return loadFat(why);
}

int Volume::check(const uint8_t* b, uint64_t offset, uint64_t imageSize, std::string& why) {
    // A boot sector begins with an x86 jump, EB or E9.
    if (b[0] != 0xEB && b[0] != 0xE9) {
        why = "not a FAT file system";
        return -1;
    }
    Geometry g;
    g.offset = offset;
    g.bytesPerSector = le16(b + 11);
    g.sectorsPerCluster = b[13];
    g.reservedSectors = le16(b + 14);
    g.fats = b[16];
    g.rootEntries = le16(b + 17);
    // The 16-bit count is 0 when the total is held in the 32-bit field.
    g.totalSectors = le16(b + 19) ? le16(b + 19) : le32(b + 32);
    g.media = b[21];
    uint32_t fat16Size = le16(b + 22), fat32Size = le32(b + 36);
    auto damaged = [&](const std::string& what) {
        why = "damaged boot sector (" + what + ")";
        return -1;
    };
    if (b[510] != 0x55 || b[511] != 0xAA) return damaged("no boot signature");
    if (!powerOfTwo(g.bytesPerSector) || g.bytesPerSector < 512 || g.bytesPerSector > 4096)
        return damaged(number(g.bytesPerSector) + " bytes a sector");
    // 128 sectors of 512 bytes make 65536 and pass; 128 of 1024 do not.
    if (!powerOfTwo(g.sectorsPerCluster) || g.sectorsPerCluster > 128 || g.clusterBytes() > 65536)
        return damaged(number(g.sectorsPerCluster) + " sectors a cluster");
    if (g.reservedSectors == 0) return damaged("no reserved sector");
    if (g.fats == 0 || g.fats > 4) return damaged(number(g.fats) + " FATs");
    if (g.totalSectors == 0) return damaged("no sectors");
    if (g.media != 0xF0 && g.media < 0xF8) return damaged("media byte");
    // FAT32 leaves the 16-bit FAT size at 0, and its extra fields are read only in that case,
    // since FAT12 and FAT16 hold other data there.
    bool fat32 = fat16Size == 0;
    g.fatSectors = fat32 ? fat32Size : fat16Size;
    if (g.fatSectors == 0) return damaged("no FAT sectors");
    if (fat32) {
        if (g.rootEntries != 0) return damaged("FAT32 with a fixed root directory");
        if (le16(b + 42) != 0) return damaged("FAT32 version " + number(le16(b + 42)));
        uint16_t ext = le16(b + 40);
        // Bit 7 turns mirroring off and the low four bits then name the one FAT in use: 0x81 means
        // that FAT 1 alone is read and written.
        mirrored_ = !(ext & 0x80);
        activeFat_ = mirrored_ ? 0 : ext & 0x0F;
        if (activeFat_ >= g.fats) return damaged("active FAT " + number(activeFat_));
        g.rootCluster = le32(b + 44);
        g.fsInfoSector = le16(b + 48);
        // 0 stands for no FSInfo sector, and writeFsInfo tests for it.
        if (g.fsInfoSector == 0xFFFF || g.fsInfoSector >= g.reservedSectors) g.fsInfoSector = 0;
    } else if (g.rootEntries == 0) {
        return damaged("no root directory");
    }
    uint64_t rootSectors = (uint64_t(g.rootEntries) * 32 + g.bytesPerSector - 1) / g.bytesPerSector;
    uint64_t dataStart = g.reservedSectors + uint64_t(g.fats) * g.fatSectors + rootSectors;
    if (dataStart >= g.totalSectors) {
        why = "FAT sizes disagree (" + number(g.fats) + " FATs of " + number(g.fatSectors) +
              " sectors leave no room for data in " + number(g.totalSectors) + " sectors)";
        return -1;
    }
    // Sectors too few for a whole cluster are dropped. A floppy of 2880 sectors with 1 reserved,
    // two FATs of 9 and 224 root entries (14 sectors) has its data at sector 33, which leaves 2847
    // clusters of one sector: fewer than 4085, so FAT12.
    g.clusters = uint32_t((g.totalSectors - dataStart) / g.sectorsPerCluster);
    if (fat32) g.kind = Kind::fat32;
    else g.kind = g.clusters < 4085 ? Kind::fat12 : Kind::fat16;
    if (g.kind == Kind::fat16 && g.clusters >= 65525) {
        why = "FAT sizes disagree (" + number(g.clusters) + " clusters are too many for a 16-bit FAT)";
        return -1;
    }
    // The highest cluster number is clusters + 1, so this limit keeps it at 0x0FFFFFF4 or below,
    // clear of the bad-cluster and end marks.
    if (fat32 && g.clusters > 0x0FFFFFF5 - 2) return damaged(number(g.clusters) + " clusters");
    uint32_t bits = g.kind == Kind::fat12 ? 12 : g.kind == Kind::fat16 ? 16 : 32;
    // Entries 0 and 1 belong to no cluster, hence the 2 added below. The floppy's 9 sectors hold 9
    // * 512 * 8 / 12 = 3072 entries, enough for its 2849.
    uint64_t holds = uint64_t(g.fatSectors) * g.bytesPerSector * 8 / bits;
    if (holds < uint64_t(g.clusters) + 2) {
        why = "FAT sizes disagree (a FAT of " + number(g.fatSectors) + " sectors holds " +
              number(holds < 2 ? 0 : holds - 2) + " clusters, the disk has " + number(g.clusters) + ")";
        return -1;
    }
    // A FAT far larger than its clusters need is no FAT mkfs or FORMAT
    // made: it would only cost memory.
    uint64_t needed = ((uint64_t(g.clusters) + 2) * bits / 8 + g.bytesPerSector - 1) / g.bytesPerSector;
    if (g.fatSectors > 2 * needed + 8) {
        why = "FAT sizes disagree (a FAT of " + number(g.fatSectors) + " sectors for " + number(g.clusters) +
              " clusters, which need " + number(needed) + ")";
        return -1;
    }
    if (fat32 && !valid32(g, g.rootCluster)) return damaged("root directory at cluster " + number(g.rootCluster));
    uint64_t need = offset + uint64_t(g.totalSectors) * g.bytesPerSector;
    if (need > imageSize) {
        why = "the image is shorter than its file system (" + number(imageSize - offset) + " of " +
              number(need - offset) + " bytes)";
        return -1;
    }
    // The geometry is stored once the checks have passed, and the three positions, which are byte
    // offsets in the image, follow from it.
    g_ = g;
    fatAt_ = offset + uint64_t(g.reservedSectors) * g.bytesPerSector;
    rootAt_ = fatAt_ + uint64_t(g.fats) * g.fatSectors * g.bytesPerSector;
    dataAt_ = offset + dataStart * g.bytesPerSector;
    return 0;
}

int Volume::loadFat(std::string& why) {
    size_t bytes = size_t(g_.fatSectors) * g_.bytesPerSector;
    fat_.assign(bytes, 0);
    if (get(fatAt_ + uint64_t(activeFat_) * bytes, fat_.data(), bytes) != 0) {
        why = "cannot read the FAT";
        return -1;
    }
    fatDirty_.assign(g_.fatSectors, false);
    // Copies that differ (a program stopped between writing one and the
    // next) follow the first, as DOS reads only that: the sectors that
    // differ are written to all of them with the next change.
    if (mirrored_ && !readOnly_) {
        std::vector<uint8_t> other(bytes);
        const uint32_t bps = g_.bytesPerSector;
        for (uint32_t i = 1; i < g_.fats; ++i) {
            if (get(fatAt_ + uint64_t(i) * bytes, other.data(), bytes) != 0) {
                why = "cannot read the FAT";
                return -1;
            }
            // anyFatDirty_ is left alone, so commitFat stays idle until setNext changes something;
            // then it writes these sectors too.
            for (uint32_t s = 0; s < g_.fatSectors; ++s)
                if (std::memcmp(&other[size_t(s) * bps], &fat_[size_t(s) * bps], bps) != 0) fatDirty_[s] = true;
        }
    }
    // The free count comes from the FAT itself, not from FSInfo, which may be out of date. After
    // this, code that frees or takes a cluster has to keep free_ in step.
    free_ = 0;
    for (uint32_t c = 2; c < g_.clusters + 2; ++c)
        if (next(c) == 0) ++free_;
    return 0;
}

Volume::~Volume() {
    if (fd_ < 0) return;
    if (!readOnly_) {
        // release empties slots without removing them from files_, so the loop can go on. It also
        // frees the clusters of files removed while open.
        for (auto& f : files_)
            if (f && f->refs > 0) {
                f->refs = 1;
                release(*f);
            }
        flush();
    }
    ::close(fd_);  // the locks go with the descriptor
}

// ---- The FAT ----------------------------------------------------------------------------------

uint32_t Volume::next(uint32_t c) const {
    switch (g_.kind) {
    case Kind::fat12: {
        // FAT12 packs two entries into three bytes. Cluster 4 starts at byte 6 and takes the low
        // 12 bits; cluster 5 starts at byte 7 and takes the high 12, sharing byte 7 with its
        // neighbour.
        size_t at = size_t(c) + c / 2;
        uint32_t v = uint32_t(fat_[at]) | uint32_t(fat_[at + 1]) << 8;
        return c & 1 ? v >> 4 : v & 0xFFF;
    }
    case Kind::fat16: return le16(&fat_[size_t(c) * 2]);
    case Kind::fat32: break;
    }
    // The top four bits of a FAT32 entry are reserved and not part of the link.
    return le32(&fat_[size_t(c) * 4]) & 0x0FFFFFFF;
}

void Volume::setNext(uint32_t c, uint32_t v) {
    // Changes the copy in memory and leaves free_ to the caller. The bits of a shared FAT12 byte
    // that belong to the neighbour must survive: storing 0xABC for cluster 5 puts C in the high
    // half of byte 7 and AB in byte 8.
    size_t at = 0, span = 0;
    switch (g_.kind) {
    case Kind::fat12: {
        at = size_t(c) + c / 2;
        span = 2;
        v &= 0xFFF;
        if (c & 1) {
            fat_[at] = uint8_t((fat_[at] & 0x0F) | (v << 4));
            fat_[at + 1] = uint8_t(v >> 4);
        } else {
            fat_[at] = uint8_t(v);
            fat_[at + 1] = uint8_t((fat_[at + 1] & 0xF0) | (v >> 8));
        }
        break;
    }
    case Kind::fat16:
        at = size_t(c) * 2;
        span = 2;
        put16(&fat_[at], uint16_t(v));
        break;
    case Kind::fat32:
        at = size_t(c) * 4;
        span = 4;
        // The reserved top four bits are kept as they were found.
        put32(&fat_[at], (le32(&fat_[at]) & 0xF0000000) | (v & 0x0FFFFFFF));
        break;
    }
    fatDirty_[at / g_.bytesPerSector] = true;
    // A FAT12 entry can cross a sector boundary: cluster 341 starts at byte 511, so with 512-byte
    // sectors both sector 0 and sector 1 are marked.
    fatDirty_[(at + span - 1) / g_.bytesPerSector] = true;
    anyFatDirty_ = true;
}

uint32_t Volume::endMark() const {
    return g_.kind == Kind::fat12 ? 0xFFF : g_.kind == Kind::fat16 ? 0xFFFF : 0x0FFFFFFF;
}

bool Volume::isEnd(uint32_t v) const {
    uint32_t m = endMark();
    // The last eight values all end a chain, 0xFF8 to 0xFFF on FAT12.
    return v >= (m & ~7u);
}

uint32_t Volume::allocate(uint32_t after) {
    if (free_ == 0) return 0;
    // The cluster right after the file's last one is tried first, so that transfer can move long
    // runs in one call. With after 0 the search starts at hint_, which may lie past the last
    // cluster; the loop then wraps to 2.
    uint32_t c = valid(after + 1) ? after + 1 : hint_;
    for (uint32_t n = 0; n < g_.clusters; ++n, ++c) {
        if (!valid(c)) c = 2;
        if (next(c) == 0) {
            // Marked as an end at once, so the next search cannot take it again and the chain is
            // complete before the caller links it.
            setNext(c, endMark());
            --free_;
            hint_ = c + 1;
            return c;
        }
    }
    return 0;
}

void Volume::freeChain(uint32_t c) {
    for (uint32_t n = 0; valid(c) && n < g_.clusters; ++n) {
        // The link is read before it is cleared, or the rest of the chain would be lost.
        uint32_t nx = next(c);
        if (nx == 0) break;  // already free: a damaged chain ends here
        setNext(c, 0);
        ++free_;
        if (isEnd(nx)) break;
        c = nx;
    }
}

int Volume::chain(uint32_t first, std::vector<uint32_t>& out) const {
    out.clear();
    uint32_t c = first;
    while (valid(c)) {
        // A chain cannot hold more clusters than the disk has, so going on past that number means
        // a cluster came up twice.
        if (out.size() >= g_.clusters) return -kAccessDenied;  // a loop
        out.push_back(c);
        uint32_t nx = next(c);
        // A link that is neither an end nor a valid cluster ends the list quietly, with the
        // clusters found so far.
        if (isEnd(nx) || !valid(nx)) break;
        c = nx;
    }
    return 0;
}

int Volume::commitFat() {
    if (!anyFatDirty_ || readOnly_) return 0;
    const uint32_t bps = g_.bytesPerSector;
    const uint64_t copyBytes = uint64_t(g_.fatSectors) * bps;
    for (uint32_t s = 0; s < g_.fatSectors;) {
        if (!fatDirty_[s]) {
            ++s;
            continue;
        }
        // Neighbouring changed sectors go out together: if 3, 4 and 5 are marked, e stops at 6 and
        // each copy gets one write of three sectors.
        uint32_t e = s;
        while (e < g_.fatSectors && fatDirty_[e]) fatDirty_[e++] = false;
        // The run goes to each copy in turn, one right after the other.
        for (uint32_t i = 0; i < g_.fats; ++i) {
            // Without mirroring the other copies are not kept up to date and stay untouched.
            if (!mirrored_ && i != activeFat_) continue;
            if (int err = put(fatAt_ + i * copyBytes + uint64_t(s) * bps, &fat_[size_t(s) * bps],
                              size_t(e - s) * bps))
                return err;
        }
        s = e;
    }
    anyFatDirty_ = false;
    return 0;
}

int Volume::writeFsInfo(bool known) {
    // With nothing to write, the flag is still set, so that callers stop asking.
    if (g_.kind != Kind::fat32 || g_.fsInfoSector == 0 || readOnly_) {
        fsInfoKnown_ = known;
        return 0;
    }
    uint64_t at = g_.offset + uint64_t(g_.fsInfoSector) * g_.bytesPerSector;
    uint8_t s[512];
    if (get(at, s, sizeof s) != 0) return -kAccessDenied;
    if (le32(s) != 0x41615252 || le32(s + 484) != 0x61417272) {
        fsInfoKnown_ = known;  // no FSInfo there: nothing to keep right
        return 0;
    }
    uint8_t counts[8];
    // 0xFFFFFFFF is FSInfo's own value for unknown, in the free count and in the next-free hint.
    put32(counts, known ? free_ : 0xFFFFFFFF);
    put32(counts + 4, known ? hint_ : 0xFFFFFFFF);
    if (std::memcmp(counts, s + 488, 8) != 0) {
        // fsInfoKnown_ can still be true here, and put would then call writeFsInfo again without
        // end; this flag stops that.
        writingFsInfo_ = true;
        int e = put(at + 488, counts, 8);
        writingFsInfo_ = false;
        if (e) return e;
    }
    fsInfoKnown_ = known;
    return 0;
}

// ---- Bytes of the image ---------------------------------------------------------------------

namespace {

// A host read or write carried on until every byte is moved; a short one
// that moves nothing is the image failing.
template <typename Call, typename Byte>
int whole(Call call, int fd, Byte* p, size_t count, uint64_t at) {
    while (count) {
        ssize_t n = call(fd, p, count, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        // A read that returns 0 has met the end of the image; trying again would loop forever.
        if (n <= 0) return -kAccessDenied;
        p += n;
        at += uint64_t(n);
        count -= size_t(n);
    }
    return 0;
}

}  // namespace

int Volume::put(uint64_t at, const void* data, size_t count) {
    if (readOnly_) return -kAccessDenied;
    // FSInfo's free count is marked unknown before anything else changes,
    // so that a stop before the next flush (lost clusters, say) leaves no
    // wrong count behind.
    if (fsInfoKnown_ && !writingFsInfo_ && g_.kind == Kind::fat32)
        if (int e = writeFsInfo(false)) return e;
    if (observer_) observer_(at, count);
    // Set before the write, so that flush syncs even after one that failed halfway.
    wrote_ = true;
    return whole(pwrite, fd_, static_cast<const uint8_t*>(data), count, at);
}

int Volume::get(uint64_t at, void* data, size_t count) const {
    return whole(pread, fd_, static_cast<uint8_t*>(data), count, at);
}

// Data clusters are numbered from 2, so c must be at least 2 or the subtraction wraps.
uint64_t Volume::clusterAt(uint32_t c) const { return dataAt_ + uint64_t(c - 2) * g_.clusterBytes(); }

int Volume::zeroCluster(uint32_t c) {
    std::vector<uint8_t> zero(g_.clusterBytes(), 0);
    return put(clusterAt(c), zero.data(), zero.size());
}

void Volume::now(uint16_t& time, uint16_t& date) const {
    if (clock_) {
        clock_(time, date);
        return;
    }
    std::time_t t = std::time(nullptr);
    std::tm tm {};
    localtime_r(&t, &tm);
    // DOS dates begin with 1980, so an earlier host clock gives midnight on the first day of that
    // year.
    if (tm.tm_year < 80) tm = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
    // Seconds are stored in steps of two: 13:45:30 becomes 13 << 11 | 45 << 5 | 15, which is
    // 28079.
    time = uint16_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    date = uint16_t((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

Space Volume::space() const { return Space{free_, g_.clusters, g_.sectorsPerCluster, g_.bytesPerSector}; }

int Volume::flush() {
    if (readOnly_) return 0;
    for (auto& f : files_)
        if (f && f->refs > 0)
            if (int e = syncEntry(*f)) return e;
    // syncEntry has committed the FAT for changed files; this catches changes that have no open
    // file behind them. FSInfo comes after, since put marks its counts unknown again.
    if (int e = commitFat()) return e;
    if (!fsInfoKnown_)
        if (int e = writeFsInfo(true)) return e;
    // wrote_ stays set if the sync fails, so the next flush tries again.
    if (wrote_ && fdatasync(fd_) != 0) return -kAccessDenied;
    wrote_ = false;
    return 0;
}

}  // namespace pc::dos::fat
