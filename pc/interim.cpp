// Stand-in for the terminal host while pc/host/terminal.cpp is absent from
// the tree, so that the machine core builds and runs alone: run() then uses
// the headless host. Delete this file once the terminal host exists.
#include "pc/host.h"

#if !__has_include("host/terminal.cpp")
namespace pc {
Host* makeTerminalHost() { return nullptr; }
}  // namespace pc
#endif
