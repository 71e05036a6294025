// Directories: short names, looking paths up, listing, and the services that
// change entries (make and remove directories, remove, rename, attributes).
#include <algorithm>
#include <cstring>

#include "pc/dos.h"
#include "pc/dos/fat/internal.h"

namespace pc::dos::fat {

using namespace entry;

namespace {

// Folds a-z only, so bytes from 0x80 up pass unchanged and code-page letters compare by their
// exact value.
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// The checksum of a short name that its long-name entries carry.
uint8_t nameSum(const uint8_t* name) {
    // Works on the 11 bytes as stored, padding included: the sum is rotated right one bit, then
    // the next byte is added modulo 256. After 0x41 the sum is 0x41; with 0x42 next it turns to
    // 0xA0 and becomes 0xE2.
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i) sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + name[i]);
    return sum;
}

// An entry with a short name in use. Volume labels pass this test, so callers that want files and
// directories also check kVolume.
bool live(const uint8_t* e) { return e[0] != kEnd && e[0] != kErased && !longName(e); }
// Long-name entries carry the volume bit as well; live() has to rule them out first or they would
// pass for labels.
bool isLabel(const uint8_t* e) { return live(e) && (e[kAttr] & kVolume); }

// Turns the 11 padded bytes into "BASE.EXT", with no dot when the extension is blank. A first byte
// of 0x05 stands for a real 0xE5, the reverse of what shortName stores.
std::string display(const uint8_t* n) {
    std::string base(reinterpret_cast<const char*>(n), 8), ext(reinterpret_cast<const char*>(n + 8), 3);
    if (!base.empty() && uint8_t(base[0]) == 0x05) base[0] = char(0xE5);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    return ext.empty() ? base : base + "." + ext;
}

// Both sides are folded, so an entry stored on the image in lower case is still found.
bool sameName(const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < 11; ++i)
        if (upper(char(a[i])) != upper(char(b[i]))) return false;
    return true;
}

bool nameMatches(const uint8_t* pattern, const uint8_t* n) {
    for (int i = 0; i < 11; ++i)
        if (pattern[i] != '?' && upper(char(pattern[i])) != upper(char(n[i]))) return false;
    return true;
}

}  // namespace

bool Volume::shortName(const std::string& name, bool wild, uint8_t out[11]) {
    std::memset(out, ' ', 11);
    // The dot names are accepted only as patterns. In a path they are refused, so no service can
    // reach a directory's own "." or ".." entry by name.
    if (name == "." || name == "..") {
        if (!wild) return false;
        std::memcpy(out, name.data(), name.size());
        return true;
    }
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    // There must be a base and at most one dot: ".TXT" and "A.B.C" fail, while "NAME." passes and
    // equals "NAME".
    if (base.empty() || ext.find('.') != std::string::npos) return false;
    auto field = [&](const std::string& part, uint8_t* to, size_t width) {
        size_t n = 0;
        for (char ch : part) {
            unsigned char c = static_cast<unsigned char>(ch);
            // A '*' fills what is left of this part alone. "*.*" gives eleven '?', but "*" leaves
            // the extension blank and so matches only names without one. Characters after the '*'
            // are still checked, though they no longer fit.
            if (wild && c == '*') {
                while (n < width) to[n++] = '?';
                continue;
            }
            if (c < 0x21 || c == 0x7F || (!(wild && c == '?') && std::strchr("\"*+,./:;<=>?[\\]|", c)))
                return false;
            if (n < width) to[n++] = uint8_t(upper(char(c)));  // longer parts are cut, as DOS does
        }
        return true;
    };
    if (!field(base, out, 8) || !field(ext, out + 8, 3)) return false;
    if (out[0] == 0xE5) out[0] = 0x05;  // E5 marks an erased entry
    return true;
}

bool Volume::dosName(const std::string& name, bool wild, std::string& out) {
    uint8_t n[11];
    if (!shortName(name, wild, n)) return false;
    out = display(n);
    return true;
}

