// A headless PC for the benchmarks that drive the editor's code directly: a
// scratch directory mapped as C:, a headless host with an empty script, the
// machine reset, and the editor's state started as the program starts it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "editor/core/startup.h"
#include "editor/text/spill.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace bench {

struct HeadlessPc {
    std::filesystem::path dir;  // empty when no scratch directory could be made
    std::unique_ptr<pc::HeadlessHost> host;
};

// The PC alone, for a benchmark that starts the editor itself.
inline HeadlessPc startHeadlessPc(const char* name) {
    HeadlessPc pc;
    std::string tmpl = std::string("/tmp/") + name + "_XXXXXX";
    if (!mkdtemp(tmpl.data())) return pc;
    pc.dir = tmpl;
    pc::Profile p;
    p.drives = {{'C', pc.dir.string()}};
    p.headless = true;
    pc::setProfile(p);
    pc.host = std::make_unique<pc::HeadlessHost>("");
    pc::setHost(pc.host.get());
    pc::resetMachine();
    return pc;
}

// The PC with the editor's state and a spill file, as at start-up.
inline HeadlessPc startHeadlessEditor(const char* name) {
    HeadlessPc pc = startHeadlessPc(name);
    if (pc.dir.empty()) return pc;
    mvqn::initEditor();
    mvqn::initTextStore();
    mvqn::createSpillFile();
    return pc;
}

}  // namespace bench
