#include "pc/host/render.h"

#include <cstring>

namespace pc {
namespace {

// Code page 437 as Unicode; 0 and FFh are blanks.
constexpr uint16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

struct GlyphTable {
    char utf8[256][4];
    GlyphTable() {
        for (int i = 0; i < 256; ++i) {
            uint16_t u = kCp437[i];
            char* p = utf8[i];
            if (u < 0x80) {
                p[0] = char(u);
                p[1] = 0;
            } else if (u < 0x800) {
                p[0] = char(0xC0 | (u >> 6));
                p[1] = char(0x80 | (u & 0x3F));
                p[2] = 0;
            } else {
                p[0] = char(0xE0 | (u >> 12));
                p[1] = char(0x80 | ((u >> 6) & 0x3F));
                p[2] = char(0x80 | (u & 0x3F));
                p[3] = 0;
            }
        }
    }
};

const GlyphTable& glyphs() {
    static const GlyphTable table;
    return table;
}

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

const char* glyphUtf8(uint8_t ch) { return glyphs().utf8[ch]; }

int glyphFromUnicode(uint32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) return int(codePoint);
    if (codePoint < 0x80) return -1;
    for (int i = 0x80; i < 0x100; ++i)
        if (kCp437[i] == codePoint && i != 0xFF) return i;
    if (codePoint == 0xA0) return 0xFF;
    return -1;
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
