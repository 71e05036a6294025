/*
 * Turns the command line and a host path into the directories and file name that the editor sees
 * through DOS drives. parseArgs yields the path, planFile resolves it into the plan or refuses
 * with a reason, and applyPlan writes the plan's three directories into the profile. No state is
 * kept between calls: results travel in the Plan and in the why text. The caller must fill
 * suiteDir and stateDir itself before applyPlan, as planFile sets only the file's part.
 */
#include "launcher/plan.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "pc/dos.h"

namespace launcher {

namespace {

// Only a to z change, whatever the locale; bytes of accented letters stay as they are and so must
// match exactly.
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// An empty result means failure, since a resolved path holds at least "/".
std::string realPath(const std::string& path) {
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? std::string(real) : std::string();
}

// Another entry of dir that DOS, which ignores case, would take for name.
std::string caseTwin(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.c_str());
    // A directory that cannot be listed counts as having no twin, so planFile goes on to its own
    // permission check.
    if (!d) return "";
    std::string twin;
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        // With name "notes.txt", an entry "Notes.TXT" is a twin, while "notes.txt" itself is
        // passed over.
        if (n != name && sameIgnoringCase(n, name)) {
            twin = n;
            break;
        }
    }
    ::closedir(d);
    return twin;
}

}  // namespace

// Arguments are judged from left to right and the first decisive one ends the scan: "a --help"
// gives help, but "a b --help" is refused at b.
Args parseArgs(int argc, const char* const* argv, std::string& path, std::string& why) {
    bool named = false, optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!optionsEnd && (a == "--help" || a == "-h")) return Args::help;
        if (!optionsEnd && a == "--") {
            optionsEnd = true;
            continue;
        }
        // A lone "-" is too short to be an option and is taken as a file name.
        if (!optionsEnd && a.size() > 1 && a[0] == '-') {
            why = "unknown option " + a;
            return Args::bad;
        }
        if (named) {
            why = "one file at a time";
            return Args::bad;
        }
        path = a;
        named = true;
    }
    // The second test catches an empty argument, which sets named but names nothing.
    if (!named || path.empty()) {
        why = "no file named";
        return Args::bad;
    }
    return Args::edit;
}

const char* usage() {
    return "Usage: mvqn-edit FILE\n"
           "       mvqn-edit --help\n"
           "\n"
           "Edits FILE (a path from the current directory, or an absolute one) in the\n"
           "editor of the Morvaline suite, with its window open on FILE at once. A FILE\n"
           "that does not exist yet is offered for creation (y creates it).\n"
           "\n"
           "The editor sees FILE's directory as drive D: (its banner names D:\\NAME), the\n"
           "suite directory that holds this program as drive C: (it reads mvqn.ini,\n"
           "mvqn.err, mvqn.msg and a qnlocal.ini there), and keeps its work file and\n"
           "mvqn.las in $XDG_STATE_HOME/mvqn (~/.local/state/mvqn), drive E:.\n"
           "F2 saves FILE under its own name and ends; Ctrl+Q quits, asking first when\n"
           "the text has changed. Text pasted in the terminal goes in as it stands.\n"
           "The other PC_ variables (PC_ADAPTER, PC_MOUSE, PC_HOST, ...) work as for mvqn;\n"
           "PC_DRIVES and PC_PATH are set here.\n"
           "\n"
           "Exit status: 0 after a quit; 1 when nothing was edited (creation declined,\n"
           "the file could not be opened); 2 when FILE cannot be edited this way (no\n"
           "such directory, a directory, a name DOS cannot hold); 128+N when ended by\n"
           "signal N.\n";
}

std::string stateDirectory(const char* xdgStateHome, const char* home) {
    // A relative value is passed over rather than joined to the current directory, so the choice
    // falls to HOME.
    if (xdgStateHome && xdgStateHome[0] == '/') return std::string(xdgStateHome) + "/mvqn";
    if (home && home[0] == '/') return std::string(home) + "/.local/state/mvqn";
    return "";
}

