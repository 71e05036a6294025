/*
 * Moves between lines, reads lines and counts line feeds by scanning a text's stored bytes, with
 * nothing remembered between calls. Each scan asks getSpan for the contiguous bytes at a position,
 * searches or counts in them, and steps to the neighbouring span, so a line may cross several
 * spans. The two movers share one check of file id and position that can settle the result before
 * any scan. Positions handed back can serve as the start of the next call.
 */
#include "editor/text/lines.h"

#include <cstdio>
#include <cstring>

#include "editor/text/filetable.h"
#include "editor/text/scan.h"
#include "editor/text/texterror.h"

namespace mvqn {

namespace {

// The characters from pos to the end of its span (forward), or from the
// span's start to pos (backward); false at the end of the text.
bool spanAt(int16_t fileId, int32_t pos, uint8_t*& first, uint8_t*& last, int backward) {
    return getSpan(fileId, pos, first, last, backward) == 0;
}

// 1 when the prologue has decided the result, which is then in result.
bool prologue(const char* who, int16_t fileId, int32_t pos, int16_t* n, int32_t& result) {
    // For id -1 the position comes back unchanged and n keeps the caller's value, while a closed
    // or out-of-range id gives 0 for both.
    if (fileId == -1) {
        result = pos;
        return true;
    }
    if (fileId < 0 || fileId > kScratchFile || fileTable[fileId].handle == -1) {
        if (n) *n = 0;
        result = 0;
        return true;
    }
    if (pos < 0) {
        char text[100];
        std::snprintf(text, sizeof text, "%s: invalid character pointer = %ld  fileId=%d  *n=%d", who,
                      long(pos), fileId, n ? *n : 0);
        reportTextError({TextFault::badCall, nullptr, pos, text});
        if (n) *n = 0;
        result = 0;
        return true;
    }
    return false;
}

}  // namespace

int32_t nextLine(int16_t fileId, int32_t pos, int16_t& n) {
    int32_t result;
    if (prologue("nextLine", fileId, pos, &n, result)) return result;
    const int32_t length = fileTable[fileId].length;
    if (pos >= length) {
        n = 0;
        return length;
    }
    if (n <= 0) {
        n = 0;
        return pos;
    }
    int16_t count = 0;
    while (count < n) {
        bool passed = false;
        for (;;) {
            uint8_t *first, *last;
            if (!spanAt(fileId, pos, first, last, 0)) {
                // A last line without a line feed counts once some of it was passed. With "ab\ncd"
                // and n = 3 from 0, the scan reaches 3, then 5, and returns 5 with n = 2. Text
                // ending in a line feed adds no extra line.
                if (passed) ++count;
                n = count;
                return pos;
            }
            // last points at the final byte itself, not past it, hence the + 1.
            size_t run = size_t(last - first) + 1;
            auto* lf = static_cast<uint8_t*>(std::memchr(first, '\n', run));
            if (lf) {
                pos += int32_t(lf - first) + 1;
                break;
            }
            pos += int32_t(run);
            passed = true;
        }
        ++count;
    }
    n = count;
    return pos;
}

int32_t prevLine(int16_t fileId, int32_t pos, int16_t& n) {
    int32_t result;
    if (prologue("prevLine", fileId, pos, &n, result)) return result;
    int32_t scan;
    // Whether a character of the line being scanned has been passed: a line
    // whose line feed was stepped over has one, even when it holds nothing
    // else (an empty first line still counts).
    bool passed;
    if (n >= 0) {
        // From a line start, pos - 1 is the line feed ending the previous line, so the search
        // begins before it. In "ab\ncd\n" from 6 with n = 1, scan starts at 4, finds the feed at
        // 2, drops to 1, and 3 is returned.
        scan = pos - 2;
        passed = pos >= 1;
    } else {
        n = 1;
        // A line feed belongs to the line it ends, so when pos is on one the search must start
        // before it, or it would stop there.
        passed = getChar(fileId, pos) == '\n';
        scan = passed ? pos - 1 : pos;
    }
    const int32_t length = fileTable[fileId].length;
    int16_t count = 0;
    while (count < n) {
        for (;;) {
            if (scan < 0) {
                if (passed) ++count;
                n = count;
                return 0;
            }
            if (scan >= length) {  // no characters there: ordinary ones to the scan
                scan = length - 1;
                passed = true;
                continue;
            }
            uint8_t *first, *last;
            spanAt(fileId, scan, first, last, 1);
            size_t run = size_t(last - first) + 1;
            auto* lf = static_cast<uint8_t*>(memrchr(first, '\n', run));
            if (lf) {
                scan -= int32_t(last - lf) + 1;
                break;
            }
            scan -= int32_t(run);
            passed = true;
        }
        ++count;
        passed = true;  // the next line's line feed has just been passed
    }
    n = count;
    // scan stands one before the line feed found, so + 2 gives the character after it. With n = 0
    // this undoes the - 2 above and returns pos.
    return scan + 2;
}

int32_t readLine(int16_t fileId, int32_t pos, uint8_t* buffer, int fold) {
    if (fileId == -1 || (fileId >= 0 && fileId <= kScratchFile && fileTable[fileId].handle == -1) ||
        fileId < -1 || fileId > kScratchFile) {
        buffer[0] = 0;
        return 0;
    }
    if (pos < 0) {
        char text[80];
        std::snprintf(text, sizeof text, "readLine: character pointer is negative (%ld)", long(pos));
        reportTextError({TextFault::badCall, nullptr, pos, text});
        return 0;
    }
    const int32_t length = fileTable[fileId].length;
    if (pos >= length) {
        buffer[0] = 0;
        return length;
    }
    int copied = 0;
    for (;;) {
        uint8_t *first, *last;
        if (!spanAt(fileId, pos, first, last, 0)) break;
        int run = int(last - first) + 1;
        auto* lf = static_cast<uint8_t*>(std::memchr(first, '\n', size_t(run)));
        bool endsLine = lf != nullptr;
        if (lf) run = int(lf - first) + 1;
        // A line of exactly 256 characters with its line feed fits whole. A longer one is cut at
        // 255: of 300 characters, 255 are copied and the next call, from the returned position,
        // gets the remaining 45.
        if (copied + run > 256) {
            run = 255 - copied;
            endsLine = false;
        }
        for (int i = 0; i < run; ++i) {
            uint8_t c = first[i];
            buffer[copied + i] = fold && c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c;
        }
        copied += run;
        pos += run;
        if (endsLine || copied >= 255) break;
    }
    buffer[copied] = 0;
    return pos;
}

int32_t countLineFeedsBetween(int16_t fileId, int32_t from, int32_t to) {
    if (fileId < 0) return 0;
    if (from < 0) from = 0;
    const int32_t length = fileLength(fileId);
    if (to > length) to = length;
    int32_t count = 0;
    while (from < to) {
        uint8_t *first, *last;
        if (getSpan(fileId, from, first, last, 0) != 0) break;
        int32_t run = int32_t(last - first) + 1;
        // The span may run past to, so the surplus is cut off before counting.
        if (run > to - from) run = to - from;
        count += countLineFeeds(first, run);
        from += run;
    }
    return count;
}

int32_t lineNumberAt(int16_t fileId, int32_t oldTop, int32_t oldLine, int32_t newTop) {
    const int32_t distance = newTop >= oldTop ? newTop - oldTop : oldTop - newTop;
    // Example: from oldTop 1000, newTop 300 is 700 away but 300 from the start, so counting begins
    // at 0. For newTop 900 the feeds in 900 to 999 are subtracted from oldLine.
    if (newTop <= distance) return int32_t(1 + countLineFeedsBetween(fileId, 0, newTop));
    if (newTop >= oldTop) return int32_t(oldLine + countLineFeedsBetween(fileId, oldTop, newTop));
    return int32_t(oldLine - countLineFeedsBetween(fileId, newTop, oldTop));
}

int16_t lineEndsOf(int16_t fileId, int16_t unixMode) {
    if (unixMode == 0) return 1;
    if (unixMode == 1) return 3;
    int32_t length = fileLength(fileId);
    // Too short to judge, so DOS is assumed.
    if (length <= 1) return 1;
    int32_t n = length - 1 < 300 ? length - 1 : 300;
    for (int32_t i = 0; i < n; ++i)
        if (getChar(fileId, i) == '\r') return 1;
    return 3;
}

}  // namespace mvqn
