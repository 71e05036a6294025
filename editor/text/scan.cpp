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

int32_t countLineFeeds(const uint8_t* buffer, int32_t length) {
    int32_t n = 0;
    const uint8_t* p = buffer;
    const uint8_t* end = buffer + (length > 0 ? length : 0);
    while (p < end) {
        const void* hit = std::memchr(p, '\n', size_t(end - p));
        if (!hit) break;
        ++n;
        p = static_cast<const uint8_t*>(hit) + 1;
    }
    return n;
}

int32_t findLineFeed(const uint8_t* buffer, int32_t length) {
    if (length <= 0) return -1;
    const void* hit = std::memchr(buffer, '\n', size_t(length));
    if (!hit) return -1;
    return length - int32_t(static_cast<const uint8_t*>(hit) - buffer) - 1;
}

}  // namespace mvqn
