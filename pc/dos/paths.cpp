// Drives, current directories and the mapping of DOS paths onto host paths.
// A DOS path is resolved lexically first ("." and ".." on the component list,
// never above the root), then walked on the host one component at a time,
// from a descriptor of the drive's root: each step opens the entry itself
// (O_PATH, never following it) and looks at what it opened, so a check and
// the use of its result cannot part. A symbolic link is followed by the same
// walk, and only while its target stays inside some mapped root.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "pc/dos.h"
#include "pc/dos/fat/fat.h"
#include "pc/dos/faults.h"
#include "pc/dos/internal.h"
#include "pc/profile.h"

namespace pc::dos {

using namespace detail;

namespace {

struct DriveState {
    bool mapped = false;
    std::string root;       // as configured (absolute)
    std::string realRoot;   // symbolic links resolved
    bool realKnown = false;  // realRoot is the real path (else plainRoot, for now)
    std::string plainRoot;  // as configured, "." and ".." taken out
    Dir dir;                // the root directory, opened through realRoot
    std::vector<std::string> cwd;
    std::shared_ptr<fat::Volume> volume;  // a drive on a disk image
};

DriveState gDrives[kDrives];
int gCurrent = 2;

// As many links as the host itself follows in one lookup.
constexpr int kMaxLinks = 40;

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

std::string join(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string parentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Splits a host path at its slashes, leaving out empty and "." parts.
std::vector<std::string> hostParts(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char ch : path + "/") {
        if (ch != '/') {
            part += ch;
            continue;
        }
        if (!part.empty() && part != ".") parts.push_back(part);
        part.clear();
    }
    return parts;
}

std::string lexical(const std::string& path) {
    std::string out = "/";
    for (const std::string& part : hostParts(path)) out = part == ".." ? parentOf(out) : join(out, part);
    return out;
}

// The directory at an absolute path without symbolic links, opened without
// following any: a link put in its way later cannot move a drive.
Fd openWithoutLinks(const std::string& real) {
    Fd dir(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (const std::string& part : hostParts(real)) {
        if (!dir) break;
        dir.reset(openat(dir.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return dir;
}

// The root's real path is taken once, when first known: a root removed and
// made again is opened anew along it, never along a link put in its way.
void openRoot(DriveState& d) {
    char real[PATH_MAX];
    if (!d.realKnown && realpath(d.root.c_str(), real)) {
        d.realRoot = real;
        d.realKnown = true;
    }
    if (!d.realKnown) d.realRoot = d.plainRoot;
    Fd fd = openWithoutLinks(d.realRoot);
    d.dir = fd ? std::make_shared<const Fd>(std::move(fd)) : nullptr;
}

// Characters that end or break a DOS path component.
bool badChar(unsigned char c, bool wild) {
    if (c < 0x20 || c == 0x7F) return true;
    if (!wild && (c == '*' || c == '?')) return true;
    return std::strchr("\"<>|:\\/", c) != nullptr;
}

// A name as DOS keeps it, eight and three characters padded with blanks:
// blanks at the end of the name or of its base are no part of it
// ("TEXT.TMP " and "TEXT .TMP" are TEXT.TMP), and "NAME." is NAME.
std::string dosName(std::string t) {
    auto trim = [](std::string& s, size_t end) {
        size_t from = end;
        while (from > 0 && s[from - 1] == ' ') --from;
        s.erase(from, end - from);
    };
    trim(t, t.size());
    if (t == "." || t == ".." || t.find_first_not_of('.') == std::string::npos) return t;
    if (t.back() == '.') {
        t.pop_back();
        trim(t, t.size());
    }
    size_t dot = t.rfind('.');
    if (dot != std::string::npos && dot > 0) trim(t, dot);
    return t;
}

bool validComponent(const std::string& s, bool wild) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (badChar(c, wild)) return false;
    return true;
}

// ---- The walk -------------------------------------------------------------------------------

// What a name of a directory leads to.
struct Target {
    Place place;       // the directory that holds it
    std::string name;  // its name there; "." when it is that directory itself
    struct stat st {};
    bool link = false;  // reached through a symbolic link
    Dir object;         // what it is (O_PATH)
};

// The place of a target that is a directory.
Place into(const Target& t) {
    Place p = t.place;
    if (t.name != ".") p.dirs.push_back(t.object);
    return p;
}

// The root of a drive mapped at host path, else a place outside (drive -1).
Place rootAt(const std::string& path) {
    for (int d = 0; d < kDrives; ++d) {
        if (!gDrives[d].mapped || (path != gDrives[d].realRoot && path != gDrives[d].plainRoot)) continue;
        if (Dir root = driveRootDir(d)) return Place{d, {root}};
    }
    return Place{};
}

int follow(const Place& from, const std::string& text, Target& out, int& links);

// What name in the directory at leads to: 0 or an errno. A link that leads
// out of every drive, or nowhere, is ENOENT: DOS does not see it.
int step(const Place& at, const std::string& name, Target& out, int& links) {
    int fd = openat(at.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    Dir object = std::make_shared<const Fd>(fd);
    struct stat st;
    if (fstat(fd, &st) != 0) return errno;
    if (!S_ISLNK(st.st_mode)) {
        out = Target{at, name, st, false, object};
        return 0;
    }
    if (++links > kMaxLinks) return ENOENT;
    // The text of the link that was opened and looked at, not of whatever
    // bears its name by now.
    char text[PATH_MAX];
    ssize_t n = readlinkat(fd, "", text, sizeof text);
    if (n <= 0 || size_t(n) >= sizeof text) return ENOENT;
    if (follow(at, std::string(text, size_t(n)), out, links) != 0) return ENOENT;
    out.link = true;
    return 0;
}

// Walks a link's text from the directory that holds the link. Outside every
// drive the walk is only a host path, until it comes back to a drive's root:
// nothing outside is ever opened.
int follow(const Place& from, const std::string& text, Target& out, int& links) {
    if (text.empty()) return ENOENT;
    std::vector<std::string> parts = hostParts(text);
    // "DIR/", "DIR/." and "DIR/.." name a directory, not an entry of one.
    std::string tail = text.substr(text.rfind('/') + 1);
    bool directoryItself = tail.empty() || tail == "." || tail == "..";
    std::string outside = "/";
    Place p = text[0] == '/' ? rootAt(outside) : from;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part == "..") {
            if (p.drive >= 0 && p.dirs.size() > 1) {
                p.dirs.pop_back();
                continue;
            }
            outside = parentOf(p.drive >= 0 ? gDrives[p.drive].realRoot : outside);
            p = rootAt(outside);
            continue;
        }
        if (p.drive < 0) {
            outside = join(outside, part);
            p = rootAt(outside);
            continue;
        }
        Target t;
        if (int e = step(p, part, t, links)) return e;
        if (i + 1 == parts.size() && !directoryItself) {
            out = std::move(t);
            return 0;
        }
        if (!S_ISDIR(t.st.st_mode)) return ENOTDIR;
        p = into(t);
    }
    if (p.drive < 0) return ENOENT;
    out = Target{p, ".", {}, false, p.dirs.back()};
    if (fstat(p.fd(), &out.st) != 0) return errno;
    return 0;
}

// Finds name in the directory at: the exact spelling first, else the first
// entry (in byte order) equal to it without regard to case. Entries kept
// for a replace are not there for DOS.
bool lookup(const Place& at, const std::string& name, std::string& found, Target& out) {
    int links = 0;
    int e = step(at, name, out, links);
    if (e == 0 && !isKept(at, name, out.st)) {
        found = name;
        return true;
    }
    if (e != 0 && e != ENOENT) return false;
    int fd = openat(at.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* d = fdopendir(fd);
    if (!d) {
        ::close(fd);
        return false;
    }
    bool any = false;
    while (dirent* entry = readdir(d)) {
        std::string n = entry->d_name;
        if (n == "." || n == ".." || n == name || !sameIgnoringCase(n, name)) continue;
        if (any && n >= found) continue;
        Target t;
        links = 0;
        if (step(at, n, t, links) != 0 || isKept(at, n, t.st)) continue;
        found = n;
        out = std::move(t);
        any = true;
    }
    closedir(d);
    return any;
}

// Walks components (no "." or "..") from the drive's root; see resolve.
int walk(int drive, std::vector<std::string> comps, unsigned flags, Resolved& r) {
    Dir root = driveRootDir(drive);
    if (!root) return -kPathNotFound;
    r.drive = drive;
    Place p{drive, {root}};
    if (comps.empty()) {
        r.isRoot = true;
        r.at = p;
        r.name.assign(1, '.');
        r.targetName = r.name;
        r.targetDir = root;
        r.exists = fstat(root->get(), &r.st) == 0;
        return 0;
    }
    for (size_t i = 0; i + 1 < comps.size(); ++i) {
        if (deviceNamed(comps[i]) != Device::none) return -kPathNotFound;
        std::string found;
        Target t;
        if (!lookup(p, comps[i], found, t) || !S_ISDIR(t.st.st_mode)) return -kPathNotFound;
        comps[i] = found;
        p = into(t);
    }
    std::string& name = comps.back();
    r.given = name;
    r.device = deviceNamed(name);
    if (r.device == Device::none && !(flags & kWildLast)) {
        std::string found;
        Target t;
        if (lookup(p, name, found, t)) {
            name = found;
            r.exists = true;
            r.st = t.st;
            r.isLink = t.link;
            r.targetDir = t.place.dirs.back();
            r.targetName = t.name;
        }
    }
    r.newName = r.given;
    if (!r.exists && r.device == Device::none && !(flags & kWildLast)) {
        const struct stat* kept = nullptr;
        r.newName = spellingFor(p, r.given, &kept);
        r.replacesKept = kept != nullptr;
        if (kept) r.keptFile = *kept;
    }
    r.at = std::move(p);
    r.name = name;
    r.components = std::move(comps);
    return 0;
}

}  // namespace

namespace detail {

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

int dosError(int e) {
    switch (e) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return kPathNotFound;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case EBADF: return kInvalidHandle;
    case EXDEV: return kNotSameDevice;
    case ENOMEM: return kInsufficientMemory;
    default: return kAccessDenied;  // EACCES EPERM EROFS EISDIR EEXIST ENOTEMPTY EBUSY ESTALE ...
    }
}

Device deviceNamed(const std::string& name) {
    std::string base = name.substr(0, name.find('.'));
    for (char& c : base) c = upper(c);
    if (base == "CON") return Device::con;
    if (base == "NUL") return Device::nul;
    if (base == "PRN" || base == "LPT1" || base == "LPT2" || base == "LPT3") return Device::prn;
    if (base == "AUX" || base == "COM1" || base == "COM2" || base == "COM3" || base == "COM4")
        return Device::aux;
    return Device::none;
}

bool statIn(const Place& at, const std::string& name, struct stat& st) {
    if (name == "." || name == "..") {
        size_t n = at.dirs.size();
        return fstat(at.dirs[name == ".." && n > 1 ? n - 2 : n - 1]->get(), &st) == 0;
    }
    Target t;
    int links = 0;
    if (step(at, name, t, links) != 0) return false;
    st = t.st;
    return true;
}

int openResolved(const Resolved& r, int flags, struct stat& st) {
    // Non-blocking, so that a host pipe swapped in cannot hang the open.
    int fd = openat(r.targetDir->get(), r.targetName.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) errno = ESTALE;  // a link now
        return -1;
    }
    // F_SETFL sets only the status flags, of which no other is in use here.
    if (fstat(fd, &st) != 0 || st.st_dev != r.st.st_dev || st.st_ino != r.st.st_ino || fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}

int createResolved(const Resolved& r, int flags) {
    if (r.replacesKept) removeKept(r.at, r.newName);
    int fd = openat(r.at.fd(), r.newName.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) forgetRemoved(r.at, r.newName);
    return fd;
}

bool representable(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    if (name == "." || name == "..") return true;
    if (!validComponent(name, false)) return false;
    // Blanks DOS would drop from the name: no DOS path reaches it.
    if (name.back() == ' ' || name.find(" .") != std::string::npos) {
        if (dosName(name) != name) return false;
    }
    return deviceNamed(name) == Device::none;
}

uint16_t attributesOf(const std::string& name, const struct stat& st) {
    uint16_t a = 0;
    if (S_ISDIR(st.st_mode)) a |= kDirectory;
    else a |= kArchive;
    if ((st.st_mode & 0222) == 0) a |= kReadOnly;
    // Unix hides dot files; DOS sees them as hidden.
    if (name.size() > 1 && name[0] == '.' && name != "..") a |= kHidden;
    return a;
}

bool driveMapped(int d) { return d >= 0 && d < kDrives && gDrives[d].mapped; }
const std::string& driveRoot(int d) { return gDrives[d].root; }

Dir driveRootDir(int d) {
    if (!driveMapped(d)) return nullptr;
    DriveState& s = gDrives[d];
    struct stat st;
    // A root removed (and perhaps made again) since it was opened is opened anew.
    if (!s.dir || fstat(s.dir->get(), &st) != 0 || st.st_nlink == 0) openRoot(s);
    return s.dir;
}

int currentDrive() { return gCurrent; }
void setCurrentDriveIndex(int d) { gCurrent = d; }
const std::vector<std::string>& driveCwd(int d) { return gDrives[d].cwd; }
void setDriveCwd(int d, const std::vector<std::string>& c) { gDrives[d].cwd = c; }

bool isSomeCurrentDirectory(const struct stat& target) {
    for (int d = 0; d < kDrives; ++d) {
        if (!gDrives[d].mapped || gDrives[d].cwd.empty()) continue;
        Resolved r;
        if (walk(d, gDrives[d].cwd, 0, r) == 0 && r.exists && r.st.st_dev == target.st_dev &&
            r.st.st_ino == target.st_ino)
            return true;
    }
    return false;
}

int resolve(const char* path, Resolved& r, unsigned flags) {
    r = Resolved{};
    if (!(flags & kKeepKept)) settleKept();
    int drive;
    std::vector<std::string> comps;
    int e = lexicalPath(path, flags, drive, comps);
    r.drive = drive;
    if (e) return e;
    return walk(drive, std::move(comps), flags, r);
}

int lexicalPath(const char* path, unsigned flags, int& drive, std::vector<std::string>& comps) {
    comps.clear();
    drive = gCurrent;
    if (!path) return -kPathNotFound;
    const char* p = path;
    if (p[0] && p[1] == ':') {
        char l = upper(p[0]);
        if (l < 'A' || l > 'Z') return -kInvalidDrive;
        drive = l - 'A';
        p += 2;
    }
    if (!driveMapped(drive)) return -kInvalidDrive;

    bool absolute = (*p == '\\' || *p == '/');
    if (!absolute) comps = gDrives[drive].cwd;
    if (absolute) ++p;

    std::vector<std::string> tokens;
    std::string tok;
    for (const char* q = p;; ++q) {
        if (*q == '\\' || *q == '/' || *q == 0) {
            tokens.push_back(tok);
            tok.clear();
            if (*q == 0) break;
        } else {
            tok += *q;
        }
    }
    for (std::string& t : tokens) t = dosName(t);
    // "C:\" and "" name the root or the current directory; any other empty
    // component (a doubled or trailing separator) is not a path.
    if (tokens.size() == 1 && tokens[0].empty()) tokens.clear();
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        bool last = i + 1 == tokens.size();
        if (t.empty()) return -kPathNotFound;
        if (t == ".") continue;
        if (t == "..") {
            if (!comps.empty()) comps.pop_back();
            continue;
        }
        if (!validComponent(t, last && (flags & kWildLast)))
            return last ? -kFileNotFound : -kPathNotFound;
        comps.push_back(t);
    }
    return 0;
}

fat::Volume* driveVolume(int drive) { return driveMapped(drive) ? gDrives[drive].volume.get() : nullptr; }
std::shared_ptr<fat::Volume> driveVolumeOwned(int drive) { return driveMapped(drive) ? gDrives[drive].volume : nullptr; }

int driveOfPath(const char* path) {
    if (path && path[0] && path[1] == ':') {
        char l = upper(path[0]);
        return l >= 'A' && l <= 'Z' ? l - 'A' : -1;
    }
    return gCurrent;
}

int imagePath(const char* path, unsigned flags, ImagePath& out) {
    out = ImagePath{};
    if (int e = lexicalPath(path, flags, out.drive, out.comps)) return e;
    out.volume = driveVolume(out.drive);
    if (!out.volume) return -kInvalidDrive;
    for (size_t i = 0; i < out.comps.size(); ++i) {
        std::string& c = out.comps[i];
        bool last = i + 1 == out.comps.size();
        if (deviceNamed(c) != Device::none) {
            if (!last) return -kPathNotFound;
            out.device = deviceNamed(c);
            return 0;
        }
        // The image's own spelling: an 8.3 name in capitals, cut as DOS cuts it.
        if (!fat::Volume::dosName(c, last && (flags & kWildLast), c)) return last ? -kFileNotFound : -kPathNotFound;
    }
    return 0;
}

void resetDrives() {
    // The images are flushed and let go before they are opened again.
    for (DriveState& d : gDrives) d = DriveState{};
    std::vector<DriveMap> maps = profile().drives;
    char hostCwd[PATH_MAX];
    // A profile that maps nothing gets the default: C: is the host's directory.
    if (maps.empty() && getcwd(hostCwd, sizeof hostCwd)) maps.push_back(DriveMap{'C', hostCwd});
    for (const DriveMap& m : maps) {
        char l = upper(m.letter);
        if (l < 'A' || l > 'Z') continue;
        DriveState& d = gDrives[l - 'A'];
        if (m.image) {
            // The image that was checked when the profile was read; one
            // that another program holds now leaves the drive unmapped.
            std::string why;
            d.volume = fat::Volume::mount(m.root, m.partition, why);
            if (!d.volume) continue;
            d.volume->setClock([](uint16_t& time, uint16_t& date) { packTime(std::time(nullptr), time, date); });
            d.mapped = true;
            d.root = m.root;
            continue;
        }
        d.mapped = true;
        d.root = m.root;
        d.plainRoot = lexical(m.root);
        openRoot(d);
    }
    gCurrent = -1;
    if (driveMapped(2)) gCurrent = 2;
    for (int i = 0; i < kDrives && gCurrent < 0; ++i)
        if (gDrives[i].mapped) gCurrent = i;
    if (gCurrent < 0) gCurrent = 2;

    // Start where the host's current directory lies, when that is on a drive.
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return;
    std::string here = cwd;
    int best = -1;
    size_t bestLen = 0;
    for (int i = 0; i < kDrives; ++i) {
        const std::string& r = gDrives[i].realRoot;
        if (!gDrives[i].mapped || gDrives[i].volume) continue;
        bool in = here == r || r == "/" ||
                  (here.size() > r.size() && here.compare(0, r.size(), r) == 0 && here[r.size()] == '/');
        if (in && (best < 0 || r.size() > bestLen)) {
            best = i;
            bestLen = r.size();
        }
    }
    if (best < 0) return;
    gCurrent = best;
    std::string rest = here.substr(gDrives[best].realRoot == "/" ? 1 : bestLen);
    std::vector<std::string> comps;
    std::string c;
    for (char ch : rest + "/") {
        if (ch == '/') {
            if (!c.empty()) comps.push_back(c);
            c.clear();
        } else {
            c += ch;
        }
    }
    for (const std::string& x : comps)
        if (!representable(x) || x == "." || x == "..") return;
    gDrives[best].cwd = comps;
}

}  // namespace detail

// ---- Directory and drive services ------------------------------------------------------

bool hostNameRepresentable(const std::string& name) { return name != "." && name != ".." && representable(name); }

int makeDirectory(const char* path) {
    if (int f = faults::hit(faults::Op::makeDirectory)) return -f;
    if (driveVolume(driveOfPath(path))) return imageMakeDirectory(path);
    Resolved r;
    if (int e = resolve(path, r)) return e;
    if (r.isRoot || r.exists || r.device != Device::none) return -kAccessDenied;
    if (r.replacesKept) removeKept(r.at, r.newName);
    if (mkdirat(r.at.fd(), r.newName.c_str(), 0777) != 0) return -dosError(errno);
    forgetRemoved(r.at, r.newName);
    return 0;
}

int removeDirectory(const char* path) {
    if (int f = faults::hit(faults::Op::removeDirectory)) return -f;
    if (driveVolume(driveOfPath(path))) return imageRemoveDirectory(path);
    Resolved r;
    if (int e = resolve(path, r)) return e;
    if (r.isRoot) return -kAccessDenied;
    if (r.device != Device::none || !r.exists) return -kPathNotFound;
    if (!S_ISDIR(r.st.st_mode)) return -kAccessDenied;
    if (isSomeCurrentDirectory(r.st)) return -kRemoveCurrentDirectory;
    // A link to a directory is not the directory: removing it is not rmdir.
    if (r.isLink) return -kAccessDenied;
    if (unlinkat(r.at.fd(), r.name.c_str(), AT_REMOVEDIR) != 0) return -dosError(errno);
    return 0;
}

int setCurrentDirectory(const char* path) {
    if (int f = faults::hit(faults::Op::setCurrentDirectory)) return -f;
    if (driveVolume(driveOfPath(path))) return imageSetCurrentDirectory(path);
    Resolved r;
    if (int e = resolve(path, r)) return e == -kFileNotFound ? -kPathNotFound : e;
    if (r.device != Device::none || !r.exists || !S_ISDIR(r.st.st_mode)) return -kPathNotFound;
    setDriveCwd(r.drive, r.components);
    return 0;
}

int getCurrentDirectory(int drive, char* buffer, size_t capacity) {
    if (int f = faults::hit(faults::Op::getCurrentDirectory)) {
        if (buffer && capacity) buffer[0] = 0;
        return -f;
    }
    int d = drive == 0 ? currentDrive() : drive - 1;
    if (!driveMapped(d)) return -kInvalidDrive;
    std::string s;
    for (const std::string& c : driveCwd(d)) {
        if (!s.empty()) s += '\\';
        s += c;
    }
    // Never write past the caller's buffer: a path that does not fit is an error.
    if (!buffer || s.size() + 1 > capacity) {
        if (buffer && capacity) buffer[0] = 0;
        return -kInvalidData;
    }
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return 0;
}

int getCurrentDrive() { return currentDrive(); }

int selectDrive(int drive) {
    if (driveMapped(drive)) setCurrentDriveIndex(drive);
    return profile().lastDrive;
}

}  // namespace pc::dos
