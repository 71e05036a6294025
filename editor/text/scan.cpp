#include "editor/text/scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mvqn {

// Both characters are looked for in one pass, 32 bytes a step: a compare
// with each, the two joined, one mask of the hits.
int32_t scanTwo(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2) {
    if (length <= 0) return -1;
    if (c1 == c2) {
        const void* hit = std::memchr(buffer, c1, size_t(length));
        return hit ? int32_t(static_cast<const uint8_t*>(hit) - buffer) + 1 : -1;
    }
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi8(char(c1)), b = _mm_set1_epi8(char(c2));
    for (; i + 32 <= length; i += 32) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + i + 16));
        const uint32_t low = uint32_t(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(x, b))));
        const uint32_t high = uint32_t(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(y, a), _mm_cmpeq_epi8(y, b))));
        if (const uint32_t mask = low | high << 16) return i + __builtin_ctz(mask) + 1;
    }
#endif
    for (; i < length; ++i)
        if (buffer[i] == c1 || buffer[i] == c2) return i + 1;
    return -1;
}

int32_t scanTwoBack(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2) {
    if (length <= 0) return -1;
    if (c1 == c2) {
        const void* hit = memrchr(buffer, c1, size_t(length));
        return hit ? int32_t(static_cast<const uint8_t*>(hit) - buffer) : -1;
    }
    int32_t end = length;
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi8(char(c1)), b = _mm_set1_epi8(char(c2));
    for (; end >= 32; end -= 32) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + end - 32));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + end - 16));
        const uint32_t low = uint32_t(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(x, b))));
        const uint32_t high = uint32_t(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(y, a), _mm_cmpeq_epi8(y, b))));
        if (const uint32_t mask = low | high << 16) return end - 32 + 31 - __builtin_clz(mask);
    }
#endif
    for (int32_t i = end - 1; i >= 0; --i)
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

// The search sweeps: the scan for two characters and the count of line
// feeds in one pass, 32 bytes a step. The line feeds are summed in byte
// lanes, emptied before they could overflow; the block with the hit is
// counted byte by byte up to it.
namespace {
#if defined(__SSE2__)
int32_t laneSum(__m128i lanes) {
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
}

// One sweep's state: the two characters and the line feed in every lane,
// and the line feeds counted so far (in the lanes and emptied from them).
struct Sweep {
    __m128i a, b, lf;
    __m128i lanes = _mm_setzero_si128();
    int steps = 0;
    int32_t emptied = 0;

    Sweep(uint8_t c1, uint8_t c2) : a(_mm_set1_epi8(char(c1))), b(_mm_set1_epi8(char(c2))), lf(_mm_set1_epi8('\n')) {}
    int32_t lineFeeds() const { return emptied + laneSum(lanes); }

    // The 32 bytes at p: true when c1 or c2 is among them (they are left
    // for the byte loop), else their line feeds are counted.
    bool hitIn(const uint8_t* p) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(x, b)),
                                          _mm_or_si128(_mm_cmpeq_epi8(y, a), _mm_cmpeq_epi8(y, b)));
        if (_mm_movemask_epi8(hits)) return true;
        lanes = _mm_sub_epi8(_mm_sub_epi8(lanes, _mm_cmpeq_epi8(x, lf)), _mm_cmpeq_epi8(y, lf));
        if (++steps == 127) {
            emptied += laneSum(lanes);
            lanes = _mm_setzero_si128();
            steps = 0;
        }
        return false;
    }
};
#endif
}  // namespace

int32_t scanTwoCounting(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2, int32_t& lineFeeds) {
    lineFeeds = 0;
    int32_t i = 0;
#if defined(__SSE2__)
    Sweep sweep(c1, c2);
    while (i + 32 <= length && !sweep.hitIn(buffer + i)) i += 32;
    lineFeeds = sweep.lineFeeds();
#endif
    for (; i < length; ++i) {
        lineFeeds += buffer[i] == '\n';
        if (buffer[i] == c1 || buffer[i] == c2) return i + 1;
    }
    return -1;
}

int32_t scanTwoBackCounting(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2, int32_t& lineFeeds) {
    lineFeeds = 0;
    int32_t end = length;
#if defined(__SSE2__)
    Sweep sweep(c1, c2);
    while (end >= 32 && !sweep.hitIn(buffer + end - 32)) end -= 32;
    lineFeeds = sweep.lineFeeds();
#endif
    for (int32_t i = end - 1; i >= 0; --i) {
        lineFeeds += buffer[i] == '\n';
        if (buffer[i] == c1 || buffer[i] == c2) return i;
    }
    return -1;
}

}  // namespace mvqn
