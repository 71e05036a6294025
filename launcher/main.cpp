// mvqn-edit PATH: the editor on one host file, from any directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/core/startup.h"
#include "launcher/plan.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace {

// Returns 2, the status the usage text gives for a file that cannot be edited, so main can report
// and leave in one return statement.
int refuse(const std::string& why) {
    std::fprintf(stderr, "mvqn-edit: %s\n", why.c_str());
    return 2;
}

// The directory that holds this program, links resolved.
std::string suiteDirectory() {
    char exe[PATH_MAX];
    // The resolved path is absolute, so the search for a slash below cannot fail. On failure the
    // result is empty, which main checks before using it.
    if (!::realpath("/proc/self/exe", exe)) return "";
    std::string path = exe;
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates each leading part of the path in turn: /home/u/.local tries /home, then /home/u, then
// the whole. Counting from 1 keeps the leading slash from yielding an empty part.
bool makeDirectories(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        // A part that is already there is accepted, whatever it is; the stat after the loop makes
        // sure that the whole path ends at a directory.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    std::string given, why;
    switch (launcher::parseArgs(argc, argv, given, why)) {
    case launcher::Args::help: std::fputs(launcher::usage(), stdout); return 0;
    case launcher::Args::bad: return refuse(why + " (mvqn-edit --help tells how)");
    case launcher::Args::edit: break;
    }
    launcher::Plan plan;
    plan.suiteDir = suiteDirectory();
    struct stat st;
    if (plan.suiteDir.empty() || ::stat((plan.suiteDir + "/mvqn.ini").c_str(), &st) != 0)
        return refuse("no mvqn.ini in " + plan.suiteDir + ", the directory of this program");
    char cwd[PATH_MAX];
    // Taken before the chdir below, because a relative file name counts from the directory the
    // user started in.
    if (!::getcwd(cwd, sizeof cwd)) return refuse("the current directory cannot be named");
    if (!launcher::planFile(given, cwd, plan, why)) return refuse(why);
    const std::string state = launcher::stateDirectory(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    if (state.empty()) return refuse("neither XDG_STATE_HOME nor HOME names a directory for the work file");
    if (!makeDirectories(state)) return refuse("cannot make " + state + ": " + std::strerror(errno));
    char real[PATH_MAX];
    plan.stateDir = ::realpath(state.c_str(), real) ? real : state;
    // The suite directory is current: the editor finds its settings there.
    if (::chdir(plan.suiteDir.c_str()) != 0) return refuse("cannot enter " + plan.suiteDir);

    ::unsetenv("PC_DRIVES");
    ::unsetenv("PC_PATH");
    // Both variables are gone from the environment by now; applyPlan then sets drives and DOS path
    // on a copy, which setProfile puts in force before the editor runs.
    pc::loadProfile();
    pc::Profile profile = pc::profile();
    launcher::applyPlan(plan, profile, std::getenv("PC_LASTDRIVE") != nullptr);
    pc::setProfile(profile);

    // Named strings, since args needs writable characters that stay alive while the editor runs.
    // The count of 3 leaves out the closing null.
    std::string file = plan.dosFile();
    std::string stateDrive = launcher::kDosStateDir;
    char* args[] = {argv[0], file.data(), stateDrive.data(), nullptr};
    pc::runLoaded(3, args, mvqn::editFileMain);
}
