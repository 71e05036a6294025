#include "pc/host/render.h"

#include "pc/host/cp437.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pc {
namespace {

// PC colour bits are blue 1, green 2, red 4; ANSI's are red 1, green 2, blue 4.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The decimal digits of n (not negative) into to, most significant first; their count.
int decimal(int n, char* to) {
    char digits[12];
    int len = 0;
    do {
        digits[len++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    for (int i = 0; i < len; ++i) to[i] = digits[len - 1 - i];
    return len;
}

void appendNumber(std::string& out, int n) {
    char digits[12];
    out.append(digits, size_t(decimal(n, digits)));
}

int numberLength(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : 10; }

// A control sequence with an optional count: ESC [ n X, the count left out at 1.
void csiCount(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n != 1) appendNumber(out, n);
    out += final;
}
int csiCountLength(int n) { return 3 + (n != 1 ? numberLength(n) : 0); }

// The glyphs' UTF-8 with their lengths, looked up once a cell.
struct Glyph {
    char bytes[4];
    uint8_t length;
};
const Glyph* glyphTable() {
    static const auto table = [] {
        static Glyph t[256];
        for (int ch = 0; ch < 256; ++ch) {
            const char* g = cp437Utf8(uint8_t(ch));
            size_t n = std::strlen(g);
            std::memcpy(t[ch].bytes, g, n);
            t[ch].length = uint8_t(n);
        }
        return t;
    }();
    return table;
}
void appendGlyph(std::string& out, const Glyph* glyphs, uint8_t ch) { out.append(glyphs[ch].bytes, glyphs[ch].length); }

// The SGR state of a PC attribute, as the terminal holds it.
struct Pen {
    int fg, bg;
    bool underline, blink;
};

Pen penFor(uint8_t attr, bool blink, bool mono) {
    if (mono) {
        // The monochrome adapter knows normal, intense, underline, reverse
        // and invisible; colour bits beyond those mean nothing on it.
        uint8_t fg = attr & 7, bg = (attr >> 4) & 7;
        bool blinks = (attr & 0x80) && blink;
        if (bg == 7 && fg == 0) return {30, 47, false, blinks};
        if (bg == 0 && fg == 0) return {30, 40, false, blinks};
        return {(attr & 8) ? 97 : 37, 40, fg == 1, blinks};
    }
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
    Pen p{(fg & 8 ? 90 : 30) + kAnsi[fg & 7], 0, false, false};
    if (blink) {
        p.bg = 40 + kAnsi[bg & 7];
        p.blink = (bg & 8) != 0;
    } else {
        p.bg = (bg & 8 ? 100 : 40) + kAnsi[bg & 7];
    }
    return p;
}

// SGR parameters written into a small buffer (no allocation a colour change).
struct Params {
    char text[32];
    int length = 0;
    void number(int n) { length += decimal(n, text + length); }
    void add(int n) {
        if (length > 0) text[length++] = ';';
        number(n);
    }
};

Params sgrParams(const Pen& p) {
    Params s;
    s.add(0);
    s.add(p.fg);
    s.add(p.bg);
    if (p.underline) s.add(4);
    if (p.blink) s.add(5);
    return s;
}

// Only what differs between two pens.
Params sgrChange(const Pen& from, const Pen& to) {
    Params s;
    if (from.fg != to.fg) s.add(to.fg);
    if (from.bg != to.bg) s.add(to.bg);
    if (from.underline != to.underline) s.add(to.underline ? 4 : 24);
    if (from.blink != to.blink) s.add(to.blink ? 5 : 25);
    return s;
}

uint8_t visible(uint8_t ch) { return ch == 0 ? ' ' : ch; }  // NUL shows as a space
bool blank(uint8_t ch) { return ch == 0 || ch == ' '; }

constexpr int kMaxShift = 4;       // cells a row's tail may move and still be shifted
constexpr size_t kHideAbove = 256; // larger updates hide the cursor while drawing
constexpr int kClearAtLeast = 16;  // blank cells of one attribute worth a coloured clear
constexpr int kMaxScroll = 12;     // rows a scroll may move the terminal's rows by

// A key of a row of page cells, to find equal rows before comparing them.
uint64_t rowKey(const uint8_t* cells, int cols) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    int n = 2 * cols, i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, cells + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ cells[i]) * 0x100000001B3ull;
    return h;
}

}  // namespace

