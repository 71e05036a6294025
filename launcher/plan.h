// mvqn-edit: what the launcher works out before the editor starts. The
// editor sees the suite directory as C: (its current directory, where it
// finds its settings), the file's directory as D: and the user's state
// directory as E: (its work file and mvqn.las).
#pragma once

#include <string>

#include "pc/profile.h"

namespace launcher {

struct Plan {
    std::string suiteDir;  // real path; drive C:
    std::string fileDir;   // real path of the file's directory; drive D:
    std::string fileName;  // the file's host name there
    std::string stateDir;  // drive E:
    bool exists = false;   // the file is there already

    std::string dosFile() const { return "D:\\" + fileName; }
};

constexpr const char* kDosStateDir = "E:\\";

// The longest file name the editor's names hold after "D:\".
constexpr size_t kMaxName = 76;

enum class Args { edit, help, bad };
// The command line: one path (after "--" it may begin with "-"), or --help.
Args parseArgs(int argc, const char* const* argv, std::string& path, std::string& why);

const char* usage();

// $XDG_STATE_HOME/mvqn when that is an absolute path, else HOME/.local/state/mvqn;
// empty when neither can be had.
std::string stateDirectory(const char* xdgStateHome, const char* home);

// Fills fileDir, fileName and exists for `given` (relative to cwd); false
// with the reason when the editor could not edit it under its own name.
bool planFile(const std::string& given, const std::string& cwd, Plan& plan, std::string& why);

// Why DOS could not name the file (empty when it can).
std::string unnameable(const std::string& name);

// The profile's drives, path and drive count for the plan.
void applyPlan(const Plan& plan, pc::Profile& profile, bool lastDriveGiven);

}  // namespace launcher
