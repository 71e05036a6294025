#include "editor/text/search.h"

#include "editor/text/filetable.h"
#include "editor/text/lines.h"
#include "editor/text/linemarks.h"
#include "editor/text/scan.h"

namespace mvqn {

namespace {

uint8_t small(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// Gives the second byte for the scanner. A byte that is no ASCII letter comes back unchanged, and
// the scan then looks for one value only.
uint8_t otherCase(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return uint8_t(c + 32);
    if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
    return c;
}

// key[0..n) against the text from pos on. The bytes of the span the hit was
// found in are compared in place (known lies at pos, through its end);
// further spans come from the cache. A candidate that runs past the end of
// the text does not match.
bool matchesAt(int16_t fileId, int32_t pos, const uint8_t* key, int n, int fold,
               const uint8_t* known, int32_t knownLength) {
    // i counts the key bytes matched over all spans. With n 0, a key of one character, the first
    // pass takes nothing and returns true without reading the text.
    int i = 0;
    for (;;) {
        const int32_t take = knownLength < n - i ? knownLength : n - i;
        for (int32_t j = 0; j < take; ++j, ++i) {
            const uint8_t t = fold ? small(known[j]) : known[j];
            if (t != key[i]) return false;
        }
        if (i == n) return true;
        pos += take;
        uint8_t *first, *last;
        if (getSpan(fileId, pos, first, last, 0) != 0) return false;
        known = first;
        knownLength = int32_t(last - first) + 1;
    }
}

}  // namespace

int expandEscapes(const char* text, uint8_t* out, int capacity, int& used) {
    int n = 0;
    used = 0;
    while (text[used]) {
        uint8_t spelled[2];
        int size = 1, taken = 1;
        spelled[0] = uint8_t(text[used]);
        if (text[used] == '\\' && text[used + 1]) {
            taken = 2;
            switch (text[used + 1]) {
            case 'r': spelled[0] = '\r'; break;
            case 'N': spelled[0] = '\n'; break;
            case 'n': spelled[0] = '\r', spelled[1] = '\n', size = 2; break;
            default: spelled[0] = uint8_t(text[used + 1]); break;
            }
        }
        // Checked before writing, so a pair is never split: typed a\n with capacity 2 gives just
        // the a, returns 1 and leaves used at 1.
        if (n + size > capacity) break;
        for (int i = 0; i < size; ++i) out[n++] = spelled[i];
        used += taken;
    }
    return n;
}

int foldKey(uint8_t* key, int length, int caseMode) {
    if (caseMode == 0) return 0;
    if (caseMode == 2)
        for (int i = 0; i < length; ++i)
            if (key[i] >= 'A' && key[i] <= 'Z') return 0;  // a capital: searched exactly
    for (int i = 0; i < length; ++i) key[i] = small(key[i]);
    return 1;
}

int32_t searchForward(int16_t fileId, int32_t from, int32_t to, const uint8_t* key, int keyLength,
                      int fold, int32_t& lines) {
    lines = 0;
    const int32_t length = fileLength(fileId);
    if (keyLength <= 0 || !isFileOpen(fileId)) return -1;
    if (from < 0) from = 0;
    if (to > length - 1) to = length - 1;
    // The last start a whole key fits after; the sweep still counts the
    // line feeds beyond it up to `to`.
    const int32_t lastStart = length - keyLength;
    SweptKey swept = sweptKey(key, keyLength, fold);
    const KeyPair& pair = swept.pair;
    while (from <= to) {
        // A run of the text in memory: the file's bytes in place where they
        // lie in the file, else a span.
        const uint8_t* p;
        int32_t n;
        if (!textRunAt(fileId, from, p, n)) break;
        const int32_t sweepEnd = n - 1 < to - from ? n - 1 : to - from;  // the run's part swept
        const int32_t startEnd = sweepEnd < lastStart - from ? sweepEnd : lastStart - from;
        // Starts whose pair lies inside the run are swept in bulk, the few
        // after them (whose keys all run on past the run) one by one.
        const int32_t bulkEnd = startEnd < n - 1 - swept.reach ? startEnd : n - 1 - swept.reach;
        int32_t s = 0;
        bool runLeft = false;
        while (s <= startEnd) {
            int32_t c = -1;
            if (s <= bulkEnd) {
                int32_t passed = 0;
                c = findKeyCounting(p, n, s, bulkEnd, swept, passed);
                lines += passed;
                if (c < 0) s = bulkEnd + 1;
            }
            for (; c < 0 && s <= startEnd; ++s) {
                lines += p[s] == '\n';
                if ((s + pair.at1 >= n || (p[s + pair.at1] | pair.fold1) == pair.byte1) &&
                    (s + pair.at2 >= n || (p[s + pair.at2] | pair.fold2) == pair.byte2))
                    c = s;
            }
            if (c < 0) break;
            // lines now counts the line feeds through c. A key that lies in
            // the run has matched.
            if (c + keyLength <= n) return from + c;
            if (keyBytesMatch(swept, p + c, n - c)) {
                // The rest lies beyond the run, which the reads for it may
                // take away: the sweep goes on from a new run.
                if (matchesAt(fileId, from + n, key + (n - c), keyLength - (n - c), fold, nullptr, 0))
                    return from + c;
                from += c + 1;
                runLeft = true;
                break;
            }
            s = c + 1;
        }
        if (runLeft) continue;
        const int32_t counted = startEnd < 0 ? 0 : startEnd + 1;  // line feeds counted before here
        lines += countLineFeeds(p + counted, sweepEnd + 1 - counted);
        from += sweepEnd + 1;
    }
    return -1;
}

int32_t searchBackward(int16_t fileId, int32_t from, int32_t start, const uint8_t* key,
                       int keyLength, int fold, int32_t& lines) {
    lines = 0;
    const int32_t length = fileLength(fileId);
    if (keyLength <= 0 || !isFileOpen(fileId)) return -1;
    if (from < 0) from = 0;
    if (start > length - keyLength) {
        // Candidates that would run past the end cannot match; their line
        // feeds still count, as the sweep passes them.
        lines += countLineFeedsBetween(fileId, length - keyLength + 1, start + 1);
        start = length - keyLength;
    }
    const uint8_t c0 = key[0];
    const uint8_t c1 = fold ? otherCase(c0) : c0;
    int32_t pos = start;
    while (pos >= from) {
        uint8_t *first, *last;
        if (getSpan(fileId, pos, first, last, 1) != 0) break;
        int32_t run = int32_t(last - first) + 1;
        if (run > pos - from + 1) {
            first = last - (pos - from);
            run = pos - from + 1;
        }
        int32_t passed = 0;
        const int32_t at = scanTwoBackCounting(first, run, c0, c1, passed);
        lines += passed;
        if (at < 0) {
            pos -= run;
            continue;
        }
        // first stands for text position pos - (run - 1): with pos 100, run 32 and at 5 that is
        // 69, and m is 74.
        const int32_t m = pos - (run - 1) + at;
        const uint8_t* next = first + at + 1;
        if (matchesAt(fileId, m + 1, key + 1, keyLength - 1, fold, next, int32_t(last - next) + 1))
            return m;
        pos = m - 1;
    }
    return -1;
}

}  // namespace mvqn
