/*
 * Gives each fuzz target a private scratch directory holding three sibling folders, two mapped as
 * drives and one that no drive maps, and a headless host to run on. The constructor makes only the
 * directory, so reset() has to run before host() is used.
 */
#include "machine.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pc/dos.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace fuzz {

namespace {

// Enough answers for every "press any key" a bad input can cause.
std::string keyScript() {
    std::string s;
    for (int i = 0; i < 64; ++i) s += "key Enter\n";
    return s;
}

}  // namespace

Machine::Machine() {
    char tmpl[] = "/tmp/fuzz_machine_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    root_ = tmpl;
}

Machine::~Machine() {
    pc::resetMachine();
    pc::setHost(nullptr);
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void Machine::reset(const std::string& faults) {
    // The old host is detached first, because assigning host_ below destroys it while the machine
    // could still point to it.
    pc::setHost(nullptr);
    std::error_code ec;
    for (const fs::path& p : {c(), d(), outside()}) {
        fs::remove_all(p, ec);
        fs::create_directories(p);
    }
    pc::Profile p;
    p.drives = {{'C', c().string()}, {'D', d().string()}};
    p.lastDrive = 4;
    p.headless = true;
    p.faults = faults;
    pc::setProfile(p);
    host_ = std::make_unique<pc::HeadlessHost>(keyScript());
    pc::setHost(host_.get());
    // Comes last, so that the machine starts on the new profile and host.
    pc::resetMachine();
}

void Machine::put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Machine::slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace fuzz
