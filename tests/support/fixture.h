// The set-up that the machine tests of tests/pc, tests/editor and
// tests/installer share: a temporary directory that goes with everything in
// it, files put into it and read back, and the PC reset onto a headless host.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace testsupport {

namespace fs = std::filesystem;

// A new directory /tmp/<prefix>XXXXXX; empty on failure (the caller asserts).
inline fs::path makeScratchDir(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// Gives back the permissions a test took away, then removes it all.
inline void removeScratchDir(const fs::path& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    fs::permissions(dir, fs::perms::all, fs::perm_options::add, ec);
    for (auto& e : fs::recursive_directory_iterator(dir, ec))
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
}

// Writes bytes to the file, creating its directories.
inline void putFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Row r (from 0) of a screen file the headless host wrote; empty past its end.
inline std::string screenRow(const fs::path& shot, int r) {
    std::ifstream in(shot, std::ios::binary);
    std::string line;
    for (int i = 0; i <= r && std::getline(in, line); ++i) {
    }
    return line;
}

// The machine reset from the profile onto a new headless host that plays
// script; the host lives as long as the returned pointer.
inline std::unique_ptr<pc::HeadlessHost> startHeadless(const pc::Profile& profile,
                                                       const std::string& script = "") {
    pc::setProfile(profile);
    auto host = std::make_unique<pc::HeadlessHost>(script);
    pc::setHost(host.get());
    pc::resetMachine();
    return host;
}

// Closes what the machine holds open (host files before they are removed)
// and leaves it without a host.
inline void stopMachine() {
    pc::resetMachine();
    pc::setHost(nullptr);
}

}  // namespace testsupport
