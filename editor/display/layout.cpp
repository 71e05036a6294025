#include "editor/display/layout.h"

#include <cstring>

#include "editor/common/commands.h"
#include "editor/common/options.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/view.h"
#include "editor/display/window.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"
#include "editor/text/pieces.h"

namespace mvqn {

uint8_t charClass[256];
int16_t longestLine = 1;

namespace {

// What the banner's text is made of: the same again, the text formatted
// last time is taken (a key that moves nothing the banner shows costs no
// formatting).
struct BannerInputs {
    char fill = 0;
    bool save = false, modified = false, overTypeMark = false, readOnlyMark = false, unixEnds = false;
    int firstLine = 0, lastLine = 0, firstColumn = 0, lastColumn = 0;
    char name[kNameSize] = {};
    bool operator==(const BannerInputs& o) const {
        return fill == o.fill && save == o.save && modified == o.modified &&
               overTypeMark == o.overTypeMark && readOnlyMark == o.readOnlyMark && unixEnds == o.unixEnds &&
               firstLine == o.firstLine && lastLine == o.lastLine && firstColumn == o.firstColumn &&
               lastColumn == o.lastColumn && std::strcmp(name, o.name) == 0;
    }
};
BannerInputs lastBannerInputs;
char lastBanner[256] = "";
bool lastBannerValid = false;

}  // namespace

void initLayout() {
    lastBannerValid = false;
    std::memset(charClass, classOrdinary, sizeof charClass);
    charClass[10] = classLineFeed;
    charClass[0] = classNul;
    charClass[9] = classTab;
    charClass[13] = classReturn;
    longestLine = 1;
}

namespace {

// Reads a file's text forward one span at a time.
struct SpanReader {
    int16_t fileId;
    int32_t pos;
    uint8_t* p = nullptr;
    uint8_t* last = nullptr;