const char* glyphUtf8(uint8_t ch) { return cp437Utf8(ch); }

int glyphFromUnicode(uint32_t codePoint) {
    // Only printable characters: a typed smiley is not Ctrl+A.
    int ch = unicodeToCp437(char32_t(codePoint));
    return ch >= 0x20 && ch != 0x7F ? ch : -1;
}

std::string sgrFor(uint8_t attr, bool blink, bool mono) {
    Params p = sgrParams(penFor(attr, blink, mono));
    return std::string(p.text, size_t(p.length));
}

int cursorStyle(uint8_t start, uint8_t end, int charHeight) {
    if ((start & 0x20) || (start & 0x1F) > (end & 0x1F)) return 0;
    int h = charHeight > 0 ? charHeight : 16;
    int size = (end & 0x1F) - (start & 0x1F) + 1;
    if (size * 4 <= h) return 3;   // a line or two at the bottom: underline
    if (size * 2 >= h) return 1;   // half the cell or more: block
    return 5;                      // in between: bar, to tell it apart
}

void Renderer::invalidate() {
    full_ = true;
    prevValid_ = false;
    notice_ = false;
    cursorRow_ = cursorCol_ = -1;
    style_ = shown_ = -1;
    attr_ = -1;
}

bool Renderer::changedCells(const uint8_t* line, int r, int cols, bool* diff) const {
    const uint8_t *ch = shownChar_[r], *attr = shownAttr_[r];
    const bool* known = known_[r];
    bool any = false;
    int c = 0;
#if defined(__SSE2__)
    // Sixteen cells at a time: the page's characters and attributes split
    // apart, NUL taken as the space it shows, each compared with what is shown.
    const __m128i low = _mm_set1_epi16(0x00FF), zero = _mm_setzero_si128(), space = _mm_set1_epi8(' '),
                  one = _mm_set1_epi8(1);
    __m128i changed = zero;
    auto load = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
    auto shown = [&](__m128i v) { return _mm_or_si128(v, _mm_and_si128(_mm_cmpeq_epi8(v, zero), space)); };
    for (; c + 16 <= cols; c += 16) {
        __m128i a = load(line + 2 * c), b = load(line + 2 * c + 16);
        __m128i pageCh = shown(_mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
        __m128i pageAt = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        __m128i same = _mm_and_si128(_mm_cmpeq_epi8(pageCh, shown(load(ch + c))), _mm_cmpeq_epi8(pageAt, load(attr + c)));
        same = _mm_and_si128(same, _mm_cmpeq_epi8(load(known + c), one));
        __m128i d = _mm_andnot_si128(same, one);
        std::memcpy(diff + c, &d, 16);
        changed = _mm_or_si128(changed, d);
    }
    any = _mm_movemask_epi8(_mm_cmpeq_epi8(changed, zero)) != 0xFFFF;
#endif
    for (; c < cols; ++c) {
        diff[c] = !known[c] | (visible(ch[c]) != visible(line[2 * c])) | (attr[c] != line[2 * c + 1]);
        any |= diff[c];
    }
    return any;
}

void Renderer::saveRow(int r, RowState& s) const {
    std::memcpy(s.ch, shownChar_[r], sizeof s.ch);
    std::memcpy(s.attr, shownAttr_[r], sizeof s.attr);
    std::memcpy(s.known, known_[r], sizeof s.known);
    s.cursorRow = cursorRow_;
    s.cursorCol = cursorCol_;
    s.pen = attr_;
}

void Renderer::restoreRow(int r, const RowState& s) {
    std::memcpy(shownChar_[r], s.ch, sizeof s.ch);
    std::memcpy(shownAttr_[r], s.attr, sizeof s.attr);
    std::memcpy(known_[r], s.known, sizeof s.known);
    cursorRow_ = s.cursorRow;
    cursorCol_ = s.cursorCol;
    attr_ = s.pen;
}

void Renderer::setPen(std::string& out, uint8_t attr) {
    if (attr_ == attr) return;
    Pen to = penFor(attr, blink_, mono_);
    Params params = sgrParams(to);
    if (attr_ >= 0) {
        Params change = sgrChange(penFor(uint8_t(attr_), blink_, mono_), to);
        if (change.length < params.length) params = change;
    }
    if (params.length > 0) {
        out += "\x1b[";
        out.append(params.text, size_t(params.length));
        out += 'm';
    }
    attr_ = attr;
}

// The shortest way from where the cursor is to (r, c): an absolute move, a
// relative one, a new line, or the unchanged cells in between written again.
// The candidates are measured first; only the shortest is written.
void Renderer::moveTo(std::string& out, int r, int c) {
    if (cursorRow_ == r && cursorCol_ == c) return;
    const Glyph* glyphs = glyphTable();
    if (cursorRow_ == r && cursorCol_ >= 0 && c > cursorCol_) {
        // Rightwards along the row no other way is shorter: the cells in
        // between written again when they are few and in the pen's colour,
        // else a move forward.
        const int from = cursorCol_;
        int again = 0;
        bool ok = c - from <= 6 && attr_ >= 0;
        for (int i = from; i < c && ok; ++i) {
            ok = known_[r][i] && shownAttr_[r][i] == attr_;
            again += glyphs[shownChar_[r][i]].length;
        }
        if (ok && again < csiCountLength(c - from)) {
            for (int i = from; i < c; ++i) appendGlyph(out, glyphs, shownChar_[r][i]);
        } else {
            csiCount(out, c - from, 'C');
        }
        cursorCol_ = c;
        return;
    }
    enum class Along { none, forward, again, cr, back, crForward };
    // Along the row from column `from` (known) to c: its length and kind.
    auto along = [&](int from, Along& kind) {
        if (from == c) {
            kind = Along::none;
            return 0;
        }
        if (c > from) {
            int n = csiCountLength(c - from);
            kind = Along::forward;
            if (c - from <= 6 && attr_ >= 0) {
                int again = 0;
                bool ok = true;
                for (int i = from; i < c && ok; ++i) {
                    ok = known_[r][i] && shownAttr_[r][i] == attr_;
                    again += glyphs[shownChar_[r][i]].length;
                }
                if (ok && again < n) {
                    n = again;
                    kind = Along::again;
                }
            }
            return n;
        }
        if (c == 0) {
            kind = Along::cr;
            return 1;
        }
        int n = csiCountLength(from - c);
        kind = Along::back;
        if (1 + csiCountLength(c) < n) {
            n = 1 + csiCountLength(c);
            kind = Along::crForward;
        }
        return n;
    };
    auto writeAlong = [&](int from, Along kind) {
        switch (kind) {
        case Along::none: break;
        case Along::forward: csiCount(out, c - from, 'C'); break;
        case Along::again:
            for (int i = from; i < c; ++i) appendGlyph(out, glyphs, shownChar_[r][i]);
            break;
        case Along::cr: out += '\r'; break;
        case Along::back: csiCount(out, from - c, 'D'); break;
        case Along::crForward:
            out += '\r';
            csiCount(out, c, 'C');
            break;
        }
    };
    enum class Way { absolute, along, column, crAlong, newLines };
    Way way = Way::absolute;
    Along kind = Along::none;
    int best = 3 + numberLength(r + 1) + (c > 0 ? 1 + numberLength(c + 1) : 0);
    if (cursorRow_ == r && cursorCol_ >= 0) {
        Along k;
        int n = along(cursorCol_, k);
        if (n < best) {
            best = n;
            way = Way::along;
            kind = k;
        }
        if (3 + numberLength(c + 1) < best) {
            best = 3 + numberLength(c + 1);
            way = Way::column;
        }
    }
    if (cursorRow_ == r && cursorCol_ < 0) {
        Along k;
        int n = 1 + along(0, k);
        if (n < best) {
            best = n;
            way = Way::crAlong;
            kind = k;
        }
    }
    // CR LF never scrolls here: the page's rows are all on the terminal.
    if (cursorRow_ >= 0 && r > cursorRow_ && r - cursorRow_ <= 2) {
        Along k;
        int n = 2 * (r - cursorRow_) + along(0, k);
        if (n < best) {
            best = n;
            way = Way::newLines;
            kind = k;
        }
    }
    switch (way) {
    case Way::absolute:
        out += "\x1b[";
        appendNumber(out, r + 1);
        if (c > 0) {
            out += ';';
            appendNumber(out, c + 1);
        }
        out += 'H';
        break;
    case Way::along: writeAlong(cursorCol_, kind); break;
    case Way::column:
        out += "\x1b[";
        appendNumber(out, c + 1);
        out += 'G';
        break;
    case Way::crAlong:
        out += '\r';
        writeAlong(0, kind);
        break;
    case Way::newLines:
        for (int i = cursorRow_; i < r; ++i) out += "\r\n";
        writeAlong(0, kind);
        break;
    }
    cursorRow_ = r;
    cursorCol_ = c;
}

void Renderer::drawCell(std::string& out, const uint8_t* line, int r, int c, int termCols) {
    uint8_t ch = line[2 * c], at = line[2 * c + 1];
    if (cursorRow_ != r || cursorCol_ != c) moveTo(out, r, c);
    setPen(out, at);
    appendGlyph(out, glyphTable(), ch);
    shownChar_[r][c] = ch;
    shownAttr_[r][c] = at;
    known_[r][c] = true;
    // Past the last column the terminal may wait to wrap: only the row is sure
    // (autowrap is off).
    cursorCol_ = c + 1 < termCols ? c + 1 : -1;
}

// Fewer bytes than drawRow can send for the row (counted up to `enough`):
// each run of one glyph that is not blank and holds a changed cell takes at
// least a byte (only blanks can go by an erase).
int Renderer::leastBytesByCells(const uint8_t* line, const bool* diff, int cols, int enough) const {
    int least = 0;
    for (int c = 0; c < cols && least < enough;) {
        int e = c + 1;
        bool changed = diff[c];
        while (e < cols && line[2 * e] == line[2 * c] && line[2 * e + 1] == line[2 * c + 1]) changed |= diff[e++];
        if (changed && !blank(line[2 * c])) ++least;
        c = e;
    }
    return least;
}

// One row by cells: a blank tail of one attribute is erased to the end of
// the row when that is shorter than writing its changed cells.
// diff: the row's cells that differ (changedCells), valid for the cells not yet drawn.
void Renderer::drawRow(std::string& out, const uint8_t* line, const bool* diff, int r, int cols, int termCols) {
    int tail = cols;
    uint8_t tailAttr = line[2 * (cols - 1) + 1];
    // Erasing to the end of a wider terminal's row is harmless: nothing of ours is there.
    if (!penFor(tailAttr, blink_, mono_).underline)
        while (tail > 0 && blank(line[2 * (tail - 1)]) && line[2 * (tail - 1) + 1] == tailAttr) --tail;
    int eraseAt = cols, lastChanged = cols, changedInTail = 0;
    for (int c = tail; c < cols; ++c) {
        if (!diff[c]) continue;
        if (eraseAt == cols) eraseAt = c;
        lastChanged = c;
        ++changedInTail;
    }
    // Three bytes of erase against a byte a space, and the moves between them.
    bool together = lastChanged - eraseAt + 1 == changedInTail;
    if (!(changedInTail > 3 || (changedInTail > 1 && !together))) eraseAt = cols;
    const Glyph* glyphs = glyphTable();
    for (int c = 0; c < eraseAt; ++c) {
        if (!diff[c]) continue;
        // Changed cells in the pen's colour where the cursor is, none the
        // same as the next (which a repeat might take): their glyphs in a row.
        if (cursorRow_ == r && cursorCol_ == c && attr_ == line[2 * c + 1]) {
            int e = c;
            char run[4 * kMaxCols];
            size_t length = 0;
            while (e < eraseAt && line[2 * e + 1] == attr_ && diff[e] &&
                   !(e + 1 < eraseAt && line[2 * e + 2] == line[2 * e] && line[2 * e + 3] == line[2 * e + 1])) {
                const Glyph& g = glyphs[line[2 * e]];
                std::memcpy(run + length, g.bytes, 4);
                length += g.length;
                shownChar_[r][e] = line[2 * e];
                shownAttr_[r][e] = line[2 * e + 1];
                known_[r][e] = true;
                ++e;
            }
            if (e > c) {
                out.append(run, length);
                cursorCol_ = e < termCols ? e : -1;
                c = e - 1;
                continue;
            }
        }
        drawCell(out, line, r, c, termCols);
        // A run of one cell is its glyph and a repeat count; tmux repeats
        // only single-byte characters, so a frame line is written out.
        if (glyphTable()[line[2 * c]].length != 1) continue;
        int last = c;
        for (int i = c + 1; i < eraseAt && line[2 * i] == line[2 * c] && line[2 * i + 1] == line[2 * c + 1]; ++i)
            if (diff[i]) last = i;
        int n = last - c;
        if (n < 1 || csiCountLength(n) >= n) continue;
        csiCount(out, n, 'b');
        for (int i = c + 1; i <= last; ++i) {
            shownChar_[r][i] = line[2 * c];
            shownAttr_[r][i] = line[2 * c + 1];
            known_[r][i] = true;
        }
        c = last;
        cursorCol_ = c + 1 < termCols ? c + 1 : -1;
    }
    if (eraseAt < cols) {
        moveTo(out, r, eraseAt);
        setPen(out, tailAttr);
        out += "\x1b[K";
        for (int c = eraseAt; c < cols; ++c) {
            shownChar_[r][c] = ' ';
            shownAttr_[r][c] = tailAttr;
            known_[r][c] = true;
        }
    }
}

// A row whose changed cells are the old ones moved right or left by k (a
// character typed or deleted in a line): delete k cells where the run ends
// and insert k where it starts (or the other way), so that the rest of the
// row stays where it is, then write the k cells that are new.
bool Renderer::shiftRow(std::string& out, const uint8_t* line, const bool* diff, int r, int cols, int termCols) {
    int a = 0, b = cols - 1;
    while (a < cols && !diff[a]) ++a;
    while (b > a && !diff[b]) --b;
    if (b - a < 2) return false;
    auto same = [&](int pageCol, int shownCol) {
        return known_[r][shownCol] && visible(shownChar_[r][shownCol]) == visible(line[2 * pageCol]) &&
               shownAttr_[r][shownCol] == line[2 * pageCol + 1];
    };
    // The run as the page has it and as the terminal shows it (NUL as the
    // space it shows), made once a shift passes its first cells, so that the
    // rest is a comparison of two stretches.
    uint8_t pageCh[kMaxCols], pageAt[kMaxCols], shownCh[kMaxCols];
    bool split = false;
    auto shows = [&](int pageCol, int shownCol, size_t n) {
        for (int i = 0; i < 8 && size_t(i) < n; ++i)
            if (!same(pageCol + i, shownCol + i)) return false;
        if (!split) {
            for (int c = a; c <= b; ++c) {
                pageCh[c] = visible(line[2 * c]);
                pageAt[c] = line[2 * c + 1];
                shownCh[c] = visible(shownChar_[r][c]);
            }
            split = true;
        }
        return std::memchr(known_[r] + shownCol, 0, n) == nullptr &&
               std::memcmp(pageCh + pageCol, shownCh + shownCol, n) == 0 &&
               std::memcmp(pageAt + pageCol, shownAttr_[r] + shownCol, n) == 0;
    };
    for (int k = 1; k <= kMaxShift && k < b - a; ++k) {
        const size_t n = size_t(b - a + 1 - k);
        const bool right = shows(a + k, a, n), left = !right && shows(a, a + k, n);
        if (!right && !left) continue;
        // Both ends are shifted unless the run ends at the terminal's own edge.
        bool atEdge = b == termCols - 1;
        int first = right ? a : b - k + 1;  // the new cells
        if (right) {
            if (!atEdge) {
                moveTo(out, r, b - k + 1);
                csiCount(out, k, 'P');
            }
            moveTo(out, r, a);
            csiCount(out, k, '@');
            std::memmove(&shownChar_[r][a + k], &shownChar_[r][a], size_t(b - a + 1 - k));
            std::memmove(&shownAttr_[r][a + k], &shownAttr_[r][a], size_t(b - a + 1 - k));
            std::memmove(&known_[r][a + k], &known_[r][a], size_t(b - a + 1 - k));
        } else {
            moveTo(out, r, a);
            csiCount(out, k, 'P');
            if (!atEdge) {
                moveTo(out, r, b - k + 1);
                csiCount(out, k, '@');
            }
            std::memmove(&shownChar_[r][a], &shownChar_[r][a + k], size_t(b - a + 1 - k));
            std::memmove(&shownAttr_[r][a], &shownAttr_[r][a + k], size_t(b - a + 1 - k));
            std::memmove(&known_[r][a], &known_[r][a + k], size_t(b - a + 1 - k));
        }
        for (int c = first; c < first + k; ++c) known_[r][c] = false;  // blanks of unknown colour
        for (int c = first; c < first + k; ++c) drawCell(out, line, r, c, termCols);
        return true;
    }
    return false;
}

// Rows marked unchanged are known to show the page already.
void Renderer::drawRows(std::string& body, const Frame& f, const bool* unchanged, int rows, int cols, int termCols) {
    for (int r = 0; r < rows; ++r) {
        const uint8_t* line = f.cells + size_t(r) * size_t(f.stride);
        if (unchanged[r]) continue;
        bool diff[kMaxCols];
        if (!changedCells(line, r, cols, diff)) continue;
        // A shift first (it covers only the changed run; the rest of the row is
        // as it was); drawing by cells only when that could be shorter.
        RowState shownBefore;
        saveRow(r, shownBefore);
        std::string& shifted = shifted_;
        shifted.clear();
        const bool didShift = shiftRow(shifted, line, diff, r, cols, termCols);
        RowState afterShift;
        if (didShift) saveRow(r, afterShift);
        restoreRow(r, shownBefore);
        if (didShift && int(shifted.size()) < leastBytesByCells(line, diff, cols, int(shifted.size()) + 1)) {
            restoreRow(r, afterShift);
            body += shifted;
            continue;
        }
        std::string& byCells = byCells_;
        byCells.clear();
        drawRow(byCells, line, diff, r, cols, termCols);
        if (didShift && shifted.size() < byCells.size()) {
            restoreRow(r, afterShift);
            body += shifted;
            continue;
        }
        body += byCells;
    }
}

void Renderer::save(Snapshot& s) const {
    std::memcpy(s.ch, shownChar_, sizeof s.ch);
    std::memcpy(s.attr, shownAttr_, sizeof s.attr);
    std::memcpy(s.known, known_, sizeof s.known);
    s.cursorRow = cursorRow_;
    s.cursorCol = cursorCol_;
    s.pen = attr_;
}

void Renderer::restore(const Snapshot& s) {
    std::memcpy(shownChar_, s.ch, sizeof s.ch);
    std::memcpy(shownAttr_, s.attr, sizeof s.attr);
    std::memcpy(known_, s.known, sizeof s.known);
    cursorRow_ = s.cursorRow;
    cursorCol_ = s.cursorCol;
    attr_ = s.pen;
}

// Rows of the page that the terminal shows a few rows higher or lower (a
// window's text scrolled by a line or a few): the terminal moves them itself
// within a scroll region, and only what is new is drawn. Taken when that is
// shorter than drawing the rows; false when it is not (nothing is written).
bool Renderer::scrollRows(std::string& body, const Frame& f, const bool* same, int rows, int cols, int termRows,
                          int termCols) {
    if (!prevValid_) return false;
    int changed = 0;
    for (int r = 0; r < rows; ++r) changed += !same[r];
    if (changed < 3) return false;
    auto pageRow = [&f](int r) { return f.cells + size_t(r) * size_t(f.stride); };
    uint64_t pageKey[kMaxRows], shownKey[kMaxRows];
    for (int r = 0; r < rows; ++r) {
        pageKey[r] = rowKey(pageRow(r), cols);
        shownKey[r] = rowKey(prevPage_[r], cols);
    }
    auto shows = [&](int r, int shownRow) {
        return pageKey[r] == shownKey[shownRow] && std::memcmp(pageRow(r), prevPage_[shownRow], size_t(2 * cols)) == 0;
    };
    // A shift is taken for two rows or more that it moves: without two rows
    // that some shift would move (a new page), there is nothing to weigh.
    int moved = 0;
    for (int r = 0; r < rows && moved < 2; ++r)
        for (int k = -kMaxScroll; k <= kMaxScroll; ++k)
            if (k != 0 && r + k >= 0 && r + k < rows) moved += pageKey[r] == shownKey[r + k];
    if (moved < 2) return false;
    // The shift and the rows it suits best: page row r shows what row r + k
    // shows now, for the most rows net of those it does not (an elevator
    // that moved breaks no run).
    int bestK = 0, bestStart = 0, bestRun = 0, bestScore = 1;
    for (int k = -kMaxScroll; k <= kMaxScroll; ++k) {
        if (k == 0) continue;
        int score = 0, start = k < 0 ? -k : 0;
        for (int r = start; r < rows && r + k < rows; ++r) {
            if (score <= 0) {
                score = 0;
                start = r;
            }
            score += shows(r, r + k) ? 1 : -1;
            if (score > bestScore) {
                bestScore = score;
                bestK = k;
                bestStart = start;
                bestRun = r - start + 1;
            }
        }
    }
    // Worth trying only when much of what changed would move (not a new page
    // that happens to have blank lines where the old one had them).
    if (bestScore < 2 || 3 * bestScore < changed) return false;
    const int k = bestK, n = k > 0 ? k : -k;
    const int top = k > 0 ? bestStart : bestStart + k, bottom = k > 0 ? bestStart + bestRun - 1 + k : bestStart + bestRun - 1;
    Snapshot before;
    save(before);
    std::string plain;
    drawRows(plain, f, same, rows, cols, termCols);
    Snapshot drawn;
    save(drawn);
    restore(before);
    // A scroll region and a scroll up (SU) or down (SD), then the region reset,
    // which leaves the cursor at the top left.
    std::string scroll = "\x1b[";
    if (top > 0) appendNumber(scroll, top + 1);
    if (bottom < termRows - 1) {
        scroll += ';';
        appendNumber(scroll, bottom + 1);
    }
    scroll += 'r';
    csiCount(scroll, n, k > 0 ? 'S' : 'T');
    scroll += "\x1b[r";
    bool unchanged[kMaxRows];
    for (int r = 0; r < rows; ++r) unchanged[r] = same[r];
    for (int r = k > 0 ? top : bottom; k > 0 ? r <= bottom : r >= top; r += k > 0 ? 1 : -1) {
        int src = r + k;
        if (src >= top && src <= bottom) {
            std::memcpy(shownChar_[r], shownChar_[src], sizeof shownChar_[r]);
            std::memcpy(shownAttr_[r], shownAttr_[src], sizeof shownAttr_[r]);
            std::memcpy(known_[r], known_[src], sizeof known_[r]);
            unchanged[r] = shows(r, src);
        } else {
            // New rows: blank in a colour the terminals do not agree on.
            std::memset(known_[r], 0, sizeof known_[r]);
            unchanged[r] = false;
        }
    }
    cursorRow_ = cursorCol_ = 0;
    drawRows(scroll, f, unchanged, rows, cols, termCols);
    if (scroll.size() < plain.size()) {
        body += scroll;
        return true;
    }
    restore(drawn);
    body += plain;
    return true;
}

std::string Renderer::render(const Frame& f, int termRows, int termCols) {
    std::string out;
    int rows = f.rows < kMaxRows ? f.rows : kMaxRows;
    int cols = f.columns < kMaxCols ? f.columns : kMaxCols;
    if (termRows < rows || termCols < 80) {
        if (!notice_) {
            out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
            out += "Make the terminal at least 80 x ";
            appendNumber(out, rows);
            notice_ = true;
            full_ = true;
            prevValid_ = false;
            shown_ = 0;
            attr_ = -1;
            cursorRow_ = cursorCol_ = -1;
        }
        return out;
    }
    if (notice_ || rows != shownRows_ || f.blink != blink_ || f.mono != mono_) full_ = true;
    notice_ = false;
    std::string& body = body_;
    body.clear();
    // Where the cursor and the pen were: a small update that ends there can
    // save and restore them (DECSC, DECRC) for less than a move back.
    const int startRow = cursorRow_, startCol = cursorCol_, startPen = attr_;
    const bool fromStart = !full_;
    if (full_) {
        shownRows_ = rows;
        blink_ = f.blink;
        mono_ = f.mono;
        full_ = false;
        prevValid_ = false;
        // Clear in the colour of the commonest blank, so those cells need nothing more.
        int count[256] = {};
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const uint8_t* cell = f.cells + size_t(r) * size_t(f.stride) + 2 * c;
                if (blank(cell[0])) ++count[cell[1]];
            }
        int clear = 0;
        for (int a = 1; a < 256; ++a)
            if (count[a] > count[clear]) clear = a;
        bool coloured = count[clear] >= kClearAtLeast && !penFor(uint8_t(clear), blink_, mono_).underline;
        attr_ = -1;
        if (coloured) setPen(body, uint8_t(clear));
        else body += "\x1b[0m";
        body += "\x1b[H\x1b[2J";
        cursorRow_ = cursorCol_ = 0;
        for (int r = 0; r < kMaxRows; ++r)
            for (int c = 0; c < kMaxCols; ++c) {
                shownChar_[r][c] = ' ';
                shownAttr_[r][c] = uint8_t(clear);
                known_[r][c] = coloured;
            }
        style_ = shown_ = -1;  // the terminal may have lost them too
    }
    // Rows equal byte for byte to what the terminal shows have not changed.
    bool same[kMaxRows];
    for (int r = 0; r < rows; ++r)
        same[r] = prevValid_ && std::memcmp(f.cells + size_t(r) * size_t(f.stride), prevPage_[r], size_t(2 * cols)) == 0;
    if (!scrollRows(body, f, same, rows, cols, termRows, termCols)) drawRows(body, f, same, rows, cols, termCols);
    // The terminal now shows the page: kept to compare the next one with.
    for (int r = 0; r < rows; ++r)
        if (!same[r]) std::memcpy(prevPage_[r], f.cells + size_t(r) * size_t(f.stride), size_t(2 * cols));
    prevValid_ = true;
    out.reserve(body.size() + 32);
    if (!body.empty() && shown_ != 0 && body.size() > kHideAbove) {
        out += "\x1b[?25l";  // no cursor flying over a large update
        shown_ = 0;
    }
    out += body;
    bool onPage = f.cursorRow >= 0 && f.cursorRow < rows && f.cursorCol >= 0 && f.cursorCol < cols;
    int style = f.cursorVisible && onPage ? cursorStyle(f.cursorStart, f.cursorEnd, f.charHeight) : 0;
    if (style == 0) {
        if (shown_ != 0) out += "\x1b[?25l";
        shown_ = 0;
    } else {
        std::string& back = back_;
        back.clear();
        moveTo(back, f.cursorRow, f.cursorCol);
        if (fromStart && !body.empty() && back.size() > 4 && startRow == f.cursorRow && startCol == f.cursorCol &&
            startRow >= 0 && startCol >= 0 && out.size() == body.size()) {
            out.insert(0, "\x1b" "7");
            out += "\x1b" "8";
            attr_ = startPen;
        } else {
            out += back;
        }
        if (style_ != style) {
            out += "\x1b[";
            appendNumber(out, style);
            out += " q";
            style_ = style;
        }
        if (shown_ != 1) out += "\x1b[?25h";
        shown_ = 1;
    }
    return out;
}

}  // namespace pc