// The name is packed by hand because it is taken as already valid and may be "." or ".."; only the
// pattern goes through shortName, and a pattern it refuses matches nothing.
bool Volume::matches(const std::string& pattern, const std::string& name) {
    uint8_t p[11], n[11];
    std::memset(n, ' ', 11);
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    std::memcpy(n, base.data(), std::min<size_t>(8, base.size()));
    std::memcpy(n + 8, ext.data(), std::min<size_t>(3, ext.size()));
    return shortName(pattern, true, p) && nameMatches(p, n);
}

// ---- Reading and writing entries ------------------------------------------------------------

int Volume::loadDir(uint32_t first, Dir& d) const {
    // Reads a whole directory into memory. Callers change these bytes and must store the entries
    // they touched themselves. Cluster 0 means the fixed root on FAT12/16, which has no chain;
    // that leaves clusters empty, and entryAt and freeSlot use this to recognise it.
    d = Dir{};
    d.first = first;
    if (first == 0 && g_.kind != Kind::fat32) {
        d.bytes.resize(size_t(g_.rootEntries) * kSize);
        return get(rootAt_, d.bytes.data(), d.bytes.size());
    }
    if (!valid(first)) return -kPathNotFound;
    if (int e = chain(first, d.clusters)) return e;
    const uint32_t cb = g_.clusterBytes();
    d.bytes.resize(d.clusters.size() * cb);
    // Neighbouring clusters are read in one go: for the chain 5, 6, 7, 20 the first read covers
    // three clusters and the second covers one.
    for (size_t i = 0; i < d.clusters.size();) {
        size_t j = i + 1;
        while (j < d.clusters.size() && d.clusters[j] == d.clusters[j - 1] + 1) ++j;
        if (int e = get(clusterAt(d.clusters[i]), &d.bytes[i * cb], (j - i) * cb)) return e;
        i = j;
    }
    return 0;
}

// The image offset of entry i. With 32-byte entries and 2048-byte clusters, entry 70 lies at byte
// 2240 of the directory, so at byte 192 of its second cluster.
uint64_t Volume::entryAt(const Dir& d, size_t i) const {
    if (d.clusters.empty()) return rootAt_ + i * kSize;
    const uint32_t cb = g_.clusterBytes();
    return clusterAt(d.clusters[i * kSize / cb]) + i * kSize % cb;
}

int Volume::storeEntry(const Dir& d, size_t i) { return put(entryAt(d, i), d.at(i), kSize); }

uint32_t Volume::rootFirst() const { return g_.kind == Kind::fat32 ? g_.rootCluster : 0; }

// The high half of the cluster number counts on FAT32 only; on FAT12/16 that field is no part of
// it and is neither read here nor written by setFirstOf.
uint32_t Volume::firstOf(const uint8_t* e) const {
    uint32_t high = g_.kind == Kind::fat32 ? le16(e + kClusterHigh) : 0;
    return high << 16 | le16(e + kClusterLow);
}

void Volume::setFirstOf(uint8_t* e, uint32_t c) const {
    put16(e + kClusterLow, uint16_t(c));
    if (g_.kind == Kind::fat32) put16(e + kClusterHigh, uint16_t(c >> 16));
}

// A free entry of d (erased or never used), growing d by a zeroed cluster
// when it has none; the fixed root cannot grow.
int Volume::freeSlot(Dir& d, size_t& index) {
    for (size_t i = 0; i < d.count(); ++i)
        if (d.at(i)[0] == kEnd || d.at(i)[0] == kErased) {
            index = i;
            return 0;
        }
    if (d.clusters.empty()) return -kAccessDenied;
    uint32_t c = allocate(d.clusters.back());
    if (c == 0) return -kAccessDenied;
    // The cluster is cleared before the chain reaches it, so the directory
    // never shows what it held.
    if (int e = zeroCluster(c)) {
        // Gives the cluster back: allocate had marked it as a chain's end, and nothing links to it
        // yet.
        setNext(c, 0);
        ++free_;
        return e;
    }
    setNext(d.clusters.back(), c);
    if (int e = commitFat()) return e;
    // The new entries start where the old ones ended. The copy in memory grows along with the
    // chain, so the caller can fill d.at(index) at once; pointers into d taken before the call may
    // no longer hold.
    index = d.count();
    d.clusters.push_back(c);
    d.bytes.resize(d.bytes.size() + g_.clusterBytes(), 0);
    return 0;
}

