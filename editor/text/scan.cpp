#include "editor/text/scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MVQN_SCAN_AVX2 1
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

namespace {

// How common a byte is in texts, roughly (higher is commoner): prose and
// program text, where a space and the small letters by their English order
// lead and bytes above 7Fh or below the space (but the line ends) are rare.
struct Commonness {
    uint8_t of[256];
    constexpr Commonness() : of() {
        for (int c = 0; c < 256; ++c) of[c] = c >= 0x80 ? 12 : c < 0x20 ? 6 : 64;
        const char* byOrder = "etaoinshrdlcumwfgypbvkjxqz";
        for (int i = 0; byOrder[i]; ++i) {
            of[uint8_t(byOrder[i])] = uint8_t(240 - 6 * i);
            of[uint8_t(byOrder[i] - 32)] = uint8_t(120 - 3 * i);
        }
        for (int c = '0'; c <= '9'; ++c) of[c] = 90;
        of[uint8_t(' ')] = 255;
        of[uint8_t('\n')] = 170;
        of[uint8_t('\r')] = 150;
        of[uint8_t('\t')] = 100;
        of[uint8_t(',')] = of[uint8_t('.')] = 130;
        of[uint8_t('-')] = of[uint8_t('\'')] = of[uint8_t('"')] = of[uint8_t('(')] = of[uint8_t(')')] = 100;
        of[uint8_t(';')] = of[uint8_t(':')] = of[uint8_t('_')] = of[uint8_t('=')] = 90;
        of[0] = 30;
    }
};
constexpr Commonness kCommonness;

}  // namespace

SweptKey sweptKey(const uint8_t* key, int32_t length, int fold) {
    // The rarest byte, then the rarest at another offset; a folded letter
    // counts as its small letter (a little commoner for both cases).
    auto rank = [&](int32_t i) {
        const uint8_t c = key[i];
        return fold && c >= 'a' && c <= 'z' ? kCommonness.of[c] + 4 : int(kCommonness.of[c]);
    };
    int32_t a = 0;
    for (int32_t i = 1; i < length; ++i)
        if (rank(i) < rank(a)) a = i;
    int32_t b = a;
    for (int32_t i = 0; i < length; ++i)
        if (i != a && (b == a || rank(i) < rank(b))) b = i;
    auto foldOf = [&](uint8_t c) { return uint8_t(fold && c >= 'a' && c <= 'z' ? 0x20 : 0); };
    SweptKey k{key, length, fold, {a, b, key[a], key[b], foldOf(key[a]), foldOf(key[b])}, a > b ? a : b,
               false, 0, 0};
    return k;
}

bool keyBytesMatch(const SweptKey& key, const uint8_t* text, int32_t n) {
    if (!key.fold) return std::memcmp(text, key.bytes, size_t(n)) == 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t t = text[i];
        if ((t >= 'A' && t <= 'Z' ? uint8_t(t + 32) : t) != key.bytes[i]) return false;
    }
    return true;
}

