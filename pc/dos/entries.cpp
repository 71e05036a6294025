// Host entries kept for a replace, and the spellings of entries removed.
//
// Programs replace a file as DOS lets them: the old one is renamed aside,
// the new one renamed to its name, the old one deleted. On the host the
// step aside links the file under its new name and keeps the old entry, so
// that the name never stands empty: the next rename onto it replaces it in
// one rename(2). A kill or power cut at any moment then leaves the old or
// the new file under the name, never none. An entry kept that no rename
// takes is given up at the program's next path call.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "pc/dos/internal.h"

namespace pc::dos::detail {

namespace {

struct DirId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const DirId& o) const { return dev == o.dev && ino == o.ino; }
};

struct Kept {
    Dir dir;  // the directory that holds the entry
    DirId dirId;
    std::string name;  // host spelling
    dev_t dev = 0;     // the file it is a link of
    ino_t ino = 0;
};

struct Removed {
    Dir dir;  // held, so that no other directory takes its number meanwhile
    DirId dirId;
    std::string name;
};

std::vector<Kept> gKept;
std::vector<Removed> gRemoved;  // newest last
// Enough for the files a program replaces one after another.
constexpr size_t kRemembered = 16;

bool idOf(const Place& at, DirId& id) {
    struct stat st;
    if (fstat(at.fd(), &st) != 0) return false;
    id = DirId{st.st_dev, st.st_ino};
    return true;
}

// The entry is still the link it was made as (nobody replaced it meanwhile).
bool stillThere(const Kept& k) {
    struct stat st;
    return fstatat(k.dir->get(), k.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == k.dev &&
           st.st_ino == k.ino;
}

void remember(const Dir& dir, const DirId& dirId, const std::string& name) {
    for (size_t i = 0; i < gRemoved.size(); ++i)
        if (gRemoved[i].dirId == dirId && sameIgnoringCase(gRemoved[i].name, name))
            gRemoved.erase(gRemoved.begin() + long(i--));
    if (gRemoved.size() == kRemembered) gRemoved.erase(gRemoved.begin());
    gRemoved.push_back(Removed{dir, dirId, name});
}

// Given up as DOS already has it: removed, its spelling remembered.
void unlinkKept(const Kept& k) {
    if (stillThere(k) && unlinkat(k.dir->get(), k.name.c_str(), 0) == 0) remember(k.dir, k.dirId, k.name);
}

void settleAtExit() { settleKept(); }

}  // namespace

void keepEntry(const Place& at, const std::string& hostName, const struct stat& file) {
    static bool registered = false;
    if (!registered) registered = std::atexit(settleAtExit) == 0;
    Kept k;
    k.dir = at.dirs.back();
    if (!idOf(at, k.dirId)) return;
    k.name = hostName;
    k.dev = file.st_dev;
    k.ino = file.st_ino;
    gKept.push_back(std::move(k));
}

bool isKept(const Place& at, const std::string& name, const struct stat& st) {
    if (gKept.empty()) return false;
    DirId id;
    if (!idOf(at, id)) return false;
    for (const Kept& k : gKept)
        if (k.dirId == id && k.name == name && k.dev == st.st_dev && k.ino == st.st_ino) return true;
    return false;
}

std::string spellingFor(const Place& at, const std::string& given, const struct stat** kept) {
    static struct stat keptFile;
    *kept = nullptr;
    if (gKept.empty() && gRemoved.empty()) return given;
    DirId id;
    if (!idOf(at, id)) return given;
    for (const Kept& k : gKept) {
        if (!(k.dirId == id) || !sameIgnoringCase(k.name, given) || !stillThere(k)) continue;
        keptFile = {};
        keptFile.st_dev = k.dev;
        keptFile.st_ino = k.ino;
        *kept = &keptFile;
        return k.name;
    }
    for (auto r = gRemoved.rbegin(); r != gRemoved.rend(); ++r)
        if (r->dirId == id && sameIgnoringCase(r->name, given)) return r->name;
    return given;
}

void forgetKept(const Place& at, const std::string& hostName) {
    DirId id;
    if (!idOf(at, id)) return;
    for (size_t i = 0; i < gKept.size(); ++i)
        if (gKept[i].dirId == id && gKept[i].name == hostName) gKept.erase(gKept.begin() + long(i--));
}

void removeKept(const Place& at, const std::string& hostName) {
    DirId id;
    if (!idOf(at, id)) return;
    for (size_t i = 0; i < gKept.size(); ++i) {
        if (!(gKept[i].dirId == id) || gKept[i].name != hostName) continue;
        unlinkKept(gKept[i]);
        gKept.erase(gKept.begin() + long(i--));
    }
}

void removeKeptOf(const struct stat& file) {
    for (size_t i = 0; i < gKept.size(); ++i) {
        if (gKept[i].dev != file.st_dev || gKept[i].ino != file.st_ino) continue;
        unlinkKept(gKept[i]);
        gKept.erase(gKept.begin() + long(i--));
    }
}

void rememberRemoved(const Place& at, const std::string& hostName) {
    DirId id;
    if (idOf(at, id)) remember(at.dirs.back(), id, hostName);
}

void forgetRemoved(const Place& at, const std::string& hostName) {
    DirId id;
    if (!idOf(at, id)) return;
    for (size_t i = 0; i < gRemoved.size(); ++i)
        if (gRemoved[i].dirId == id && sameIgnoringCase(gRemoved[i].name, hostName))
            gRemoved.erase(gRemoved.begin() + long(i--));
}

void settleKept(const Place* at, const std::string& hostName) {
    if (gKept.empty()) return;
    DirId id;
    const bool spare = at && idOf(*at, id);
    for (size_t i = 0; i < gKept.size(); ++i) {
        if (spare && gKept[i].dirId == id && gKept[i].name == hostName) continue;
        unlinkKept(gKept[i]);
        gKept.erase(gKept.begin() + long(i--));
    }
}

void resetEntries() {
    settleKept();
    gRemoved.clear();
}

}  // namespace pc::dos::detail
