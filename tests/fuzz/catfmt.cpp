// The catalogue formatter on any text: the result always fits its buffer,
// ends in a NUL and is as long as reported, and only the arguments the call
// passes are read (ASan sees any other read).
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/display/catfmt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t capacity = data[0] % 120;
    std::string format(reinterpret_cast<const char*>(data + 1), size - 1);
    char out[128];
    std::memset(out, 'X', sizeof out);
    int n = mvqn::formatCatalogue(out, capacity, format.c_str(), {42, "name", 'c', -7L});
    if (capacity == 0) {
        if (n != 0 || out[0] != 'X') std::abort();
        return 0;
    }
    if (n < 0 || size_t(n) >= capacity || std::strlen(out) != size_t(n)) std::abort();
    if (out[capacity] != 'X') std::abort();  // nothing written past the buffer
    char kinds[64];
    mvqn::conversionKinds(format.c_str(), kinds, sizeof kinds);
    if (std::strlen(kinds) >= sizeof kinds) std::abort();
    return 0;
}