int Volume::findIn(const Dir& d, const uint8_t* name, size_t& index) const {
    for (size_t i = 0; i < d.count(); ++i) {
        const uint8_t* e = d.at(i);
        // An end mark says that no entry after it was ever used, so the search stops there; an
        // erased entry is only skipped.
        if (e[0] == kEnd) break;
        if (!live(e) || (e[kAttr] & kVolume)) continue;
        if (sameName(e, name)) {
            index = i;
            return 0;
        }
    }
    return -kFileNotFound;
}

// Walks the path from the root, loading one directory per component. A missing last component is
// no error: the result is 0 with exists false, and dir and name are set so that the caller can
// create the entry there. A missing or unusable component before it gives -kPathNotFound.
int Volume::resolve(const Path& path, Found& f) const {
    f = Found{};
    if (int e = loadDir(rootFirst(), f.dir)) return e;
    if (path.empty()) {
        f.isRoot = f.exists = true;
        return 0;
    }
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        uint8_t n[11];
        size_t at;
        if (!shortName(path[i], false, n) || findIn(f.dir, n, at) != 0) return -kPathNotFound;
        const uint8_t* e = f.dir.at(at);
        // Taken out now because loadDir replaces the bytes e points into.
        uint32_t first = firstOf(e);
        if (!(e[kAttr] & kDirectory) || !valid(first)) return -kPathNotFound;
        // Collects the first cluster of each directory passed below the root, the parent of the
        // last component included. rename uses it to see whether a target lies inside the
        // directory being moved.
        f.above.push_back(first);
        if (int err = loadDir(first, f.dir)) return err;
    }
    // A last name that DOS cannot store gives -kFileNotFound, which rename turns into its own
    // error for a bad new name.
    if (!shortName(path.back(), false, f.name)) return -kFileNotFound;
    f.exists = findIn(f.dir, f.name, f.index) == 0;
    return 0;
}

int Volume::openDirectory(const Path& path, Dir& d) const {
    Found f;
    if (int e = resolve(path, f)) return e;
    if (f.isRoot) {
        d = std::move(f.dir);
        return 0;
    }
    if (!f.exists || !(f.dir.at(f.index)[kAttr] & kDirectory)) return -kPathNotFound;
    return loadDir(firstOf(f.dir.at(f.index)), d);
}

// The long-name entries that belong to the short entry at index: the run
// just before it whose order numbers count up to it and whose checksum is
// its name's.
void Volume::longNameOf(const Dir& d, size_t index, std::vector<size_t>& out) const {
    out.clear();
    // The sum comes from the short name as it stands, so this must run before a caller overwrites
    // or erases that name.
    uint8_t sum = nameSum(d.at(index));
    for (size_t j = index; j > 0; --j) {
        const uint8_t* e = d.at(j - 1);
        // The order number must equal the distance to the short entry. The erased mark needs its
        // own test: 0xE5 has low bits 5 and bit 0x40 set, so it could pass for the fifth and last
        // part.
        if (!longName(e) || e[0] == kErased || e[kCreateTenths] != sum || (e[0] & 0x1F) != index - (j - 1)) break;
        // Collected from the nearest entry backwards, so the last element is the lowest index.
        // With a short entry at 9 and two long parts, out is 8, 7, and callers store 7 to 9.
        out.push_back(j - 1);
        if (e[0] & 0x40) return;  // the first of the run
    }
    out.clear();  // a broken run is no one's: left as it is
}

