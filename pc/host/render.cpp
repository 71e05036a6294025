#include "pc/host/render.h"

#include "pc/host/cp437.h"

#include <cstring>

namespace pc {
namespace {

// PC colour bits are blue 1, green 2, red 4; ANSI's are red 1, green 2, blue 4.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int n) {
    char digits[12];
    int len = 0;
    do {
        digits[len++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0) out += digits[--len];
}

void moveTo(std::string& out, int row, int col) {
    out += "\x1b[";
    appendNumber(out, row + 1);
    out += ';';
    appendNumber(out, col + 1);
    out += 'H';
}

}  // namespace

const char* glyphUtf8(uint8_t ch) { return cp437Utf8(ch); }

int glyphFromUnicode(uint32_t codePoint) {
    // Only printable characters: a typed smiley is not Ctrl+A.
    int ch = unicodeToCp437(char32_t(codePoint));
    return ch >= 0x20 && ch != 0x7F ? ch : -1;
}

std::string sgrFor(uint8_t attr, bool blink, bool mono) {
    std::string s = "0;";
    if (mono) {
        // The monochrome adapter knows normal, intense, underline, reverse
        // and invisible; colour bits beyond those mean nothing on it.
        uint8_t fg = attr & 7, bg = (attr >> 4) & 7;
        if (bg == 7 && fg == 0) {
            s += "30;47";
        } else if (bg == 0 && fg == 0) {
            s += "30;40";
        } else {
            s += (attr & 8) ? "97;40" : "37;40";
            if (fg == 1) s += ";4";
        }
        if ((attr & 0x80) && blink) s += ";5";
        return s;
    }
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
    appendNumber(s, (fg & 8 ? 90 : 30) + kAnsi[fg & 7]);
    s += ';';
    if (blink) {
        appendNumber(s, 40 + kAnsi[bg & 7]);
        if (bg & 8) s += ";5";
    } else {
        appendNumber(s, (bg & 8 ? 100 : 40) + kAnsi[bg & 7]);
    }
    return s;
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
    notice_ = false;
    cursorRow_ = cursorCol_ = -1;
    style_ = -1;
    attr_ = -1;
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
            style_ = 0;
            attr_ = -1;
            cursorRow_ = cursorCol_ = -1;
        }
        return out;
    }
    if (notice_ || rows != shownRows_ || f.blink != blink_ || f.mono != mono_) full_ = true;
    notice_ = false;
    bool full = full_;
    if (full) {
        out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
        attr_ = -1;
        cursorRow_ = 0;
        cursorCol_ = 0;
        style_ = 0;
        shownRows_ = rows;
        blink_ = f.blink;
        mono_ = f.mono;
        full_ = false;
    }
    bool drew = false;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* line = f.cells + size_t(r) * size_t(f.stride);
        for (int c = 0; c < cols; ++c) {
            uint8_t ch = line[2 * c], at = line[2 * c + 1];
            if (!full && shownChar_[r][c] == ch && shownAttr_[r][c] == at) continue;
            if (!drew && style_ != 0) {
                out += "\x1b[?25l";  // no cursor flying over the cells
                style_ = -1;
            }
            drew = true;
            if (cursorRow_ != r || cursorCol_ != c) moveTo(out, r, c);
            if (attr_ != at) {
                out += "\x1b[";
                out += sgrFor(at, f.blink, f.mono);
                out += 'm';
                attr_ = at;
            }
            out += glyphUtf8(ch);
            shownChar_[r][c] = ch;
            shownAttr_[r][c] = at;
            cursorRow_ = r;
            // After the last column the terminal waits to wrap: position unknown.
            cursorCol_ = c + 1 < termCols ? c + 1 : -1;
            if (cursorCol_ < 0) cursorRow_ = -1;
        }
    }
    bool onPage = f.cursorRow >= 0 && f.cursorRow < rows && f.cursorCol >= 0 && f.cursorCol < cols;
    int style = f.cursorVisible && onPage ? cursorStyle(f.cursorStart, f.cursorEnd, f.charHeight) : 0;
    if (style == 0) {
        if (style_ != 0) out += "\x1b[?25l";
    } else {
        if (cursorRow_ != f.cursorRow || cursorCol_ != f.cursorCol) moveTo(out, f.cursorRow, f.cursorCol);
        cursorRow_ = f.cursorRow;
        cursorCol_ = f.cursorCol;
        if (style_ != style) {
            out += "\x1b[";
            appendNumber(out, style);
            out += " q\x1b[?25h";
        }
    }
    style_ = style;
    return out;
}

}  // namespace pc
