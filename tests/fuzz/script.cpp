// The headless host's script parser on any text: it takes the script, or
// names one of its lines in a message of the form "fuzz:LINE: what".
#include <cstdlib>
#include <string>

#include "pc/host/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    pc::HeadlessHost host(text, "fuzz");
    const std::string& error = host.error();
    if (error.empty()) return 0;
    if (error.rfind("fuzz:", 0) != 0) std::abort();
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    unsigned long line = std::strtoul(error.c_str() + 5, nullptr, 10);
    if (line < 1 || line > lines) std::abort();
    return 0;
}
