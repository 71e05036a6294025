#include "editor/display/catfmt.h"

#include <cstdio>
#include <cstring>

namespace mvqn {

namespace {

// One parsed conversion: the text from '%' to its letter and what it needs.
struct Conversion {
    size_t length = 0;   // characters from '%' on, the letter included
    char kind = 0;       // 'i', 's', 'c'; '%' for "%%"; 0 = print literally
    char letter = 0;
    int lengthMod = 0;   // -2 hh, -1 h, 0 none, 1 l, 2 ll
    bool plain = false;  // no flags, width, precision or length: formatted without snprintf
    char spec[24] = {};  // flags, width and precision, ready for snprintf
};

constexpr int kMaxField = 99;

Conversion parse(const char* p) {
    Conversion c;
    const char* start = p;
    ++p;  // '%'
    char flags[8];
    size_t nflags = 0;
    while (*p && std::strchr("-+ #0", *p)) {
        if (nflags < sizeof flags - 1) flags[nflags++] = *p;
        ++p;
    }
    flags[nflags] = 0;
    bool bad = false;
    int width = -1, precision = -1;
    if (*p == '*') { bad = true; ++p; }
    while (*p >= '0' && *p <= '9') {
        width = (width < 0 ? 0 : width) * 10 + (*p - '0');
        if (width > kMaxField) bad = true, width = kMaxField;
        ++p;
    }
    if (*p == '.') {
        ++p;
        precision = 0;
        if (*p == '*') { bad = true; ++p; }
        while (*p >= '0' && *p <= '9') {
            precision = precision * 10 + (*p - '0');
            if (precision > kMaxField) bad = true, precision = kMaxField;
            ++p;
        }
    }
    if (*p == 'h') { c.lengthMod = -1; ++p; if (*p == 'h') { c.lengthMod = -2; ++p; } }
    else if (*p == 'l') { c.lengthMod = 1; ++p; if (*p == 'l') { c.lengthMod = 2; ++p; } }
    c.letter = *p;
    if (*p) ++p;
    c.length = static_cast<size_t>(p - start);
    if (bad) return c;
    switch (c.letter) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': c.kind = 'i'; break;
    case 's': if (c.lengthMod == 0) c.kind = 's'; break;
    case 'c': if (c.lengthMod == 0) c.kind = 'c'; break;
    case '%': if (c.length == 2) c.kind = '%'; break;
    default: break;  // %n and everything unknown stay literal
    }
    if (c.kind && c.kind != '%' && nflags == 0 && width < 0 && precision < 0 && c.lengthMod == 0) {
        c.plain = true;
        c.spec[0] = '%';
    } else if (c.kind && c.kind != '%') {
        // Only the flags and the precision that apply to the conversion go on
        // to snprintf: the C library leaves the others undefined.
        const char* allowed = c.kind == 'i' ? (c.letter == 'd' || c.letter == 'i' ? "-+ 0" : "-#0") : "-";
        size_t kept = 0;
        for (size_t i = 0; i < nflags; ++i)
            if (std::strchr(allowed, flags[i])) flags[kept++] = flags[i];
        flags[kept] = 0;
        if (c.kind == 'c') precision = -1;
        int n = std::snprintf(c.spec, sizeof c.spec, "%%%s", flags);
        if (width >= 0) n += std::snprintf(c.spec + n, sizeof c.spec - n, "%d", width);
        if (precision >= 0) std::snprintf(c.spec + n, sizeof c.spec - n, ".%d", precision);
    }
    return c;
}

bool accepts(char kind, const FmtArg& a) {
    switch (kind) {
    case 'i': return a.kind == FmtArg::integer;
    case 's': return a.kind == FmtArg::text;
    case 'c': return a.kind == FmtArg::character || a.kind == FmtArg::integer;
    default: return false;
    }
}

// Formats one accepted conversion into buf (at least 128 bytes).
void render(const Conversion& c, const FmtArg& a, char* buf, size_t size) {
    if (c.plain && (c.kind != 'i' || c.letter == 'd' || c.letter == 'i')) {
        // What snprintf gives for %s, %c and %d, where the banner's numbers go.
        if (c.kind == 's') {
            const char* s = a.str ? a.str : "";
            size_t n = std::strlen(s);
            if (n > size - 1) n = size - 1;
            std::memcpy(buf, s, n);
            buf[n] = 0;
        } else if (c.kind == 'c') {
            buf[0] = char(static_cast<unsigned char>(a.number));
            buf[1] = 0;
        } else {
            long long v = (int32_t)a.number;
            char digits[12];
            int n = 0;
            unsigned long long u = v < 0 ? 0ull - (unsigned long long)v : (unsigned long long)v;
            do {
                digits[n++] = char('0' + u % 10);
                u /= 10;
            } while (u > 0);
            size_t len = 0;
            if (v < 0) buf[len++] = '-';
            while (n > 0) buf[len++] = digits[--n];
            buf[len] = 0;
        }
        return;
    }
    char spec[32];
    if (c.kind == 's') {
        std::snprintf(spec, sizeof spec, "%ss", c.spec);
        std::snprintf(buf, size, spec, a.str ? a.str : "");
        return;
    }
    if (c.kind == 'c') {
        std::snprintf(spec, sizeof spec, "%sc", c.spec);
        std::snprintf(buf, size, spec, static_cast<int>(static_cast<unsigned char>(a.number)));
        return;
    }
    std::snprintf(spec, sizeof spec, "%sll%c", c.spec, c.letter);
    // The editor's int is 16 and its long 32 bits: values are cut to the
    // width the conversion names, so a hostile %hd cannot show more.
    bool isSigned = c.letter == 'd' || c.letter == 'i';
    long long v = a.number;
    switch (c.lengthMod) {
    case -2: v = isSigned ? (long long)(int8_t)v : (long long)(uint8_t)v; break;
    case -1: v = isSigned ? (long long)(int16_t)v : (long long)(uint16_t)v; break;
    case 2: break;
    default: v = isSigned ? (long long)(int32_t)v : (long long)(uint32_t)v; break;
    }
    std::snprintf(buf, size, spec, v);
}

}  // namespace

int formatCatalogue(char* out, size_t capacity, const char* format, FmtArgs args) {
    if (capacity == 0) return 0;
    size_t len = 0;
    auto put = [&](const char* s, size_t n) {
        for (size_t i = 0; i < n && len + 1 < capacity; ++i) out[len++] = s[i];
    };
    const FmtArg* next = args.begin();
    const FmtArg* end = args.end();
    const char* p = format ? format : "";
    while (*p) {
        if (*p != '%') {
            const char* q = std::strchr(p, '%');
            size_t n = q ? static_cast<size_t>(q - p) : std::strlen(p);
            put(p, n);
            p += n;
            continue;
        }
        Conversion c = parse(p);
        if (c.kind == '%') {
            put("%", 1);
        } else if (c.kind && next != end && accepts(c.kind, *next)) {
            char buf[256];
            render(c, *next, buf, sizeof buf);
            put(buf, std::strlen(buf));
            ++next;
        } else {
            put(p, c.length);
        }
        p += c.length;
    }
    out[len] = 0;
    return static_cast<int>(len);
}

void conversionKinds(const char* format, char* out, size_t capacity) {
    if (capacity == 0) return;
    size_t len = 0;
    for (const char* p = format ? format : ""; *p;) {
        if (*p != '%') { ++p; continue; }
        Conversion c = parse(p);
        if (c.kind != '%' && len + 1 < capacity) out[len++] = c.kind ? c.kind : '?';
        p += c.length;
    }
    out[len] = 0;
}

}  // namespace mvqn
