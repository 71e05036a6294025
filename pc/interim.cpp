// Stand-ins for parts of the PC that live in their own modules, compiled only
// while those modules are absent from the tree, so that the machine core
// builds and runs alone. Each block disappears by itself once the real file
// exists; this file can then be deleted.
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/dos.h"
#include "pc/host.h"
#include "pc/profile.h"

#if !__has_include("profile.cpp")
namespace pc {
namespace {
Profile gProfile;
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
}  // namespace
const Profile& profile() { return gProfile; }
void setProfile(const Profile& p) { gProfile = p; }
void loadProfile() {
    Profile p;
    std::string a = env("PC_ADAPTER");
    if (a == "mda") p.adapter = Adapter::mda;
    else if (a == "cga") p.adapter = Adapter::cga;
    else if (a == "ega") p.adapter = Adapter::ega;
    else if (a == "ega-mono") p.adapter = Adapter::egaMono;
    if (p.adapter == Adapter::mda || p.adapter == Adapter::egaMono) p.initialMode = 7;
    if (!env("PC_MODE").empty()) p.initialMode = std::atoi(env("PC_MODE").c_str());
    if (env("PC_MOUSE") == "0") p.mouse = false;
    if (env("PC_MCA") == "1") p.microChannel = true;
    if (!env("PC_PIC_MASK").empty()) p.picMask = uint8_t(std::strtoul(env("PC_PIC_MASK").c_str(), nullptr, 16));
    p.headless = env("PC_HOST") == "headless";
    p.script = env("PC_SCRIPT");
    p.screenFile = env("PC_SCREEN");
    p.consoleFile = env("PC_CONSOLE");
    gProfile = p;
}
namespace dos {
void resetState() {}
}  // namespace dos
}  // namespace pc
#endif

#if !__has_include("host/terminal.cpp")
namespace pc {
// No terminal host yet: run() falls back to the headless one.
Host* makeTerminalHost() { return nullptr; }
}  // namespace pc
#endif