// Writes entries lo..hi of d, in as few writes as they lie together on the
// image: a file's long name and its short entry change in one write unless
// they straddle clusters that are apart.
int Volume::storeEntries(const Dir& d, size_t lo, size_t hi) {
    for (size_t i = lo; i <= hi;) {
        size_t j = i + 1;
        while (j <= hi && entryAt(d, j) == entryAt(d, j - 1) + kSize) ++j;
        if (int e = put(entryAt(d, i), d.at(i), (j - i) * kSize)) return e;
        i = j;
    }
    return 0;
}

// Erases the entry at index with its long name, together.
int Volume::eraseEntry(Dir& d, size_t index) {
    std::vector<size_t> parts;
    longNameOf(d, index, parts);
    // Only first bytes change, so the attribute and cluster fields of the entry can still be read
    // afterwards.
    for (size_t i : parts) d.at(i)[0] = kErased;
    d.at(index)[0] = kErased;
    return storeEntries(d, parts.empty() ? index : parts.back(), index);
}

Volume::OpenFile* Volume::openAt(uint32_t dirFirst, size_t index) {
    // Orphans are passed over because their slot is free again and may by now hold another file.
    for (auto& f : files_)
        if (f && f->refs > 0 && !f->orphan && f->dirFirst == dirFirst && f->index == index) return f.get();
    return nullptr;
}

// ---- Services ------------------------------------------------------------------------------

int Volume::lookup(const Path& path, Entry& out) {
    Found f;
    if (int e = resolve(path, f)) return e;
    if (!f.exists) return -kFileNotFound;
    out = Entry{};
    if (f.isRoot) {
        out.attribute = kDirectory;
        return 0;
    }
    const uint8_t* e = f.dir.at(f.index);
    out.name = display(e);
    out.attribute = e[kAttr];
    out.time = le16(e + kTime);
    out.date = le16(e + kDate);
    out.size = (e[kAttr] & kDirectory) ? 0 : le32(e + kFileSize);
    // While the file is open, its record is ahead of the entry on the image, so size and time come
    // from there.
    if (OpenFile* of = openAt(f.dir.first, f.index)) {
        out.size = of->size;
        out.time = of->time;
        out.date = of->date;
    }
    return 0;
}

int Volume::list(const Path& dir, const std::string& pattern, uint16_t attributes, std::vector<Entry>& out) {
    out.clear();
    Dir d;
    if (int e = openDirectory(dir, d)) return e;
    uint8_t pat[11];
    // A pattern that DOS cannot store is an error, whereas a good one that matches nothing returns
    // 0 with an empty list.
    if (!shortName(pattern, true, pat)) return -kFileNotFound;
    const uint16_t hiddenKinds = kHidden | kSystem | kDirectory;
    for (size_t i = 0; i < d.count(); ++i) {
        const uint8_t* e = d.at(i);
        if (e[0] == kEnd) break;
        if (!live(e) || (e[kAttr] & kVolume)) continue;
        // Skips an entry that has a hidden, system or directory bit the caller did not ask for.
        // Read-only and archive bits never keep an entry out.
        if (e[kAttr] & hiddenKinds & ~attributes) continue;
        if (!nameMatches(pat, e)) continue;
        Entry x;
        x.name = display(e);
        x.attribute = e[kAttr];
        x.time = le16(e + kTime);
        x.date = le16(e + kDate);
        x.size = (e[kAttr] & kDirectory) ? 0 : le32(e + kFileSize);
        if (OpenFile* of = openAt(d.first, i)) {
            x.size = of->size;
            x.time = of->time;
            x.date = of->date;
        }
        out.push_back(std::move(x));
    }
    return 0;
}

int Volume::volumeLabel(std::string& label) {
    Dir d;
    if (int e = loadDir(rootFirst(), d)) return e;
    for (size_t i = 0; i < d.count(); ++i) {
        const uint8_t* e = d.at(i);
        if (e[0] == kEnd) break;
        if (isLabel(e)) {
            // The label goes through display like a file name, so one longer than eight characters
            // gets a dot: "MYDISKLABEL" comes back as "MYDISKLA.BEL".
            label = display(e);
            return 0;
        }
    }
    return -kNoMoreFiles;
}

