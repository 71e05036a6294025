// The machine profile from the PC_ variables. A variable set to a value this
// PC cannot be is reported by name and ends the run with status 2.
#include "pc/profile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/dos/fat/fat.h"
#include "pc/dos/faults.h"

namespace pc {

namespace {

// Builds the machine profile from the environment and keeps the one in force in gCurrent, which
// profile() hands out by reference. Before any load, the initialiser here already maps C: to the
// current directory. loadProfile() fills a local Profile and assigns it as its last step, while a
// refused value ends the process, so a half-read profile is never in force. The order inside it
// matters: the drives come first because the last drive and the DOS path are derived from them,
// and the adapter precedes the mode it limits.
Profile gCurrent = [] {
    Profile p;
    char cwd[PATH_MAX];
    p.drives.push_back(DriveMap{'C', getcwd(cwd, sizeof cwd) ? cwd : "/"});
    return p;
}();

// Prints for example "PC_FILES=4: must be 8 to 255". It does not return, so callers go on without
// an else, and flag() may end on it without a value.
[[noreturn]] void bad(const char* var, const std::string& value, const std::string& why) {
    std::fprintf(stderr, "%s=%s: %s\n", var, value.c_str(), why.c_str());
    std::exit(2);
}

// A variable set to nothing counts as unset, so an empty PC_MODE keeps the default instead of
// being refused by number().
const char* var(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

// The whole string must be a number within lo to hi; out is written only on success.
bool number(const std::string& s, int base, long lo, long hi, long& out) {
    if (s.empty() || s.size() > 10) return false;
    char* end;
    long v = std::strtol(s.c_str(), &end, base);
    // strtol itself would skip a leading blank and take a sign, so "+7" has to be turned away by
    // its first character. A non-zero *end means text was left over, as in "7x".
    if (*end || v < lo || v > hi || s[0] == '-' || s[0] == '+' || s[0] == ' ') return false;
    out = v;
    return true;
}

// Works on the text alone: the path need not exist and symbolic links stay as they are. From
// /work, "a/../GAMES/" gives "/work/GAMES".
std::string absolute(const std::string& path) {
    std::string p = path;
    if (p.empty() || p[0] != '/') {
        char cwd[PATH_MAX];
        std::string base = getcwd(cwd, sizeof cwd) ? cwd : "/";
        p = base + "/" + p;
    }
    // Collapse "//", "/./" and "/../" lexically so roots compare plainly.
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string c = p.substr(i, j - i);
        if (c == "..") {
            // At the top there is nothing to take back, so "/../x" becomes "/x".
            if (!parts.empty()) parts.pop_back();
        } else if (!c.empty() && c != ".") {
            parts.push_back(c);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& c : parts) out += "/" + c;
    return out.empty() ? "/" : out;
}

bool flag(const char* name, bool dflt) {
    const char* v = var(name);
    if (!v) return dflt;
    if (!std::strcmp(v, "1")) return true;
    if (!std::strcmp(v, "0")) return false;
    bad(name, v, "must be 0 or 1");
}

// The character after the root must be a slash: "/data/dos" holds "/data/dos/bin" but not
// "/data/dos2". The root "/" already ends in one, so it needs its own test.
bool inside(const std::string& path, const std::string& root) {
    if (root == "/") return path[0] == '/';
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

// The host PATH entries that lie on a mapped drive, as DOS paths.
std::string dosPathFromHost(const std::vector<DriveMap>& drives) {
    const char* hostPath = std::getenv("PATH");
    if (!hostPath) return "";
    std::string list = hostPath, out;
    // Each drive's root resolved once, not once a PATH entry.
    std::vector<std::string> roots;
    for (const DriveMap& d : drives) {
        char rr[PATH_MAX];
        // PATH entries are resolved with realpath below, so a root reached through a link must be
        // resolved too or the two texts would not match. A root that cannot be resolved is kept as
        // written.
        roots.push_back(!d.image && realpath(d.root.c_str(), rr) ? rr : d.root);
    }
    size_t i = 0;
    while (i <= list.size()) {
        size_t j = list.find(':', i);
        if (j == std::string::npos) j = list.size();
        std::string entry = list.substr(i, j - i);
        i = j + 1;
        if (entry.empty() || entry[0] != '/') continue;
        char real[PATH_MAX];
        // An entry that does not exist on the host is dropped here.
        if (!realpath(entry.c_str(), real)) continue;
        std::string r = real;
        const DriveMap* best = nullptr;
        std::string bestRoot;
        for (size_t k = 0; k < drives.size(); ++k) {
            if (drives[k].image) continue;
            const std::string& root = roots[k];
            // The longest root wins: with C: on /data and D: on /data/dos, /data/dos/bin becomes
            // D:\bin. Of two drives with the same root the first one mapped is kept.
            if (inside(r, root) && (!best || root.size() > bestRoot.size())) {
                best = &drives[k];
                bestRoot = root;
            }
        }
        if (!best) continue;
        // The rest must begin with a slash to give a path from the drive's root, so nothing is cut
        // for "/".
        std::string rest = r.substr(bestRoot == "/" ? 0 : bestRoot.size());
        std::string dos = std::string(1, best->letter) + ":";
        for (char c : rest) dos += c == '/' ? '\\' : c;
        // An entry that is the root itself leaves no rest, and a bare "C:" would mean the drive's
        // current directory in DOS.
        if (rest.empty()) dos += '\\';
        if (!out.empty()) out += ';';
        out += dos;
    }
    return out;
}

}  // namespace

const Profile& profile() { return gCurrent; }
void setProfile(const Profile& p) { gCurrent = p; }

void loadProfile() {
    // Starts from the defaults, not from gCurrent, so nothing of an earlier profile carries over.
    Profile p;
    long n;

    if (const char* v = var("PC_DRIVES")) {
        std::string s = v;
        size_t i = 0;
        while (i <= s.size()) {
            size_t j = s.find(';', i);
            if (j == std::string::npos) j = s.size();
            std::string item = s.substr(i, j - i);
            i = j + 1;
            if (item.empty()) continue;
            if (item.size() < 3 || item[1] != '=' || !std::isalpha((unsigned char)item[0]))
                bad("PC_DRIVES", s, "'" + item + "' is not LETTER=DIRECTORY");
            char letter = char(std::toupper((unsigned char)item[0]));
            // Compared after upper-casing, so "c=/a;C=/b" is refused as well.
            for (const DriveMap& d : p.drives)
                if (d.letter == letter) bad("PC_DRIVES", s, std::string("drive ") + letter + " is mapped twice");
            std::string root = absolute(item.substr(2));
            struct stat st;
            if (stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                p.drives.push_back(DriveMap{letter, root});
                continue;
            }
            // A regular file is a disk image ("FILE@N": partition N of it),
            // checked now: the program does not start on one it cannot use.
            std::string file;
            int partition = 0;
            // The full path is tried first, so a regular file whose own name ends in "@2" is taken
            // as it stands, with partition 0. Only when that fails is the suffix split off.
            if (!(stat(root.c_str(), &st) == 0 && S_ISREG(st.st_mode)) &&
                !(dos::fat::splitImageSpec(root, file, partition) && stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)))
                bad("PC_DRIVES", s, "'" + root + "' is not a directory or a disk image");
            // When the full path was itself the file, splitImageSpec() was not called and file is
            // still empty.
            if (partition == 0) file = root;
            std::string why;
            // The result is only tested here; the profile carries just the path and the partition
            // number.
            if (!dos::fat::Volume::mount(file, partition, why))
                bad("PC_DRIVES", s, "the disk image '" + root + "' cannot be used: " + why);
            p.drives.push_back(DriveMap{letter, file, true, partition});
        }
        // Reached by a value such as ";", whose items are all empty.
        if (p.drives.empty()) bad("PC_DRIVES", s, "no drive is mapped");
    } else {
        char cwd[PATH_MAX];
        p.drives.push_back(DriveMap{'C', getcwd(cwd, sizeof cwd) ? cwd : "/"});
    }
    // Counted with A as 1: drives C and E give 5, the default for lastDrive.
    int highest = 0;
    for (const DriveMap& d : p.drives) highest = std::max(highest, d.letter - 'A' + 1);

    if (const char* v = var("PC_ADAPTER")) {
        std::string a = v;
        if (a == "mda") p.adapter = Adapter::mda;
        else if (a == "cga") p.adapter = Adapter::cga;
        else if (a == "ega") p.adapter = Adapter::ega;
        else if (a == "ega-mono") p.adapter = Adapter::egaMono;
        else if (a == "vga") p.adapter = Adapter::vga;
        else bad("PC_ADAPTER", a, "must be mda, cga, ega, ega-mono or vga");
    }
    bool mono = p.adapter == Adapter::mda || p.adapter == Adapter::egaMono;
    p.initialMode = mono ? 7 : 3;
    if (const char* v = var("PC_MODE")) {
        if (!number(v, 10, 0, 7, n)) bad("PC_MODE", v, "must be a video mode 0 to 7");
        // A mode that does not suit the adapter ends the run; it is not replaced by one that does.
        if (mono && n != 7) bad("PC_MODE", v, "a monochrome adapter has mode 7 only");
        if (p.adapter == Adapter::cga && n == 7) bad("PC_MODE", v, "a CGA has no mode 7");
        p.initialMode = int(n);
    }
    p.mouse = flag("PC_MOUSE", true);
    p.microChannel = flag("PC_MCA", false);
    if (const char* v = var("PC_PIC_MASK")) {
        std::string s = v;
        // "B8", "0xB8" and "B8h" all give B8. A lone "h" is stripped to nothing, which number()
        // refuses. The message quotes v, the text as it was set, not the stripped copy.
        if (s.size() > 2 && (s.compare(0, 2, "0x") == 0 || s.compare(0, 2, "0X") == 0)) s = s.substr(2);
        if (!s.empty() && (s.back() == 'h' || s.back() == 'H')) s.pop_back();
        if (!number(s, 16, 0, 0xFF, n)) bad("PC_PIC_MASK", v, "must be a hexadecimal byte (B8)");
        p.picMask = uint8_t(n);
    }
    if (const char* v = var("PC_FILES")) {
        if (!number(v, 10, 8, 255, n)) bad("PC_FILES", v, "must be 8 to 255");
        p.files = int(n);
    }
    p.lastDrive = highest;
    if (const char* v = var("PC_LASTDRIVE")) {
        std::string s = v;
        // "E" and "5" both give 5; a single digit is not a letter and goes on to number().
        if (s.size() == 1 && std::isalpha((unsigned char)s[0])) n = std::toupper((unsigned char)s[0]) - 'A' + 1;
        else if (!number(s, 10, 1, 26, n)) bad("PC_LASTDRIVE", s, "must be 1 to 26 or a drive letter");
        p.lastDrive = int(n);
    }
    // Taken as written, with no check or translation; the host PATH is then not looked at.
    if (const char* v = var("PC_PATH")) p.dosPath = v;
    else p.dosPath = dosPathFromHost(p.drives);

    if (const char* v = var("PC_HOST")) {
        std::string h = v;
        if (h == "headless") p.headless = true;
        else if (h == "terminal") p.headless = false;
        else bad("PC_HOST", h, "must be terminal or headless");
    } else {
        // Both standard input and output must be terminals. noTerminal is set only in this branch,
        // so runLoaded() can tell a missing terminal, which it refuses, from a headless run that
        // was asked for.
        p.headless = !(isatty(0) && isatty(1));
        p.noTerminal = p.headless;
    }
    if (const char* v = var("PC_SCRIPT")) p.script = v;
    if (const char* v = var("PC_SCREEN")) p.screenFile = v;
    if (const char* v = var("PC_CONSOLE")) p.consoleFile = v;
    if (const char* v = var("PC_PRINTER")) p.printerFile = v;
    if (const char* v = var("PC_FAULTS")) {
        std::string error;
        // The specification is only checked here and stored as text. The error is printed without
        // the "NAME=value" lead of bad(), but the status is the same 2.
        if (!dos::faults::valid(v, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(2);
        }
        p.faults = v;
    }
    if (const char* v = var("PC_MEMORY")) {
        if (!number(v, 10, 1, 600, n)) bad("PC_MEMORY", v, "must be the free memory in KiB, 1 to 600");
        p.memoryKiB = n;
    }
    gCurrent = p;
}

}  // namespace pc
