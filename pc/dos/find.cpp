// Find first / find next. The first call lists the matching names of the
// directory at once (sorted, so that runs repeat on any host) into a search
// slot; the transfer area's reserved bytes name the slot.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "pc/dos.h"
#include "pc/dos/faults.h"
#include "pc/dos/internal.h"

namespace pc::dos {

using namespace detail;

namespace {

// Searches that can be under way at once; one more takes over the slot used longest ago.
constexpr int kSlots = 16;
constexpr uint8_t kMagic = 0xD5;

struct Entry {
    std::string name;
    uint8_t attribute;
    uint32_t size;
    int64_t mtime;
    bool packed = false;  // time and date as DOS packs them (a disk image's), not mtime
    uint16_t time = 0, date = 0;
};

// The result list of one findFirst; next is the index of the entry the following findNext hands
// out.
struct Search {
    uint32_t id = 0;  // 0: free
    uint64_t used = 0;
    std::vector<Entry> entries;
    size_t next = 0;
};

Search gSearches[kSlots];
uint32_t gNextId = 1;
uint64_t gTick = 0;
Dta gDefaultDta;
// Points at memory the program owns once setDta is called, so that area must outlive the searches
// that write to it.
Dta* gDta = &gDefaultDta;

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// One field (name or extension) against its pattern: '?' is one character
// or nothing at the field's end, '*' the rest of the field.
bool fieldMatches(const std::string& pat, const std::string& s) {
    size_t i = 0;
    for (size_t p = 0; p < pat.size(); ++p) {
        char c = pat[p];
        // Whatever follows '*' in the field is ignored, so "A*Z" matches "AB".
        if (c == '*') return true;
        if (c == '?') {
            if (i < s.size()) ++i;
            continue;
        }
        if (i >= s.size() || upper(s[i]) != upper(c)) return false;
        ++i;
    }
    return i == s.size();
}

void split(const std::string& s, std::string& base, std::string& ext, bool& dot) {
    size_t d = s.rfind('.');
    // The two directory names and a name whose only dot comes first are all base, with no
    // extension.
    if (s == "." || s == ".." || d == std::string::npos || d == 0) {
        base = s;
        ext.clear();
        dot = false;
        return;
    }
    base = s.substr(0, d);
    ext = s.substr(d + 1);
    dot = true;
}

bool matches(const std::string& pattern, const std::string& name) {
    std::string pb, pe, nb, ne;
    bool pd, nd;
    split(pattern, pb, pe, pd);
    split(name, nb, ne, nd);
    // A pattern without a dot has an empty extension, so "*" matches "README" but not
    // "README.TXT"; "*.*" matches both.
    return fieldMatches(pb, nb) && fieldMatches(pe, ne);
}

// Puts "." and ".." first, then orders without regard to case, a prefix before the longer name.
// The final exact comparison settles host names that differ in case alone, so the order does not
// depend on readdir.
bool before(const Entry& a, const Entry& b) {
    auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
    if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
    size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; ++i)
        if (upper(a.name[i]) != upper(b.name[i]))
            return (unsigned char)upper(a.name[i]) < (unsigned char)upper(b.name[i]);
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    return a.name < b.name;
}

void fill(const Entry& e, Dta* d, int slot, uint32_t id) {
    std::memset(d->reserved, 0, sizeof d->reserved);
    d->reserved[0] = kMagic;
    d->reserved[1] = uint8_t(slot);
    // Copied bytewise because the id starts at an offset that need not be aligned. findNext reads
    // the same layout back: mark, slot, id.
    std::memcpy(d->reserved + 2, &id, sizeof id);
    d->attribute = e.attribute;
    if (e.packed) {
        d->time = e.time;
        d->date = e.date;
    } else {
        packTime(e.mtime, d->time, d->date);
    }
    d->size = e.size;
    std::memset(d->name, 0, sizeof d->name);
    // Copies at most one byte less than the field, so the zero set above ends the name.
    std::memcpy(d->name, e.name.c_str(), std::min(e.name.size(), sizeof d->name - 1));
}

std::string volumeLabel(int drive) {
    const std::string& root = driveRoot(drive);
    std::string base = root.substr(root.rfind('/') + 1);
    std::string label;
    for (char c : base) {
        if (label.size() == 11) break;
        if (representable(std::string(1, c)) && c != '.') label += upper(c);
    }
    // With no usable character left the label comes from the drive number: 2 gives "DRIVE_C".
    return label.empty() ? std::string("DRIVE_") + char('A' + drive) : label;
}

int startSearch(std::vector<Entry> found);

}  // namespace

namespace detail {

void resetFind() {
    for (Search& s : gSearches) s = Search{};
    gNextId = 1;
    gTick = 0;
    std::memset(&gDefaultDta, 0, sizeof gDefaultDta);
    gDta = &gDefaultDta;
}

}  // namespace detail

