#include "editor/text/scan.h"

#include <cstring>

namespace mvqn {

int32_t scanTwo(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2) {
    if (length <= 0) return -1;
    // One vector scan for each character, the second only up to the first's
    // hit: never more than two passes over the bytes before the answer.
    const void* hit = std::memchr(buffer, c1, size_t(length));
    int32_t limit = hit ? int32_t(static_cast<const uint8_t*>(hit) - buffer) : length;
    if (c2 != c1)
        if (const void* other = std::memchr(buffer, c2, size_t(limit)))
            limit = int32_t(static_cast<const uint8_t*>(other) - buffer), hit = other;
    return hit ? limit + 1 : -1;
}

int32_t scanTwoBack(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2) {
    if (length <= 0) return -1;
    const void* hit = memrchr(buffer, c1, size_t(length));
    const int32_t at = hit ? int32_t(static_cast<const uint8_t*>(hit) - buffer) : -1;
    if (c2 != c1)
        if (const void* other = memrchr(buffer + at + 1, c2, size_t(length - at - 1)))
            return int32_t(static_cast<const uint8_t*>(other) - buffer);
    if (at >= 0) return at;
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
