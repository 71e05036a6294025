// A fresh PC for each fuzz input: drives C: and D: in a temporary directory
// made once per process, a headless host whose script answers every wait
// for a key, and the machine reset onto them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "pc/host/headless.h"

namespace fuzz {

namespace fs = std::filesystem;

class Machine {
public:
    Machine();
    ~Machine();
    // Empties both drives and resets the machine; C: is current.
    void reset(const std::string& faults = "");
    fs::path c() const { return root_ / "c"; }
    fs::path d() const { return root_ / "d"; }
    fs::path outside() const { return root_ / "outside"; }
    static void put(const fs::path& p, const std::string& bytes);
    static std::string slurp(const fs::path& p);
    pc::HeadlessHost& host() { return *host_; }

private:
    fs::path root_;
    std::unique_ptr<pc::HeadlessHost> host_;
};

}  // namespace fuzz