int Volume::makeDirectory(const Path& path) {
    if (readOnly_) return -kAccessDenied;
    Found f;
    if (int e = resolve(path, f)) return e;
    if (f.isRoot || f.exists) return -kAccessDenied;
    size_t slot;
    // The slot is found first, since this may add a cluster to the parent, and f.dir.at(slot) is
    // only taken once that is done.
    if (int e = freeSlot(f.dir, slot)) return e;
    uint32_t c = allocate(0);
    if (c == 0) return -kAccessDenied;
    uint16_t time, date;
    now(time, date);
    std::vector<uint8_t> cluster(g_.clusterBytes(), 0);
    auto fill = [&](uint8_t* e, const uint8_t* name, uint32_t first) {
        std::memcpy(e, name, 11);
        e[kAttr] = kDirectory;
        put16(e + kCreateTime, time);
        put16(e + kCreateDate, date);
        put16(e + kAccessDate, date);
        put16(e + kTime, time);
        put16(e + kDate, date);
        setFirstOf(e, first);
    };
    fill(cluster.data(), reinterpret_cast<const uint8_t*>(".          "), c);
    // A parent that is the root is written as cluster 0, as FAT has it, even on FAT32 where the
    // root has a real cluster number.
    fill(cluster.data() + kSize, reinterpret_cast<const uint8_t*>("..         "),
         f.dir.first == rootFirst() ? 0 : f.dir.first);
    // The new directory's cluster and its FAT entry first, then the entry
    // that leads to it.
    if (int e = put(clusterAt(c), cluster.data(), cluster.size())) {
        setNext(c, 0);
        ++free_;
        return e;
    }
    if (int e = commitFat()) return e;
    uint8_t* e = f.dir.at(slot);
    // A reused slot still holds the erased entry's fields, and fill sets only some of them.
    std::memset(e, 0, kSize);
    fill(e, f.name, c);
    return storeEntry(f.dir, slot);
}

int Volume::removeDirectory(const Path& path) {
    if (readOnly_) return -kAccessDenied;
    Found f;
    if (int e = resolve(path, f)) return e;
    if (f.isRoot) return -kAccessDenied;
    if (!f.exists) return -kPathNotFound;
    const uint8_t* e = f.dir.at(f.index);
    if (!(e[kAttr] & kDirectory)) return -kAccessDenied;
    uint32_t first = firstOf(e);
    Dir inside;
    if (int err = loadDir(first, inside)) return err;
    for (size_t i = 0; i < inside.count(); ++i) {
        const uint8_t* x = inside.at(i);
        if (x[0] == kEnd) break;
        // The dot entries do not count, nor do erased ones or long-name parts left without a file.
        // Anything else, a volume label too, makes the directory count as not empty.
        if (!live(x) || x[0] == '.') continue;
        return -kAccessDenied;  // not empty
    }
    if (int err = eraseEntry(f.dir, f.index)) return err;
    // Freed only after the entry is gone from the image, so no entry ever leads to clusters that
    // another file could take.
    freeChain(first);
    return commitFat();
}

int Volume::remove(const Path& path) {
    if (readOnly_) return -kAccessDenied;
    Found f;
    if (int e = resolve(path, f)) return e;
    if (f.isRoot) return -kAccessDenied;
    if (!f.exists) return -kFileNotFound;
    const uint8_t* e = f.dir.at(f.index);
    if (e[kAttr] & (kDirectory | kReadOnly)) return -kAccessDenied;
    uint32_t first = firstOf(e);
    OpenFile* of = openAt(f.dir.first, f.index);
    if (int err = eraseEntry(f.dir, f.index)) return err;
    // An open file keeps its clusters, as a host file does, until it is closed.
    if (of) {
        // From here on openAt no longer finds this record, so a new file in the same slot is not
        // mistaken for it.
        of->orphan = true;
        return 0;
    }
    freeChain(first);
    return commitFat();
}