namespace {

bool wideCompares = true;

// A start whose rarest byte matched (and, with both, its other): the one
// to report, or one turned down.
inline bool takes(const uint8_t* buffer, int32_t length, int32_t s, const SweptKey& key, bool bothDone) {
    const KeyPair& pair = key.pair;
    if (!bothDone && (buffer[s + pair.at2] | pair.fold2) != pair.byte2) return false;
    return s + key.length > length || keyBytesMatch(key, buffer + s, key.length);
}

// What one run of steps found: the start taken (hit), else the first start
// not looked at; the line feeds of the rarest byte's stream, one[first ..
// s] or one[first .. s - 1]; the starts turned down.
struct Steps {
    int32_t s;
    bool hit;
    int32_t lineFeeds;
    int32_t turnedDown;
};

// 64 starts a step: the rarest byte (Both: and the other) compared for
// each, with bit 5 set first where Fold; the line feeds of the rarest
// byte's 64 bytes summed in byte lanes, emptied before they could
// overflow. A step with hits compares them there; the one taken ends the
// run with the step's line feeds counted by mask up to it.
#if defined(__SSE2__)
template <bool Fold, bool Both>
Steps keySteps(const uint8_t* buffer, int32_t length, int32_t s, int32_t last, const SweptKey& key) {
    const KeyPair& pair = key.pair;
    const uint8_t* const one = buffer + pair.at1;
    const uint8_t* const two = buffer + pair.at2;
    const __m128i v1 = _mm_set1_epi8(char(pair.byte1)), v2 = _mm_set1_epi8(char(pair.byte2));
    const __m128i f1 = _mm_set1_epi8(char(pair.fold1)), f2 = _mm_set1_epi8(char(pair.fold2));
    const __m128i lf = _mm_set1_epi8('\n');
    auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto hits = [&](__m128i x, int32_t at) {
        const __m128i h = _mm_cmpeq_epi8(Fold ? _mm_or_si128(x, f1) : x, v1);
        if (!Both) return h;
        const __m128i y = load(two + at);
        return _mm_and_si128(h, _mm_cmpeq_epi8(Fold ? _mm_or_si128(y, f2) : y, v2));
    };
    auto mask64 = [](__m128i a, __m128i b, __m128i c, __m128i d) {
        return uint64_t(uint32_t(_mm_movemask_epi8(a))) | uint64_t(uint32_t(_mm_movemask_epi8(b))) << 16 |
               uint64_t(uint32_t(_mm_movemask_epi8(c))) << 32 | uint64_t(uint32_t(_mm_movemask_epi8(d))) << 48;
    };
    __m128i lanes = _mm_setzero_si128();
    int steps = 0;
    Steps r{s, false, 0, 0};
    for (; s + 63 <= last; s += 64) {
        const __m128i x0 = load(one + s), x1 = load(one + s + 16), x2 = load(one + s + 32), x3 = load(one + s + 48);
        const __m128i h0 = hits(x0, s), h1 = hits(x1, s + 16), h2 = hits(x2, s + 32), h3 = hits(x3, s + 48);
        const __m128i l0 = _mm_cmpeq_epi8(x0, lf), l1 = _mm_cmpeq_epi8(x1, lf);
        const __m128i l2 = _mm_cmpeq_epi8(x2, lf), l3 = _mm_cmpeq_epi8(x3, lf);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3)))) {
            for (uint64_t m = mask64(h0, h1, h2, h3); m; m &= m - 1) {
                const int bit = __builtin_ctzll(m);
                if (!takes(buffer, length, s + bit, key, Both)) {
                    ++r.turnedDown;
                    continue;
                }
                const uint64_t upTo = ~uint64_t(0) >> (63 - bit);
                r.lineFeeds += laneSum(lanes) + __builtin_popcountll(mask64(l0, l1, l2, l3) & upTo);
                r.s = s + bit;
                r.hit = true;
                return r;
            }
        }
        lanes = _mm_sub_epi8(lanes, _mm_add_epi8(_mm_add_epi8(l0, l1), _mm_add_epi8(l2, l3)));
        if (++steps == 63) {
            r.lineFeeds += laneSum(lanes);
            lanes = _mm_setzero_si128();
            steps = 0;
        }
    }
    r.lineFeeds += laneSum(lanes);
    r.s = s;
    return r;
}
#endif

#if defined(MVQN_SCAN_AVX2)
__attribute__((target("avx2"))) inline int32_t laneSum256(__m256i lanes) {
    const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
    return int32_t(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) + _mm256_extract_epi64(sums, 2) +
                   _mm256_extract_epi64(sums, 3));
}

// The same in 32-byte halves, 128 starts a step, where the processor has
// them (written out: a lambda would not take the function's target).
template <bool Fold, bool Both>
__attribute__((target("avx2"))) Steps keyStepsAvx2(const uint8_t* buffer, int32_t length, int32_t s, int32_t last,
                                                   const SweptKey& key) {
    const KeyPair& pair = key.pair;
    const uint8_t* const one = buffer + pair.at1;
    const uint8_t* const two = buffer + pair.at2;
    const __m256i v1 = _mm256_set1_epi8(char(pair.byte1)), v2 = _mm256_set1_epi8(char(pair.byte2));
    const __m256i f1 = _mm256_set1_epi8(char(pair.fold1)), f2 = _mm256_set1_epi8(char(pair.fold2));
    const __m256i lf = _mm256_set1_epi8('\n');
    __m256i lanes = _mm256_setzero_si256();
    int steps = 0;
    Steps r{s, false, 0, 0};
    for (; s + 127 <= last; s += 128) {
        const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(one + s));
        const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(one + s + 32));
        const __m256i x2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(one + s + 64));
        const __m256i x3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(one + s + 96));
        __m256i h0 = _mm256_cmpeq_epi8(Fold ? _mm256_or_si256(x0, f1) : x0, v1);
        __m256i h1 = _mm256_cmpeq_epi8(Fold ? _mm256_or_si256(x1, f1) : x1, v1);
        __m256i h2 = _mm256_cmpeq_epi8(Fold ? _mm256_or_si256(x2, f1) : x2, v1);
        __m256i h3 = _mm256_cmpeq_epi8(Fold ? _mm256_or_si256(x3, f1) : x3, v1);
        if (Both) {
            __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(two + s));
            __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(two + s + 32));
            __m256i y2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(two + s + 64));
            __m256i y3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(two + s + 96));
            if (Fold) {
                y0 = _mm256_or_si256(y0, f2), y1 = _mm256_or_si256(y1, f2);
                y2 = _mm256_or_si256(y2, f2), y3 = _mm256_or_si256(y3, f2);
            }
            h0 = _mm256_and_si256(h0, _mm256_cmpeq_epi8(y0, v2));
            h1 = _mm256_and_si256(h1, _mm256_cmpeq_epi8(y1, v2));
            h2 = _mm256_and_si256(h2, _mm256_cmpeq_epi8(y2, v2));
            h3 = _mm256_and_si256(h3, _mm256_cmpeq_epi8(y3, v2));
        }
        const __m256i l0 = _mm256_cmpeq_epi8(x0, lf), l1 = _mm256_cmpeq_epi8(x1, lf);
        const __m256i l2 = _mm256_cmpeq_epi8(x2, lf), l3 = _mm256_cmpeq_epi8(x3, lf);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(h0, h1), _mm256_or_si256(h2, h3));
        if (!_mm256_testz_si256(any, any)) {
            const uint64_t low = uint64_t(uint32_t(_mm256_movemask_epi8(h0))) |
                                 uint64_t(uint32_t(_mm256_movemask_epi8(h1))) << 32;
            const uint64_t high = uint64_t(uint32_t(_mm256_movemask_epi8(h2))) |
                                  uint64_t(uint32_t(_mm256_movemask_epi8(h3))) << 32;
            for (int half = 0; half < 2; ++half) {
                for (uint64_t m = half ? high : low; m; m &= m - 1) {
                    const int bit = __builtin_ctzll(m);
                    if (!takes(buffer, length, s + 64 * half + bit, key, Both)) {
                        ++r.turnedDown;
                        continue;
                    }
                    const uint64_t feedsLow = uint64_t(uint32_t(_mm256_movemask_epi8(l0))) |
                                              uint64_t(uint32_t(_mm256_movemask_epi8(l1))) << 32;
                    const uint64_t feedsHigh = uint64_t(uint32_t(_mm256_movemask_epi8(l2))) |
                                               uint64_t(uint32_t(_mm256_movemask_epi8(l3))) << 32;
                    const uint64_t upTo = ~uint64_t(0) >> (63 - bit);
                    r.lineFeeds += laneSum256(lanes) + (half ? __builtin_popcountll(feedsLow) +
                                                                   __builtin_popcountll(feedsHigh & upTo)
                                                             : __builtin_popcountll(feedsLow & upTo));
                    r.s = s + 64 * half + bit;
                    r.hit = true;
                    return r;
                }
            }
        }
        lanes = _mm256_sub_epi8(lanes, _mm256_add_epi8(_mm256_add_epi8(l0, l1), _mm256_add_epi8(l2, l3)));
        if (++steps == 63) {
            r.lineFeeds += laneSum256(lanes);
            lanes = _mm256_setzero_si256();
            steps = 0;
        }
    }
    r.lineFeeds += laneSum256(lanes);
    r.s = s;
    return r;
}

