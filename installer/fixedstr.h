// Fixed-capacity strings: a string of capacity N lives in char[N + 1] and is
// always NUL-terminated there; what does not fit is dropped.
#pragma once

#include <cstddef>

namespace trevanic {

inline size_t strLength(const char* s) {
    size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}

template <size_t M>
void strAssign(char (&dst)[M], const char* src) {
    size_t n = 0;
    while (n + 1 < M && src[n] != '\0') {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = '\0';
}

template <size_t M>
void strAppend(char (&dst)[M], const char* src) {
    size_t n = strLength(dst);
    for (size_t i = 0; n + 1 < M && src[i] != '\0'; ++i) dst[n++] = src[i];
    dst[n] = '\0';
}

template <size_t M>
void strAppendChar(char (&dst)[M], char c) {
    size_t n = strLength(dst);
    if (n + 1 < M) {
        dst[n] = c;
        dst[n + 1] = '\0';
    }
}

inline bool strEqual(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

// Whether a + b would fit a string of capacity cap without loss.
inline bool strFits(const char* a, const char* b, size_t cap) { return strLength(a) + strLength(b) <= cap; }

}  // namespace trevanic