    // The character at pos, false at the end of the text.
    bool current(uint8_t& c) {
        if (p && p <= last) {
            c = *p;
            return true;
        }
        p = nullptr;
        if (fileId < 0 || pos >= fileLength(fileId)) return false;
        if (getSpan(fileId, pos, p, last, 0) != 0) {
            p = nullptr;
            return false;
        }
        c = *p;
        return true;
    }
    void advance() {
        ++pos;
        if (p) ++p;
    }
    // Steps over n characters of the current span.
    void skip(int32_t n) {
        pos += n;
        p += n;
    }
    // Whether the character after pos is a line feed. May refill the span.
    bool lineFeedFollows() {
        if (p && p < last) return p[1] == '\n';
        p = nullptr;  // getChar may reuse the buffer under the span
        return fileId >= 0 && pos + 1 < fileLength(fileId) && getChar(fileId, pos + 1) == '\n';
    }
};

// Display columns are counted up to here; longer lines are all "widest".
constexpr int kColumnLimit = 1 << 30;
// From this column on the widest line (16-bit) can grow no more.
constexpr int kWidestSettled = 32767 + 2;

}  // namespace

int32_t layoutLine(const Window* w, int32_t lineStart, int row, int firstCol, int lastCol,
                   WriteMode mode) {
    SpanReader text{w->fileId, lineStart};
    const bool selHere = w == selWindow;
    const bool unix = (w->lineEnds & kUnixLineEnds) != 0;
    int col = 0;           // display column of the whole line
    int screen = firstCol; // next screen column to produce
    bool cut = false;
    int32_t result = -1;

    auto attrAt = [&](int32_t pos) {
        return selHere && selFirst <= pos && pos <= selLast ? w->attrSelection : w->attrText;
    };
    // Produces one cell at display column col; false when it would pass lastCol.
    auto produce = [&](uint8_t ch, uint8_t attr) {
        if (col < w->hScroll) return true;
        if (screen > lastCol) return false;
        putCell(row, screen++, ch, attr, mode);
        return true;
    };

    for (;;) {
        uint8_t c;
        const int32_t pos = text.pos;
        if (!text.current(c)) {
            // The end mark takes a cell but no column, like a line feed.
            if (!cut) produce(4, attrAt(pos));
            result = -1;
            break;
        }
        if (cut && col >= kWidestSettled) {
            // Only the line's end is still wanted: line navigation passes a
            // long line it has met before at once.
            int16_t one = 1;
            const int32_t next = nextLine(w->fileId, text.pos, one);
            result = one == 1 && next > text.pos && getChar(w->fileId, next - 1) == '\n' ? next : -1;
            break;
        }
        if (cut) {
            // Past the right edge: only find the line's end, counting on.
            // Whole runs without tabs are swept at once (a long line of a
            // big file must not be walked one character at a time).
            const int32_t run = int32_t(text.last - text.p) + 1;
            const auto* lf = static_cast<const uint8_t*>(std::memchr(text.p, '\n', size_t(run)));
            const int32_t plain = lf ? int32_t(lf - text.p) : run;
            if (plain > 0 && !std::memchr(text.p, '\t', size_t(plain))) {
                col = col > kColumnLimit - plain ? kColumnLimit : col + plain;
                text.skip(plain);
                continue;
            }
            if (c == '\t')
                col = col >= kColumnLimit ? kColumnLimit : tabStopAfter(col) + 1;
            else if (col < kColumnLimit)
                ++col;
            text.advance();
            if (c == '\n') {
                result = text.pos;
                break;
            }
            continue;
        }
        const uint8_t attr = attrAt(pos);
        // A run of plain characters in one colour goes to the screen at once.
        if (charClass[c] == classOrdinary && col >= w->hScroll && screen <= lastCol &&
            col < kColumnLimit - kScreenCols) {
            int32_t n = int32_t(text.last - text.p) + 1;
            if (n > lastCol - screen + 1) n = lastCol - screen + 1;
            if (selHere && pos < selFirst && pos + n > selFirst) n = selFirst - pos;
            if (selHere && selFirst <= pos && pos <= selLast && pos + n > selLast + 1) n = selLast + 1 - pos;
            int k = 0;
            while (k < n && charClass[text.p[k]] == classOrdinary) ++k;
            if (k > 1) {
                if (w == windowList) {
                    // Nothing covers the front window (as for the blanks after the text).
                    uint8_t* cell = shadowCell(row, screen);
                    for (int i = 0; i < k; ++i) {
                        cell[2 * i] = text.p[i];
                        cell[2 * i + 1] = attr;
                    }
                    markWritten(row, screen, k, mode);
                } else {
                    for (int i = 0; i < k; ++i) putCell(row, screen + i, text.p[i], attr, mode);
                }
                screen += k;
                col += k;
                text.skip(k);
                continue;
            }
        }
        switch (charClass[c]) {
        case classTab: {
            // A tab that starts past the right edge cuts the line there.
            if (screen > lastCol) {
                cut = true;
                continue;
            }
            const int stop = tabStopAfter(col);
            for (; col < stop; ++col)
                if (col >= w->hScroll && screen <= lastCol) putCell(row, screen++, ' ', attr, mode);
            text.advance();
            continue;
        }
        case classReturn:
            if (!unix && text.lineFeedFollows()) {
                text.advance();
                continue;
            }
            break;
        case classLineFeed:
            if (!produce(' ', attr)) {
                cut = true;
                continue;
            }
            text.advance();
            result = text.pos;
            break;
        default:
            break;
        }
        if (charClass[c] == classLineFeed) break;
        if (!produce(c, attr)) {
            cut = true;
            continue;
        }
        ++col;
        text.advance();
    }

    if (screen <= lastCol) {
        const int count = lastCol - screen + 1;
        if (w == windowList) {
            // Nothing covers the front window: one fill, mask marked.
            fillCells(uint16_t(w->attrText << 8 | ' '), shadowCell(row, screen), count);
            markWritten(row, screen, count, mode);
        } else {
            for (int c = screen; c <= lastCol; ++c) putCell(row, c, ' ', w->attrText, mode);
        }
    }
    if (col - 2 > longestLine) longestLine = int16_t(col - 2 > 32767 ? 32767 : col - 2);
    return result;
}

void layoutText(Window* w, WriteMode mode) {
    longestLine = 1;
    const int firstRow = w->top + 1, lastRow = w->bottom - 1;
    int32_t pos = w->topPos;
    int line = w->topLine;
    int row = firstRow;
    bool ended = false;
    for (; row <= lastRow; ++row) {
        const int32_t next = layoutLine(w, pos, row, w->left + 1, w->right - 1, mode);
        if (next < 0) {
            ended = true;
            break;
        }
        ++line;
        pos = next;
    }
    const int laidOut = ended ? row : lastRow;
    refreshRows(firstRow, laidOut);
    w->endPos = ended ? (w->fileId >= 0 ? fileLength(w->fileId) : 0) : pos;
    w->endLine = line;
    if (laidOut < lastRow) {
        for (int r = laidOut + 1; r <= lastRow; ++r)
            for (int c = w->left + 1; c <= w->right - 1; ++c)
                putCell(r, c, ' ', w->attrText, mode);
        refreshRows(laidOut + 1, lastRow);
    }
}

void drawBanner(Window* w) {
    const bool hasFile = w->fileId >= 0;
    const int width = w->right - w->left - 1;

    // Horizontal elevator first, on the bottom frame row.
    w->hElevatorFirst = w->hElevatorLast = 0;
    if (width < longestLine || w->hScroll > 0) {
        const int widest = longestLine > 0 ? longestLine : 1;
        int start = w->left + 1 + width * (w->hScroll / widest);
        int end = w->left + 1 + width * ((width + w->hScroll) / widest);
        if (end > w->right - 1) end = w->right - 1;
        if (start > end) start = end;
        for (int c = start; c <= end; ++c) putCell(w->bottom, c, 0xC4, w->attrElevator);
        w->hElevatorFirst = int16_t(start);
        w->hElevatorLast = int16_t(end);
    }

    const uint8_t fill = w == currentWindow ? 0xCD : ' ';
    const bool save = pieceMemoryLow(0);
    const char* name = "";
    bool modified = false, readOnlyFile = false;
    int32_t length = 0;
    if (hasFile) {
        const char* full = fileName(w->fileId);
        if (!full) full = "";
        name = pathNames ? full : full + (w->nameOffset < kNameSize ? w->nameOffset : 0);
        modified = isModified(w->fileId) != 0;
        readOnlyFile = isFileReadOnly(w->fileId);
        length = fileLength(w->fileId);
    } else {
        setViewTop(w, w->topPos, 0);
        w->endLine = 1;
    }
    const int firstLine = w->topLine >= w->endLine ? w->topLine - 1 : w->topLine;
    BannerInputs inputs;
    inputs.fill = char(fill);
    inputs.save = save;
    inputs.modified = modified;
    inputs.overTypeMark = overType;
    inputs.readOnlyMark = readOnlyFile;
    inputs.unixEnds = (w->lineEnds & kUnixLineEnds) != 0;
    inputs.firstLine = firstLine;
    inputs.lastLine = w->endLine - 1;
    inputs.firstColumn = w->hScroll + 1;
    inputs.lastColumn = w->hScroll + width;
    std::strncpy(inputs.name, name, sizeof inputs.name - 1);
    if (!lastBannerValid || !(inputs == lastBannerInputs)) {
        formatCatalogueMessage(lastBanner, sizeof lastBanner, kCatBanner,
                               {char(fill), save ? "SAVE" : "", name, modified ? "*" : "",
                                overType ? "  OverType" : "", readOnlyFile ? "  ReadOnly" : "",
                                inputs.unixEnds ? "  UNIX" : "", firstLine, w->endLine - 1, w->hScroll + 1,
                                w->hScroll + width});
        lastBannerInputs = inputs;
        lastBannerValid = true;
    }
    const char* banner = lastBanner;
    int col = w->left + 1;
    for (int i = 0; banner[i] && col < w->right; ++i, ++col)
        putCell(w->top, col, uint8_t(banner[i]),
                save && i >= 1 && i <= 4 ? 0xF8 : w->attrBanner);
    for (; col < w->right; ++col) putCell(w->top, col, fill, w->attrBanner);

    // Vertical elevator on the left frame column. 64-bit products: a 32-bit
    // product of row count and position overflows for files beyond 44 MB.
    const int64_t rows = w->bottom - w->top - 1;
    const int64_t denominator = int64_t(length) + 1;
    const int first = w->top + 1 + int(rows * w->topPos / denominator);
    int last = w->top + 1 + int(rows * w->endPos / denominator);
    if (last > w->bottom - 1) last = w->bottom - 1;
    for (int r = first; r <= last; ++r) putCell(r, w->left, 0xB3, w->attrElevator);
}

void drawWindowBody(Window* w) {
    layoutText(w, writeOnce);
    drawBanner(w);
    drawBox(w == currentWindow ? frameCurrent : frameOther, w->top, w->left, w->bottom, w->right,
            w->attrBorder, false);
}

void clearHighlight() {
    const int32_t oldFirst = selFirst, oldLast = selLast;
    setSelectionRange(oldFirst, oldFirst - 1);
    Window* w = selWindow;
    if (!w || oldLast < oldFirst || w->fileId < 0) return;
    openRegion(w->top + 1, w->left + 1, w->bottom - 1, w->right - 1, regionClip, w->attrText);
    maskFrontWindows(w);
    int32_t start = w->topPos;
    for (int row = w->top + 1; row <= w->bottom - 1 && start >= 0 && start <= oldLast; ++row) {
        int16_t one = 1;
        int32_t next = nextLine(w->fileId, start, one);
        const bool lastLine = one == 0 || next <= start;
        // The row shows start..next-1; repaint it when that meets the old selection.
        if (lastLine || next > oldFirst) {
            layoutLine(w, start, row, w->left + 1, w->right - 1, writeOnce);
            refreshRows(row, row);
        }
        if (lastLine) break;
        start = next;
    }
}

}  // namespace mvqn