void setDta(Dta* d) { gDta = d ? d : &gDefaultDta; }
Dta* getDta() { return gDta; }

int findFirst(const char* pattern, uint16_t attributes) {
    if (int f = faults::hit(faults::Op::findFirst)) return -f;
    std::vector<Entry> found;
    if (driveVolume(driveOfPath(pattern))) {
        std::vector<ImageEntry> listed;
        if (int e = imageList(pattern, attributes, listed)) return e == -kFileNotFound ? -kNoMoreFiles : e;
        for (ImageEntry& e : listed) found.push_back(Entry{std::move(e.name), e.attribute, e.size, 0, true, e.time, e.date});
        return startSearch(std::move(found));
    }
    Resolved r;
    if (int e = resolve(pattern, r, kWildLast)) return e == -kFileNotFound ? -kNoMoreFiles : e;
    if (r.isRoot) return -kNoMoreFiles;  // "C:\" has no name to look for
    if (r.device != Device::none) return -kNoMoreFiles;

    bool atRoot = r.components.size() == 1;
    // An exact comparison: the volume bit combined with others lists files instead.
    if (attributes == kVolume) {
        if (!atRoot) return -kNoMoreFiles;
        std::string label = volumeLabel(r.drive);
        // The second try serves patterns of eight '?': they cannot cover an eleven-letter label,
        // but they match its first eight letters.
        if (!matches(r.name, label) && !matches(r.name, label.substr(0, 8))) return -kNoMoreFiles;
        struct stat st;
        if (fstat(r.at.fd(), &st) != 0) return -kNoMoreFiles;
        found.push_back(Entry{label, uint8_t(kVolume), 0, int64_t(st.st_mtime)});
    } else {
        // A fresh descriptor, because closedir closes the one it was given and r.at must keep its
        // own.
        int fd = openat(r.at.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* d = fd < 0 ? nullptr : fdopendir(fd);
        if (!d) {
            if (fd >= 0) ::close(fd);
            return -kPathNotFound;
        }
        uint16_t hiddenKinds = kHidden | kSystem | kDirectory;
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (atRoot && (n == "." || n == "..")) continue;
            if (!representable(n) || !matches(r.name, n)) continue;
            struct stat st;
            // An entry removed since readdir returned it is passed over.
            if (!statIn(r.at, n, st)) continue;
            if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
            uint16_t a = attributesOf(n, st);
            // Skips an entry having a hidden, system or directory bit that was not asked for. A
            // request of 0 gives plain files, and a read-only bit excludes nothing.
            if (a & hiddenKinds & ~attributes) continue;
            uint32_t size = S_ISDIR(st.st_mode) ? 0
                            : st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(st.st_size);
            found.push_back(Entry{n, uint8_t(a), size, int64_t(st.st_mtime)});
        }
        closedir(d);
    }
    return startSearch(std::move(found));
}

namespace {

// Sorts what a first call found into a search slot and gives the first.
int startSearch(std::vector<Entry> found) {
    // Returns before touching the transfer area or a slot, so an earlier search can still go on.
    if (found.empty()) return -kNoMoreFiles;
    std::stable_sort(found.begin(), found.end(), before);

    int slot = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (gSearches[i].id == 0) {
            slot = i;
            break;
        }
        // While no slot is free, slot follows the smallest tick, which is the search left alone
        // longest.
        if (gSearches[i].used < gSearches[slot].used) slot = i;
    }
    Search& s = gSearches[slot];
    // A new id makes transfer areas of the slot's former search fail the check in findNext.
    s.id = gNextId++;
    // After wrapping round, 0 is skipped because it marks a free slot.
    if (gNextId == 0) gNextId = 1;
    s.used = ++gTick;
    s.entries = std::move(found);
    s.next = 1;
    fill(s.entries[0], gDta, slot, s.id);
    return 0;
}

}  // namespace

int findNext() {
    if (int f = faults::hit(faults::Op::findNext)) return -f;
    Dta* d = gDta;
    uint32_t id;
    // The whole state comes from the transfer area, so a program can alternate between searches by
    // switching areas with setDta.
    std::memcpy(&id, d->reserved + 2, sizeof id);
    int slot = d->reserved[1];
    // The slot is range-checked before it is used as an index, since the program may have
    // overwritten these bytes.
    if (d->reserved[0] != kMagic || slot >= kSlots || id == 0 || gSearches[slot].id != id)
        return -kNoMoreFiles;
    Search& s = gSearches[slot];
    if (s.next >= s.entries.size()) {
        // Frees the slot and the list; asking again fails the id check above and gives the same
        // error.
        s = Search{};
        return -kNoMoreFiles;
    }
    s.used = ++gTick;
    fill(s.entries[s.next++], d, slot, id);
    return 0;
}

}  // namespace pc::dos
