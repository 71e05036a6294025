#include "editor/text/linemarks.h"

#include <cstring>

#include "editor/services/dosio.h"
#include "editor/text/filetable.h"
#include "editor/text/pieces.h"
#include "editor/text/scan.h"
#include "editor/text/spill.h"

namespace mvqn {

namespace {

constexpr int kMaxMarks = 4096;
constexpr int kMaxRuns = 8;
constexpr int32_t kFirstEvery = 1024;        // lines between checkpoints, at first
constexpr int32_t kFirstBytes = 64 * 1024;   // bytes after which a line start is one too
constexpr int32_t kStep = 1024;              // scanned finely around a checkpoint

struct Run {
    int32_t first, end;  // no line feed in first .. end-1
};

// Invariants, while `length`, `head` and `serial` match the entry: mark 0 is (0, 0);
// marks rise strictly in both fields; mark i is a line start with lf[i] line
// feeds before it; frontPos >= the last mark and [0, frontPos) holds frontLf
// line feeds. Marks lie at most `every` line feeds apart and a line start
// more than `bytes` past a mark has a mark at or before it.
struct Marks {
    int32_t pos[kMaxMarks];
    int32_t lf[kMaxMarks];
    int32_t count;
    int32_t every, bytes;
    int32_t frontPos, frontLf;
    int32_t length;
    const Piece* head;
    uint32_t serial;  // of the open the marks belong to
    Run runs[kMaxRuns];
    int32_t runCount;
};

Marks marks[kFileCount];
int32_t firstEvery = kFirstEvery, firstBytes = kFirstBytes;

bool tracked(int16_t fileId) {
    return fileId >= 0 && fileId < kFileCount && fileTable[fileId].handle != -1;
}

void clear(Marks& m) {
    m.count = 1;
    m.pos[0] = m.lf[0] = 0;
    m.every = firstEvery;
    m.bytes = firstBytes;
    m.frontPos = m.frontLf = 0;
    m.runCount = 0;
}

// The marks of fileId, dropped first when the text changed unannounced.
Marks& marksOf(int16_t fileId) {
    Marks& m = marks[fileId];
    const FileDesc& f = fileTable[fileId];
    if (m.length != f.length || m.head != f.firstPiece || m.serial != openSerial(fileId)) {
        clear(m);
        m.length = f.length;
        m.head = f.firstPiece;
        m.serial = openSerial(fileId);
    }
    return m;
}

}  // namespace

bool textRunAt(int16_t fileId, int32_t pos, const uint8_t*& p, int32_t& n) {
    FileDesc& f = fileTable[fileId];
    if (pos < 0 || pos >= f.length) return false;
    if (f.handle != spillHandle) {
        int32_t begin = 0;
        Piece* piece = findPiece(pos, f, begin);
        if (piece && piece->source == PieceSource::file && begin <= pos && pos < begin + piece->length) {
            cachePieceAt(f, piece, begin);
            const int32_t src = piece->srcPos + (pos - begin);
            const int32_t want = begin + piece->length - pos;
            if (dosSeek(f.handle, src, 0) == src) {
                const int32_t got = dosReadInPlace(f.handle, uint32_t(want), p);
                if (got > 0) {
                    n = got;
                    return true;
                }
            }
        }
    }
    uint8_t *first, *last;
    if (getSpan(fileId, pos, first, last, 0) != 0) return false;
    p = first;
    n = int32_t(last - first) + 1;
    return true;
}

namespace {

// A full table: every other checkpoint goes and the spacing doubles.
void thinWhenFull(Marks& m) {
    if (m.count < kMaxMarks) return;
    int32_t kept = 0;
    for (int32_t i = 0; i < m.count; i += 2, ++kept) {
        m.pos[kept] = m.pos[i];
        m.lf[kept] = m.lf[i];
    }
    m.count = kept;
    m.every *= 2;
    m.bytes = m.bytes > INT32_MAX / 2 ? INT32_MAX : m.bytes * 2;
}

void addMark(Marks& m, int32_t pos, int32_t lf) {
    thinWhenFull(m);
    m.pos[m.count] = pos;
    m.lf[m.count] = lf;
    ++m.count;
}

// Counts on from the front until it reaches limitPos, or stands just after
// line feed number limitLf, or the text ends; lays down marks on the way.
void extend(int16_t fileId, Marks& m, int32_t limitPos, int32_t limitLf) {
    int32_t pos = m.frontPos, lf = m.frontLf;
    while (pos < limitPos && lf < limitLf) {
        const uint8_t* p;
        int32_t n;
        if (!textRunAt(fileId, pos, p, n)) break;
        if (n > limitPos - pos) n = limitPos - pos;
        while (n > 0 && lf < limitLf) {
            const int32_t s = n < kStep ? n : kStep;
            const int32_t c = countLineFeeds(p, s);
            const int32_t markPos = m.pos[m.count - 1], markLf = m.lf[m.count - 1];
            const int32_t dueLf = markLf + m.every < limitLf ? markLf + m.every : limitLf;
            const bool due = lf + c >= dueLf || (c > 0 && pos + s - markPos > m.bytes);
            if (!due) {
                pos += s;
                lf += c;
                p += s;
                n -= s;
                continue;
            }
            // A checkpoint or the limit lies in these s bytes: line feed by line feed.
            const uint8_t* q = p;
            const uint8_t* end = p + s;
            while (q < end) {
                const auto* hit = static_cast<const uint8_t*>(std::memchr(q, '\n', size_t(end - q)));
                if (!hit) break;
                q = hit + 1;
                ++lf;
                const int32_t at = pos + int32_t(q - p);
                const int32_t lastPos = m.pos[m.count - 1], lastLf = m.lf[m.count - 1];
                if (lf - lastLf >= m.every || at - lastPos > m.bytes) addMark(m, at, lf);
                if (lf >= limitLf) break;
            }
            if (lf >= limitLf) {
                pos += int32_t(q - p);
                break;
            }
            pos += s;
            p += s;
            n -= s;
        }
    }
    m.frontPos = pos;
    m.frontLf = lf;
}

// The last of count ascending values at or below v (the first when none is).
int32_t lastAtOrBelow(const int32_t* values, int32_t count, int32_t v) {
    int32_t lo = 0, hi = count - 1;
    while (lo < hi) {
        const int32_t mid = (lo + hi + 1) / 2;
        if (values[mid] <= v) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

// The last mark at or before pos (by position), or at or below lf (by count).
int32_t markByPos(const Marks& m, int32_t pos) { return lastAtOrBelow(m.pos, m.count, pos); }
int32_t markByLf(const Marks& m, int32_t lf) { return lastAtOrBelow(m.lf, m.count, lf); }

// From pos, the position just after k more line feeds (k lowered to those
// found when the text ends first).
int32_t skipLineFeeds(int16_t fileId, int32_t pos, int32_t& k) {
    int32_t found = 0;
    while (found < k) {
        const uint8_t* p;
        int32_t n;
        if (!textRunAt(fileId, pos, p, n)) break;
        while (n > 0 && found < k) {
            const int32_t s = n < kStep ? n : kStep;
            const int32_t c = countLineFeeds(p, s);
            if (found + c < k) {
                found += c;
                pos += s;
                p += s;
                n -= s;
                continue;
            }
            const uint8_t* q = p;
            while (found < k) {
                q = static_cast<const uint8_t*>(std::memchr(q, '\n', size_t(p + s - q))) + 1;
                ++found;
            }
            pos += int32_t(q - p);
            n = 0;
        }
    }
    k = found;
    return pos;
}

void dropRunsFrom(Marks& m, int32_t pos) {
    int32_t kept = 0;
    for (int32_t i = 0; i < m.runCount; ++i) {
        Run r = m.runs[i];
        if (r.end > pos) r.end = pos;
        if (r.end - r.first >= kLongRun) m.runs[kept++] = r;
    }
    m.runCount = kept;
}

}  // namespace

void initLineMarks() {
    firstEvery = kFirstEvery;
    firstBytes = kFirstBytes;
    for (auto& m : marks) {
        clear(m);
        m.length = -1;
        m.head = nullptr;
    }
}

namespace {

// Line feeds in from .. to-1, read byte by byte.
int32_t countBetween(int16_t fileId, int32_t from, int32_t to) {
    int32_t count = 0;
    while (from < to) {
        const uint8_t* p;
        int32_t n;
        if (!textRunAt(fileId, from, p, n)) break;
        if (n > to - from) n = to - from;
        count += countLineFeeds(p, n);
        from += n;
    }
    return count;
}

// Line feeds before pos, which lies in the counted part: from the nearest
// checkpoint on either side or the front, whichever is closest.
int32_t countedBefore(int16_t fileId, const Marks& m, int32_t pos) {
    if (pos >= m.frontPos) return m.frontLf;
    const int32_t k = markByPos(m, pos);
    const int32_t nextPos = k + 1 < m.count ? m.pos[k + 1] : m.frontPos;
    const int32_t nextLf = k + 1 < m.count ? m.lf[k + 1] : m.frontLf;
    if (nextPos - pos < pos - m.pos[k]) return nextLf - countBetween(fileId, pos, nextPos);
    return m.lf[k] + countBetween(fileId, m.pos[k], pos);
}

// A checkpoint laid down between others (the table thinned first when full).
void insertMark(Marks& m, int32_t pos, int32_t lf) {
    thinWhenFull(m);
    const int32_t k = markByPos(m, pos);
    if (m.pos[k] == pos) return;
    std::memmove(m.pos + k + 2, m.pos + k + 1, sizeof(int32_t) * size_t(m.count - k - 1));
    std::memmove(m.lf + k + 2, m.lf + k + 1, sizeof(int32_t) * size_t(m.count - k - 1));
    m.pos[k + 1] = pos;
    m.lf[k + 1] = lf;
    ++m.count;
}

// After a long insertion with a known count, the first line start at or
// after its end becomes a checkpoint, so that lines near that end (where the
// caret goes) cost no count through the whole of it.
void markAfterInsertion(int16_t fileId, Marks& m, int32_t pos, int32_t end, int32_t lineFeedsInserted) {
    if (end >= m.frontPos || !tracked(fileId)) return;
    // The line feed that ends the insertion's last line: its last character
    // or one at most `bytes` after it, inside the counted part.
    int32_t at = -1;
    for (int32_t from = end - 1; from < m.frontPos && from - end < m.bytes && at < 0;) {
        const uint8_t* p;
        int32_t n;
        if (!textRunAt(fileId, from, p, n)) break;
        if (const void* hit = std::memchr(p, '\n', size_t(n))) at = from + int32_t(static_cast<const uint8_t*>(hit) - p) + 1;
        from += n;
    }
    if (at < 0 || at > m.frontPos) return;
    insertMark(m, at, countedBefore(fileId, m, pos) + lineFeedsInserted + (at > end ? 1 : 0));
}

// Ranges shorter than this are counted directly even in the counted part.
constexpr int32_t kDirectCount = 4 * kStep;

bool clampRange(int16_t fileId, int32_t& from, int32_t& to) {
    if (fileId < 0 || fileId > kScratchFile || fileTable[fileId].handle == -1) return false;
    if (from < 0) from = 0;
    const int32_t length = fileTable[fileId].length;
    if (to > length) to = length;
    return from < to;
}

// Asked in the middle of an edit, the marks may not match the text yet.
bool inSync(int16_t fileId) {
    const Marks& m = marks[fileId];
    const FileDesc& f = fileTable[fileId];
    return m.length == f.length && m.head == f.firstPiece && m.serial == openSerial(fileId);
}

// The count of from .. to-1 from the checkpoints, -1 when the range reaches
// beyond the counted part or is short enough to count.
int32_t fromMarks(int16_t fileId, int32_t from, int32_t to) {
    if (to - from < kDirectCount || !tracked(fileId) || !inSync(fileId)) return -1;
    const Marks& m = marks[fileId];
    if (to > m.frontPos) return -1;
    return countedBefore(fileId, m, to) - countedBefore(fileId, m, from);
}

}  // namespace

int32_t lineFeedsBetween(int16_t fileId, int32_t from, int32_t to) {
    if (!clampRange(fileId, from, to)) return 0;
    const int32_t known = fromMarks(fileId, from, to);
    return known >= 0 ? known : countBetween(fileId, from, to);
}

int32_t knownLineFeeds(int16_t fileId, int32_t from, int32_t to, int32_t longest) {
    if (!clampRange(fileId, from, to)) return 0;
    // A range that begins in the counted part and ends a little beyond it
    // (the rows below a window's top): the count goes on to its end first.
    if (to - from >= kDirectCount && tracked(fileId) && inSync(fileId)) {
        Marks& m = marks[fileId];
        if (from <= m.frontPos && to > m.frontPos && to - m.frontPos <= longest) extend(fileId, m, to, INT32_MAX);
    }
    const int32_t known = fromMarks(fileId, from, to);
    if (known >= 0) return known;
    return to - from <= longest ? countBetween(fileId, from, to) : -1;
}

int32_t lineFeedsBefore(int16_t fileId, int32_t pos) {
    if (!tracked(fileId) || pos <= 0) return 0;
    Marks& m = marksOf(fileId);
    if (pos > m.length) pos = m.length;
    if (pos > m.frontPos) extend(fileId, m, pos, INT32_MAX);
    return countedBefore(fileId, m, pos);
}

int32_t afterLineFeed(int16_t fileId, int32_t& k) {
    if (!tracked(fileId) || k <= 0) {
        k = 0;
        return 0;
    }
    Marks& m = marksOf(fileId);
    if (k > m.frontLf) extend(fileId, m, m.length, k);
    if (k > m.frontLf) k = m.frontLf;  // the text holds no more
    if (k == 0) return 0;
    const int32_t i = markByLf(m, k);
    int32_t want = k - m.lf[i];
    const int32_t pos = skipLineFeeds(fileId, m.pos[i], want);
    k = m.lf[i] + want;
    return pos;
}

void setLineMarkSpacing(int32_t every, int32_t bytes) {
    firstEvery = every > 0 ? every : 1;
    firstBytes = bytes > 0 ? bytes : 1;
}

int32_t lineMarksCounted(int16_t fileId) { return tracked(fileId) ? marksOf(fileId).frontPos : 0; }
int32_t lineMarkCount(int16_t fileId) { return tracked(fileId) ? marksOf(fileId).count : 0; }

void lineMarksEdited(int16_t fileId, int32_t pos, int32_t removed, int32_t removedLineFeeds,
                     int32_t inserted, int32_t insertedLineFeeds) {
    if (fileId < 0 || fileId >= kFileCount) return;
    Marks& m = marks[fileId];
    const FileDesc& f = fileTable[fileId];
    // Only marks that were right for the text before the edit can be kept.
    const bool valid = m.length == f.length - inserted + removed && m.serial == openSerial(fileId);
    if (!valid) {
        clear(m);
    } else {
        const int32_t after = pos + removed;
        const int32_t shift = inserted - removed;
        const int32_t lfShift = insertedLineFeeds - removedLineFeeds;
        int32_t kept = 0;
        for (int32_t i = 0; i < m.count; ++i) {
            if (m.pos[i] <= pos) {
                m.pos[kept] = m.pos[i];
                m.lf[kept++] = m.lf[i];
            } else if (m.pos[i] > after) {
                m.pos[kept] = m.pos[i] + shift;
                m.lf[kept++] = m.lf[i] + lfShift;
            }
        }
        m.count = kept;
        if (m.frontPos > after) {
            m.frontPos += shift;
            m.frontLf += lfShift;
        } else if (m.frontPos > pos) {
            m.frontPos = m.pos[m.count - 1];
            m.frontLf = m.lf[m.count - 1];
        } else if (m.frontPos == pos && removed == 0) {
            // Text added where the counted part ends (at the end of a text
            // counted whole): its count is known, so the counted part grows.
            m.frontPos += inserted;
            m.frontLf += insertedLineFeeds;
        }
        Run stay[kMaxRuns];
        int32_t runs = 0;
        auto keep = [&](Run r) {
            if (r.end - r.first >= kLongRun && runs < kMaxRuns) stay[runs++] = r;
        };
        for (int32_t i = 0; i < m.runCount; ++i) {
            const Run r = m.runs[i];
            if (r.end <= pos) {
                keep(r);
            } else if (r.first >= after) {
                keep(Run{r.first + shift, r.end + shift});
            } else {  // the parts on either side of the edit stay free of line feeds
                keep(Run{r.first, pos});
                keep(Run{after + shift, r.end + shift});
            }
        }
        std::memcpy(m.runs, stay, sizeof(Run) * size_t(runs));
        m.runCount = runs;
    }
    m.length = f.length;
    m.head = f.firstPiece;
    m.serial = openSerial(fileId);
    if (valid && inserted > m.bytes) markAfterInsertion(fileId, m, pos, pos + inserted, insertedLineFeeds);
}

void dropLineMarksFrom(int16_t fileId, int32_t pos) {
    if (fileId < 0 || fileId >= kFileCount) return;
    Marks& m = marks[fileId];
    int32_t k = m.count;
    while (k > 1 && m.pos[k - 1] > pos) --k;
    m.count = k;
    if (m.frontPos > pos) {
        m.frontPos = m.pos[k - 1];
        m.frontLf = m.lf[k - 1];
    }
    dropRunsFrom(m, pos);
    m.length = fileTable[fileId].length;
    m.head = fileTable[fileId].firstPiece;
}

void dropLineMarks(int16_t fileId) {
    if (fileId < 0 || fileId >= kFileCount) return;
    clear(marks[fileId]);
    marks[fileId].length = -1;
    marks[fileId].head = nullptr;
}


void noteNoLineFeed(int16_t fileId, int32_t a, int32_t b) {
    if (b - a < kLongRun || !tracked(fileId)) return;
    Marks& m = marksOf(fileId);
    // Joined with the runs it meets; a full table forgets its oldest run.
    for (int32_t i = 0; i < m.runCount;) {
        const Run r = m.runs[i];
        if (r.end >= a && r.first <= b) {
            if (r.first < a) a = r.first;
            if (r.end > b) b = r.end;
            m.runs[i] = m.runs[--m.runCount];
        } else {
            ++i;
        }
    }
    if (m.runCount == kMaxRuns) {
        std::memmove(m.runs, m.runs + 1, sizeof(Run) * (kMaxRuns - 1));
        --m.runCount;
    }
    m.runs[m.runCount++] = Run{a, b};
}

bool runWithoutLineFeed(int16_t fileId, int32_t pos, int32_t& first, int32_t& end) {
    if (!tracked(fileId)) return false;
    const Marks& m = marksOf(fileId);
    for (int32_t i = 0; i < m.runCount; ++i) {
        if (m.runs[i].first <= pos && pos < m.runs[i].end) {
            first = m.runs[i].first;
            end = m.runs[i].end;
            return true;
        }
    }
    return false;
}

}  // namespace mvqn