// Asked once, when a sweep first needs it (not while the program's
// constructors run, which may come before the processor was looked at).
bool hasAvx2() {
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
}
#endif

template <bool Fold, bool Both>
Steps steps(const uint8_t* buffer, int32_t length, int32_t s, int32_t last, const SweptKey& key) {
#if defined(MVQN_SCAN_AVX2)
    if (wideCompares && hasAvx2()) return keyStepsAvx2<Fold, Both>(buffer, length, s, last, key);
#endif
#if defined(__SSE2__)
    return keySteps<Fold, Both>(buffer, length, s, last, key);
#else
    (void)buffer, (void)length, (void)last, (void)key;
    return Steps{s, false, 0, 0};
#endif
}

// A sweep on the rarest byte alone turns to both bytes once more than one
// start in this many bytes is turned down (past a first stretch).
constexpr int64_t kTurnDownSpacing = 512;
constexpr int64_t kFirstStretch = 16 * 1024;

}  // namespace

bool useWideCompares(bool on) {
    const bool before = wideCompares;
    wideCompares = on;
    return before;
}

int32_t findKeyCounting(const uint8_t* buffer, int32_t length, int32_t first, int32_t last, SweptKey& key,
                        int32_t& lineFeeds) {
    const KeyPair& pair = key.pair;
    const bool fold = pair.fold1 | pair.fold2;
    if (key.length == 1) key.bothBytes = false;
    Steps r;
    if (key.bothBytes) {
        r = fold ? steps<true, true>(buffer, length, first, last, key) : steps<false, true>(buffer, length, first, last, key);
    } else {
        r = fold ? steps<true, false>(buffer, length, first, last, key) : steps<false, false>(buffer, length, first, last, key);
        key.swept += r.s - first;
        key.turnedDown += r.turnedDown;
        if (key.length > 1 && key.turnedDown * kTurnDownSpacing > key.swept + kFirstStretch) key.bothBytes = true;
    }
    // The steps counted the rarest byte's stream, at1 bytes on: the line
    // feeds of [first, x] are those of [first + at1, x + at1] with the
    // at1 bytes at each end exchanged.
    const int32_t x = r.hit ? r.s : r.s - 1;
    lineFeeds = r.lineFeeds;
    if (x >= first && pair.at1 > 0)
        lineFeeds += countLineFeeds(buffer + first, pair.at1) - countLineFeeds(buffer + x + 1, pair.at1);
    if (r.hit) return r.s;
    for (int32_t s = r.s; s <= last; ++s) {
        lineFeeds += buffer[s] == '\n';
        if ((buffer[s + pair.at1] | pair.fold1) == pair.byte1 && takes(buffer, length, s, key, false)) return s;
    }
    return -1;
}

}  // namespace mvqn