int Volume::rename(const Path& from, const Path& to) {
    if (readOnly_) return -kAccessDenied;
    Found a, b;
    if (int e = resolve(from, a)) return e;
    if (a.isRoot) return -kAccessDenied;
    if (!a.exists) return -kFileNotFound;
    if (int e = resolve(to, b)) return e == -kFileNotFound ? -kAccessDenied : e;
    if (b.isRoot) return -kAccessDenied;
    // The new name may be the entry itself: "a.txt" to "A.TXT" succeeds and writes nothing,
    // because names are compared without case.
    if (b.exists) return b.dir.first == a.dir.first && b.index == a.index ? 0 : -kAccessDenied;
    const uint8_t* e = a.dir.at(a.index);
    bool isDir = e[kAttr] & kDirectory;
    uint32_t first = firstOf(e);
    if (isDir) {
        // Never into itself or below it.
        if (b.dir.first == first) return -kAccessDenied;
        for (uint32_t c : b.above)
            if (c == first) return -kAccessDenied;
    }
    OpenFile* of = openAt(a.dir.first, a.index);
    // a.dir and b.dir are separate copies of the same directory here, so only a.dir is changed.
    // The entry keeps its slot, and an open file's record stays right without an update.
    if (b.dir.first == a.dir.first) {
        // The long name goes in the same write as the new short name.
        std::vector<size_t> parts;
        longNameOf(a.dir, a.index, parts);
        for (size_t i : parts) a.dir.at(i)[0] = kErased;
        std::memcpy(a.dir.at(a.index), b.name, 11);
        return storeEntries(a.dir, parts.empty() ? a.index : parts.back(), a.index);
    }
    size_t slot;
    // The slot is secured before the old entry is touched, so a full target directory fails with
    // the file still under its old name.
    if (int err = freeSlot(b.dir, slot)) return err;
    uint8_t moved[kSize];
    std::memcpy(moved, e, kSize);
    // Attributes, times, first cluster and size move along unchanged; only the name differs. The
    // long name is not carried over.
    std::memcpy(moved, b.name, 11);
    // The old entry goes first, then a directory's ".." is pointed at its
    // new parent, then the new entry is written: a stop in between leaves
    // lost clusters, never two entries on one chain nor a ".." that lies.
    if (int err = eraseEntry(a.dir, a.index)) return err;
    if (isDir) {
        Dir inside;
        if (int err = loadDir(first, inside)) return err;
        if (inside.count() > 1 && std::memcmp(inside.at(1), "..         ", 11) == 0) {
            setFirstOf(inside.at(1), b.dir.first == rootFirst() ? 0 : b.dir.first);
            if (int err = storeEntry(inside, 1)) return err;
        }
    }
    std::memcpy(b.dir.at(slot), moved, kSize);
    if (int err = storeEntry(b.dir, slot)) return err;
    // An open file must follow its entry to the new slot, or lookups would miss it. Files open
    // inside a moved directory need nothing, as they are found by that directory's first cluster,
    // which stays the same.
    if (of) {
        of->dirFirst = b.dir.first;
        of->index = slot;
        of->entryAt = entryAt(b.dir, slot);
    }
    return 0;
}

int Volume::setAttributes(const Path& path, uint16_t attributes) {
    Found f;
    if (int e = resolve(path, f)) return e;
    if (!f.exists) return -kFileNotFound;
    if (attributes & (kVolume | kDirectory)) return -kAccessDenied;
    if (f.isRoot || (f.dir.at(f.index)[kAttr] & kDirectory)) return -kAccessDenied;
    if (readOnly_) return -kAccessDenied;
    uint8_t* e = f.dir.at(f.index);
    const uint8_t kept = uint8_t(kReadOnly | kHidden | kSystem | kArchive);
    // The four settable bits are replaced as a group and the others kept: a file with only archive
    // set, asked for read-only alone, loses archive. When nothing changes, nothing is written.
    uint8_t a = uint8_t((e[kAttr] & ~kept) | (attributes & kept));
    if (a == e[kAttr]) return 0;
    e[kAttr] = a;
    return storeEntry(f.dir, f.index);
}

}  // namespace pc::dos::fat
