// mvqn.ini on any bytes: the settings reader takes what it can, reports the
// rest on the console, and leaves the buffer count within its range and the
// string store inside its bounds (ASan watches every table it fills).
#include <cstdlib>
#include <string>

#include "editor/common/options.h"
#include "editor/config/inifile.h"
#include "editor/core/startup.h"
#include "machine.h"
#include "pc/run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Machine machine;
    machine.reset();
    mvqn::initEditor();
    fuzz::Machine::put(machine.c() / "mvqn.ini", std::string(reinterpret_cast<const char*>(data), size));
    try {
        if (mvqn::readSettings() != 0) std::abort();  // the file is there
    } catch (const pc::ProgramExit&) {
        return 0;  // more key waits than the script answers
    }
    if (mvqn::stringStoreFill < 0 || mvqn::stringStoreFill > mvqn::kStringStoreSize) std::abort();
    if (mvqn::buffers < 5 || mvqn::buffers > 300) std::abort();
    return 0;
}
