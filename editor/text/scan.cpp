#include "editor/text/scan.h"

#include <cstring>

namespace mvqn {

int32_t scanTwo(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2) {
    if (length <= 0) return -1;
    if (c1 == c2) {
        const void* hit = std::memchr(buffer, c1, size_t(length));
        return hit ? int32_t(static_cast<const uint8_t*>(hit) - buffer) + 1 : -1;
    }
    for (int32_t i = 0; i < length; ++i)
        if (buffer[i] == c1 || buffer[i] == c2) return i + 1;
    return -1;
}

int32_t scanTwoBack(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2) {
    for (int32_t i = length - 1; i >= 0; --i)
        if (buffer[i] == c1 || buffer[i] == c2) return i;
    return -1;
}

int32_t countLineFeeds(const uint8_t* p, int32_t n) {
    // 32 lanes of 8-bit counters, emptied before they can overflow: written
    // so that the compiler turns the inner loop into vector compares.
    int32_t total = 0;
    while (n >= 32) {
        int32_t blocks = n / 32;
        if (blocks > 255) blocks = 255;
        n -= blocks * 32;
        uint8_t lanes[32] = {};
        for (int32_t b = 0; b < blocks; ++b)
            for (int j = 0; j < 32; ++j) lanes[j] = uint8_t(lanes[j] + (p[b * 32 + j] == '\n'));
        p += blocks * 32;
        uint32_t sum = 0;
        for (int j = 0; j < 32; ++j) sum += lanes[j];
        total += int32_t(sum);
    }
    for (int32_t i = 0; i < n; ++i) total += p[i] == '\n';
    return total;
}

int32_t findLineFeed(const uint8_t* buffer, int32_t length) {
    if (length <= 0) return -1;
    const void* hit = std::memchr(buffer, '\n', size_t(length));
    if (!hit) return -1;
    return length - int32_t(static_cast<const uint8_t*>(hit) - buffer) - 1;
}

}  // namespace mvqn