// The name must not be empty, because front() and back() need a character; planFile sees to that
// by refusing a trailing slash. Length is counted in bytes, so a UTF-8 letter may use up several
// of the 76.
std::string unnameable(const std::string& name) {
    if (name.size() > kMaxName) return "its name is longer than " + std::to_string(kMaxName) + " characters";
    if (name.front() == ' ' || name.back() == ' ') return "its name begins or ends with a space";
    if (name.back() == '.') return "its name ends with a dot, which DOS drops";
    if (!pc::dos::hostNameRepresentable(name)) return "DOS cannot hold its name (a device name, or \\ / : * ? \" < > | or a control character)";
    return "";
}

// The plan may be partly filled when this returns false, so it is of use only after true.
bool planFile(const std::string& given, const std::string& cwd, Plan& plan, std::string& why) {
    if (given.empty()) {
        why = "no file named";
        return false;
    }
    if (given.back() == '/') {
        why = given + " is a directory";
        return false;
    }
    const std::string absolute = given[0] == '/' ? given : cwd + "/" + given;
    struct stat st;
    // lstat also succeeds on a link whose target is missing. Such a link is therefore refused
    // below instead of being taken for a new file.
    if (::lstat(absolute.c_str(), &st) == 0) {
        // Through a link the file itself is edited, where it lies.
        const std::string real = realPath(absolute);
        if (real.empty() || ::stat(real.c_str(), &st) != 0) {
            why = given + " is a link that leads nowhere";
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            why = given + " is a directory";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            why = given + " is not a plain file";
            return false;
        }
        if (::access(real.c_str(), R_OK) != 0) {
            why = given + " cannot be read: " + std::strerror(errno);
            return false;
        }
        // Directory and name come from the resolved path: a link /home/u/a to /srv/b.txt gives
        // /srv and b.txt, so the editor works under the target's name.
        const size_t slash = real.rfind('/');
        plan.fileDir = slash == 0 ? "/" : real.substr(0, slash);
        plan.fileName = real.substr(slash + 1);
        plan.exists = true;
    } else {
        // For a new file only the directory is resolved and the last part stays as typed. For "/x"
        // the slash is at 0, and the directory must be "/" rather than an empty string.
        const size_t slash = absolute.rfind('/');
        const std::string dir = realPath(slash == 0 ? "/" : absolute.substr(0, slash));
        struct stat ds;
        if (dir.empty() || ::stat(dir.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode)) {
            why = "there is no directory for " + given;
            return false;
        }
        plan.fileDir = dir;
        plan.fileName = absolute.substr(slash + 1);
        plan.exists = false;
        if (plan.fileName == "." || plan.fileName == "..") {
            why = given + " is a directory";
            return false;
        }
    }
    // Tests the name after links are resolved, so a link with a fitting name is still refused when
    // its target's name does not fit.
    if (std::string reason = unnameable(plan.fileName); !reason.empty()) {
        why = "cannot edit " + given + ": " + reason;
        return false;
    }
    // DOS ignores case: a new name would open the file that differs only in it.
    if (!plan.exists) {
        // Only new names need this: creating "readme" beside "README" is refused, and the message
        // names the entry in the way.
        if (std::string twin = caseTwin(plan.fileDir, plan.fileName); !twin.empty()) {
            why = "cannot create " + given + ": DOS cannot tell it from " + twin + " beside it";
            return false;
        }
        // Creating an entry takes write permission on the directory, so a refusal comes before the
        // editor starts.
        if (::access(plan.fileDir.c_str(), W_OK) != 0) {
            why = "cannot create " + given + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// Replaces the whole drive list and DOS path but leaves the profile's other settings alone. The
// letters match dosFile() and kDosStateDir, which name D: and E:, so they must change together.
void applyPlan(const Plan& plan, pc::Profile& profile, bool lastDriveGiven) {
    profile.drives = {{'C', plan.suiteDir}, {'D', plan.fileDir}, {'E', plan.stateDir}};
    profile.dosPath = "C:\\";
    // Five drives reach from A: to E:, the highest letter mapped above. A count supplied by the
    // user is kept.
    if (!lastDriveGiven) profile.lastDrive = 5;
}

}  // namespace launcher
