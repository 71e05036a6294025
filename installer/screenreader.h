// Byte-by-byte reading of the screen file, from memory or from a DOS handle.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trevanic {

struct ScreenReader {
    const uint8_t* data = buf;  // the bytes not yet taken: memory, or buf
    size_t len = 0, pos = 0;
    // Refills buf from a file; null for bytes in memory.
    long (*fill)(int handle, uint8_t* buf, uint16_t count) = nullptr;
    int handle = -1;
    bool ended = false;
    uint8_t buf[512] = {};

    // False once the data is used up: the loader then rejects the file.
    bool next(uint8_t& b);
};

bool loadScreensFrom(ScreenReader& in);

}  // namespace trevanic
