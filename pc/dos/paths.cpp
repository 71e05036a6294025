// Drives, current directories and the mapping of DOS paths onto host paths.
// A DOS path is resolved lexically first ("." and ".." on the component list,
// never above the root), then component by component on the host, so it can
// only name entries below a drive's root. A symbolic link is followed only
// when it leads inside some mapped root.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "pc/dos.h"
#include "pc/dos/faults.h"
#include "pc/dos/internal.h"
#include "pc/profile.h"

namespace pc::dos {

namespace detail {

namespace {

struct DriveState {
    bool mapped = false;
    std::string root;      // as configured (absolute)
    std::string realRoot;  // symbolic links resolved, for the confinement check
    std::vector<std::string> cwd;
};

DriveState drives[kDrives];
int current = 2;

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

std::string join(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool insideSomeRoot(const std::string& real) {
    for (const DriveState& d : drives) {
        if (!d.mapped) continue;
        const std::string& r = d.realRoot;
        if (real == r) return true;
        if (r == "/") return true;
        if (real.size() > r.size() && real.compare(0, r.size(), r) == 0 && real[r.size()] == '/')
            return true;
    }
    return false;
}

// Characters that end or break a DOS path component.
bool badChar(unsigned char c, bool wild) {
    if (c < 0x20 || c == 0x7F) return true;
    if (!wild && (c == '*' || c == '?')) return true;
    return std::strchr("\"<>|:\\/", c) != nullptr;
}

bool validComponent(const std::string& s, bool wild) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (badChar(c, wild)) return false;
    return true;
}

// Finds name in the host directory dir: the exact spelling first, else the
// first entry (in byte order) equal to it without regard to case.
bool lookup(const std::string& dir, const std::string& name, std::string& found, struct stat& st) {
    if (statConfined(join(dir, name), st)) {
        found = name;
        return true;
    }
    if (errno != ENOENT && errno != ELOOP) return false;
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    std::string best;
    bool any = false;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (!sameIgnoringCase(n, name)) continue;
        struct stat s;
        if (!statConfined(join(dir, n), s)) continue;
        if (!any || n < best) {
            best = n;
            st = s;
            any = true;
        }
    }
    closedir(d);
    if (any) found = best;
    else errno = ENOENT;
    return any;
}

}  // namespace

int dosError(int e) {
    switch (e) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return kPathNotFound;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case EBADF: return kInvalidHandle;
    case EXDEV: return kNotSameDevice;
    case ENOMEM: return kInsufficientMemory;
    default: return kAccessDenied;  // EACCES EPERM EROFS EISDIR EEXIST ENOTEMPTY EBUSY ...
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

bool statConfined(const std::string& hostPath, struct stat& st) {
    if (lstat(hostPath.c_str(), &st) != 0) return false;
    if (!S_ISLNK(st.st_mode)) return true;
    char real[PATH_MAX];
    if (!realpath(hostPath.c_str(), real) || !insideSomeRoot(real) || stat(real, &st) != 0) {
        errno = ENOENT;
        return false;
    }
    return true;
}

bool representable(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    if (name == "." || name == "..") return true;
    if (!validComponent(name, false)) return false;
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

bool driveMapped(int d) { return d >= 0 && d < kDrives && drives[d].mapped; }
const std::string& driveRoot(int d) { return drives[d].root; }
int currentDrive() { return current; }
void setCurrentDriveIndex(int d) { current = d; }
const std::vector<std::string>& driveCwd(int d) { return drives[d].cwd; }
void setDriveCwd(int d, const std::vector<std::string>& c) { drives[d].cwd = c; }

bool isSomeCurrentDirectory(const std::string& hostPath) {
    struct stat target;
    if (stat(hostPath.c_str(), &target) != 0) return false;
    for (int d = 0; d < kDrives; ++d) {
        if (!drives[d].mapped || drives[d].cwd.empty()) continue;
        std::string p = drives[d].root;
        for (const std::string& c : drives[d].cwd) p = join(p, c);
        struct stat s;
        if (stat(p.c_str(), &s) == 0 && s.st_dev == target.st_dev && s.st_ino == target.st_ino)
            return true;
    }
    return false;
}

int resolve(const char* path, Resolved& r, unsigned flags) {
    r = Resolved{};
    if (!path) return -kPathNotFound;
    const char* p = path;
    int drive = current;
    if (p[0] && p[1] == ':') {
        char l = upper(p[0]);
        if (l < 'A' || l > 'Z') return -kInvalidDrive;
        drive = l - 'A';
        p += 2;
    }
    if (!driveMapped(drive)) return -kInvalidDrive;
    r.drive = drive;

    std::vector<std::string> comps;
    bool absolute = (*p == '\\' || *p == '/');
    if (!absolute) comps = drives[drive].cwd;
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
    // "NAME." is NAME with an empty extension, as DOS reads it.
    for (std::string& t : tokens)
        if (t.size() > 1 && t.back() == '.' && t.find_first_not_of('.') != std::string::npos) t.pop_back();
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

    std::string host = drives[drive].root;
    if (comps.empty()) {
        r.isRoot = true;
        r.host = r.parent = host;
        r.exists = stat(host.c_str(), &r.st) == 0;
        return 0;
    }
    for (size_t i = 0; i + 1 < comps.size(); ++i) {
        std::string found;
        struct stat st;
        if (deviceNamed(comps[i]) != Device::none) return -kPathNotFound;
        if (!lookup(host, comps[i], found, st) || !S_ISDIR(st.st_mode)) return -kPathNotFound;
        comps[i] = found;
        host = join(host, found);
    }
    r.parent = host;
    std::string& name = comps.back();
    r.given = name;
    r.device = deviceNamed(name);
    if (r.device == Device::none && !(flags & kWildLast)) {
        std::string found;
        if (lookup(host, name, found, r.st)) {
            name = found;
            r.exists = true;
        }
    }
    r.name = name;
    r.host = join(host, name);
    r.components = comps;
    return 0;
}

void resetDrives() {
    for (DriveState& d : drives) d = DriveState{};
    std::vector<DriveMap> maps = profile().drives;
    char hostCwd[PATH_MAX];
    // A profile that maps nothing gets the default: C: is the host's directory.
    if (maps.empty() && getcwd(hostCwd, sizeof hostCwd)) maps.push_back(DriveMap{'C', hostCwd});
    for (const DriveMap& m : maps) {
        char l = upper(m.letter);
        if (l < 'A' || l > 'Z') continue;
        DriveState& d = drives[l - 'A'];
        d.mapped = true;
        d.root = m.root;
        char real[PATH_MAX];
        d.realRoot = realpath(m.root.c_str(), real) ? std::string(real) : m.root;
    }
    current = -1;
    if (driveMapped(2)) current = 2;
    for (int i = 0; i < kDrives && current < 0; ++i)
        if (drives[i].mapped) current = i;
    if (current < 0) current = 2;

    // Start where the host's current directory lies, when that is on a drive.
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return;
    std::string here = cwd;
    int best = -1;
    size_t bestLen = 0;
    for (int i = 0; i < kDrives; ++i) {
        const std::string& r = drives[i].realRoot;
        if (!drives[i].mapped) continue;
        bool in = here == r || r == "/" ||
                  (here.size() > r.size() && here.compare(0, r.size(), r) == 0 && here[r.size()] == '/');
        if (in && (best < 0 || r.size() > bestLen)) {
            best = i;
            bestLen = r.size();
        }
    }
    if (best < 0) return;
    current = best;
    std::string rest = here.substr(drives[best].realRoot == "/" ? 1 : bestLen);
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
    drives[best].cwd = comps;
}

}  // namespace detail

using namespace detail;

// ---- Directory and drive services ------------------------------------------------------

int makeDirectory(const char* path) {
    if (int f = faults::hit(faults::Op::makeDirectory)) return -f;
    Resolved r;
    if (int e = resolve(path, r)) return e;
    if (r.isRoot || r.exists || r.device != Device::none) return -kAccessDenied;
    if (mkdir(r.host.c_str(), 0777) != 0) return -dosError(errno);
    return 0;
}

int removeDirectory(const char* path) {
    if (int f = faults::hit(faults::Op::removeDirectory)) return -f;
    Resolved r;
    if (int e = resolve(path, r)) return e;
    if (r.isRoot) return -kAccessDenied;
    if (r.device != Device::none || !r.exists) return -kPathNotFound;
    if (!S_ISDIR(r.st.st_mode)) return -kAccessDenied;
    if (isSomeCurrentDirectory(r.host)) return -kRemoveCurrentDirectory;
    struct stat l;
    // A link to a directory is not the directory: removing it is not rmdir.
    if (lstat(r.host.c_str(), &l) == 0 && S_ISLNK(l.st_mode)) return -kAccessDenied;
    if (rmdir(r.host.c_str()) != 0) return -dosError(errno);
    return 0;
}

int setCurrentDirectory(const char* path) {
    if (int f = faults::hit(faults::Op::setCurrentDirectory)) return -f;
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
