// The renderer's bytes fed to a terminal emulator, and the emulator's screen
// compared with the page: glyphs, colours, the cursor.
#include <gtest/gtest.h>

#include <vector>
#include <vterm.h>

#include "pc/host/render.h"
#include "../support/textpage.h"

namespace {

constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Emulator {
    VTerm* vt;
    VTermScreen* screen;
    int shape = -1, visible = -1, blink = -1;

    Emulator(int rows = 25, int cols = 80) {
        vt = vterm_new(rows, cols);
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        static VTermScreenCallbacks cb{};
        cb.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
            auto* e = static_cast<Emulator*>(user);
            if (prop == VTERM_PROP_CURSORSHAPE) e->shape = val->number;
            if (prop == VTERM_PROP_CURSORVISIBLE) e->visible = val->boolean;
            if (prop == VTERM_PROP_CURSORBLINK) e->blink = val->boolean;
            return 1;
        };
        vterm_screen_set_callbacks(screen, &cb, this);
        vterm_screen_reset(screen, 1);
        feed("\x1b[?7l");  // as the terminal host sets it before the first frame
    }
    ~Emulator() { vterm_free(vt); }
    void feed(const std::string& s) { vterm_input_write(vt, s.data(), s.size()); }
    VTermScreenCell cell(int r, int c) const {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
        return cell;
    }
    std::string row(int r) const {
        std::string s;
        for (int c = 0; c < 80; ++c) {
            uint32_t ch = cell(r, c).chars[0];
            s += ch >= 0x20 && ch < 0x7F ? char(ch) : ' ';
        }
        return s;
    }
    VTermPos cursor() const {
        VTermPos p;
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &p);
        return p;
    }
};

uint32_t decodeUtf8(const char* s) {
    auto u = reinterpret_cast<const unsigned char*>(s);
    if (u[0] < 0x80) return u[0];
    if (u[0] < 0xE0) return uint32_t(u[0] & 0x1F) << 6 | (u[1] & 0x3F);
    return uint32_t(u[0] & 0x0F) << 12 | uint32_t(u[1] & 0x3F) << 6 | (u[2] & 0x3F);
}

// The renderer's pages here keep the cursor at row 3, column 5.
struct Page : testsupport::TextPage {
    pc::Frame frame(bool blink = true) const { return TextPage::frame(3, 5, blink); }
};

// Every byte value and every attribute, with blink and with intense backgrounds.
TEST(RenderVterm, EveryCharacterAndAttribute) {
    Page page;
    for (int i = 0; i < 25 * 80; ++i) page.put(i / 80, i % 80, uint8_t(i), uint8_t(i * 7 + i / 256));
    for (bool blink : {true, false}) {
        Emulator term;
        pc::Renderer r;
        term.feed(r.render(page.frame(blink), 25, 80));
        for (int i = 0; i < 25 * 80; ++i) {
            uint8_t ch = uint8_t(i), at = uint8_t(i * 7 + i / 256);
            VTermScreenCell cell = term.cell(i / 80, i % 80);
            ASSERT_EQ(cell.chars[0], decodeUtf8(pc::glyphUtf8(ch))) << "character " << int(ch);
            ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg));
            int fg = kAnsi[at & 7] + (at & 8 ? 8 : 0);
            int bg = kAnsi[(at >> 4) & 7] + (!blink && (at & 0x80) ? 8 : 0);
            EXPECT_EQ(cell.fg.indexed.idx, fg) << "attribute " << std::hex << int(at);
            EXPECT_EQ(cell.bg.indexed.idx, bg) << "attribute " << std::hex << int(at);
            EXPECT_EQ(bool(cell.attrs.blink), blink && (at & 0x80)) << "attribute " << std::hex << int(at);
        }
    }
}

// A few glyphs checked against their Unicode names, not the renderer's table.
TEST(RenderVterm, KnownGlyphs) {
    const std::pair<uint8_t, uint32_t> cases[] = {
        {0x00, 0x20},   {0x01, 0x263A}, {0x10, 0x25BA}, {0x1A, 0x2192}, {0x41, 'A'},    {0x7F, 0x2302},
        {0x80, 0xC7},   {0xA0, 0xE1},   {0xB0, 0x2591}, {0xB3, 0x2502}, {0xC4, 0x2500}, {0xC9, 0x2554},
        {0xCD, 0x2550}, {0xDB, 0x2588}, {0xE1, 0xDF},   {0xE3, 0x3C0},  {0xF8, 0xB0},   {0xFE, 0x25A0},
    };
    Page page;
    for (size_t i = 0; i < std::size(cases); ++i) page.put(0, int(i), cases[i].first, 0x07);
    Emulator term;
    pc::Renderer r;
    term.feed(r.render(page.frame(), 25, 80));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(term.cell(0, int(i)).chars[0], cases[i].second) << "character " << int(cases[i].first);
}

TEST(RenderVterm, OnlyChangedCellsAreSent) {
    Page page;
    for (int i = 0; i < 25 * 80; ++i) page.put(i / 80, i % 80, 'a' + uint8_t(i % 26), 0x1E);
    Emulator term;
    pc::Renderer r;
    std::string first = r.render(page.frame(), 25, 80);
    term.feed(first);
    EXPECT_EQ(r.render(page.frame(), 25, 80), "");  // nothing changed, nothing sent
    page.put(10, 40, 'X', 0x4F);
    page.put(24, 79, 'Y', 0x1E);
    std::string second = r.render(page.frame(), 25, 80);
    EXPECT_LT(second.size(), 80u);
    EXPECT_LT(second.size() * 20, first.size());
    term.feed(second);
    EXPECT_EQ(term.cell(10, 40).chars[0], uint32_t('X'));
    EXPECT_EQ(term.cell(10, 40).bg.indexed.idx, 1);  // red
    EXPECT_EQ(term.cell(24, 79).chars[0], uint32_t('Y'));
    EXPECT_EQ(term.cell(10, 41).chars[0], uint32_t('a' + (10 * 80 + 41) % 26));
    EXPECT_EQ(term.cursor().row, 3);
    EXPECT_EQ(term.cursor().col, 5);
}

// Switching bit 7 from blink to intense background changes cells the
// program did not touch: they are drawn again.
TEST(RenderVterm, BlinkSwitchRedrawsThePage) {
    Page page;
    page.put(7, 7, 'B', 0x9E);
    Emulator term;
    pc::Renderer r;
    term.feed(r.render(page.frame(true), 25, 80));
    EXPECT_TRUE(term.cell(7, 7).attrs.blink);
    EXPECT_EQ(term.cell(7, 7).bg.indexed.idx, 4);
    term.feed(r.render(page.frame(false), 25, 80));
    EXPECT_FALSE(term.cell(7, 7).attrs.blink);
    EXPECT_EQ(term.cell(7, 7).bg.indexed.idx, 12);
    EXPECT_EQ(term.cell(7, 7).chars[0], uint32_t('B'));
}

TEST(RenderVterm, CursorShapeAndPosition) {
    struct Case {
        uint8_t start, end;
        int height;
        int shape;  // VTERM_PROP_CURSORSHAPE_*, 0 hidden
    };
    const Case cases[] = {
        {6, 7, 8, VTERM_PROP_CURSORSHAPE_UNDERLINE},  {13, 14, 16, VTERM_PROP_CURSORSHAPE_UNDERLINE},
        {0, 7, 8, VTERM_PROP_CURSORSHAPE_BLOCK},      {0, 15, 16, VTERM_PROP_CURSORSHAPE_BLOCK},
        {4, 7, 8, VTERM_PROP_CURSORSHAPE_BLOCK},      {10, 14, 16, VTERM_PROP_CURSORSHAPE_BAR_LEFT},
        {0x20, 7, 8, 0},                              {7, 6, 8, 0},
    };
    for (const Case& c : cases) {
        Page page;
        pc::Frame f = page.frame();
        f.cursorStart = c.start;
        f.cursorEnd = c.end;
        f.charHeight = c.height;
        f.cursorRow = 12;
        f.cursorCol = 70;
        Emulator term;
        pc::Renderer r;
        term.feed(r.render(f, 25, 80));
        SCOPED_TRACE(testing::Message() << "start " << int(c.start) << " end " << int(c.end));
        if (c.shape == 0) {
            EXPECT_EQ(term.visible, 0);
            continue;
        }
        EXPECT_EQ(term.visible, 1);
        EXPECT_EQ(term.shape, c.shape);
        EXPECT_EQ(term.blink, 1);
        EXPECT_EQ(term.cursor().row, 12);
        EXPECT_EQ(term.cursor().col, 70);
    }
}

TEST(RenderVterm, NoticeWhileTheTerminalIsTooSmall) {
    Page page;
    for (int c = 0; c < 80; ++c) page.put(0, c, 'Q', 0x07);
    pc::Renderer r;
    Emulator small(24, 100);
    small.feed(r.render(page.frame(), 24, 100));
    std::string notice = "Make the terminal at least 80 x 25";
    EXPECT_EQ(small.row(0).substr(0, notice.size()), notice);
    EXPECT_EQ(r.render(page.frame(), 24, 100), "");  // said once
    Emulator large(25, 80);
    large.feed(r.render(page.frame(), 25, 80));      // large enough: all of it again
    EXPECT_EQ(large.row(0), std::string(80, 'Q'));
}

}  // namespace

namespace {

// The emulator shows the page: every glyph, and the colours that can be
// seen (a blank shows its background only).
void expectShows(const Emulator& term, const Page& page, bool blink, int cols = 80, const std::string& what = "") {
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < cols; ++c) {
            uint8_t ch = c < 80 ? page.cells[size_t(r * 160 + 2 * c)] : 0;
            uint8_t at = c < 80 ? page.cells[size_t(r * 160 + 2 * c + 1)] : 0;
            VTermScreenCell cell = term.cell(r, c);
            uint32_t got = cell.chars[0] == 0 ? ' ' : cell.chars[0];
            ASSERT_EQ(got, decodeUtf8(pc::glyphUtf8(ch))) << what << " cell " << r << "," << c;
            if (c >= 80) continue;  // beyond the page: only that it stays blank
            int bg = kAnsi[(at >> 4) & 7] + (!blink && (at & 0x80) ? 8 : 0);
            ASSERT_EQ(cell.bg.indexed.idx, bg) << what << " cell " << r << "," << c;
            if (ch == 0 || ch == ' ') continue;
            ASSERT_EQ(cell.fg.indexed.idx, kAnsi[at & 7] + (at & 8 ? 8 : 0)) << what << " cell " << r << "," << c;
            ASSERT_EQ(bool(cell.attrs.blink), blink && (at & 0x80)) << what << " cell " << r << "," << c;
        }
}

// A framed line of text as the editor shows one: frame, text, blanks, frame.
void framedLine(Page& page, int r, const std::string& text, uint8_t textAttr, uint8_t frameAttr) {
    for (int c = 0; c < 80; ++c) page.put(r, c, c == 0 || c == 79 ? 0xBA : ' ', c == 0 || c == 79 ? frameAttr : textAttr);
    for (size_t i = 0; i < text.size(); ++i) page.put(r, int(1 + i), uint8_t(text[i]), textAttr);
}

}  // namespace

// A character typed into or deleted from the middle of a line moves the rest
// of it by a cell: the terminal shifts the row, and little else is sent.
TEST(RenderVterm, ShiftedTailInsertsDeletes) {
    struct Case {
        const char* name;
        int col;        // where the text changes
        int shift;      // +1 typed, -1 deleted
        bool selected;  // part of the tail has another attribute
        int termCols;
    };
    const Case cases[] = {
        {"typed", 12, 1, false, 80},       {"deleted", 12, -1, false, 80},  {"typed, attrs", 12, 1, true, 80},
        {"deleted, attrs", 12, -1, true, 80}, {"typed at 1", 1, 1, false, 80}, {"wide terminal", 12, 1, true, 100},
        {"wide, deleted", 12, -1, true, 100},
    };
    const std::string text = "the scanner driver reads a line of text and writes it";
    for (const Case& c : cases) {
        Page page;
        framedLine(page, 5, text, 0x1E, 0x1B);
        framedLine(page, 6, "next line", 0x1E, 0x1B);
        if (c.selected)
            for (int col = 20; col < 30; ++col) page.put(5, col, page.cells[size_t(5 * 160 + 2 * col)], 0x71);
        pc::Frame f = page.frame();
        f.cursorRow = 5;
        f.cursorCol = c.col;
        Emulator term(25, c.termCols);
        pc::Renderer r;
        term.feed(r.render(f, 25, c.termCols));
        // Move the cells of the line from c.col on by the shift, inside the frame.
        std::vector<uint8_t> row(page.cells.begin() + 5 * 160, page.cells.begin() + 6 * 160);
        for (int col = 1; col < 79; ++col) {
            int from = col - c.shift;
            if (col < c.col || (c.shift > 0 && col == c.col)) continue;
            uint8_t ch = from >= 1 && from < 79 ? row[size_t(2 * from)] : ' ';
            uint8_t at = from >= 1 && from < 79 ? row[size_t(2 * from + 1)] : 0x1E;
            page.put(5, col, ch, at);
        }
        if (c.shift > 0) page.put(5, c.col, 'x', 0x1E);
        f = page.frame();
        f.cursorRow = 5;
        f.cursorCol = c.col + (c.shift > 0 ? 1 : 0);
        std::string update = r.render(f, 25, c.termCols);
        term.feed(update);
        SCOPED_TRACE(c.name);
        EXPECT_LE(update.size(), 32u) << testing::PrintToString(update);
        EXPECT_NE(update.find(c.shift > 0 ? "\x1b[@" : "\x1b[P"), std::string::npos) << testing::PrintToString(update);
        expectShows(term, page, true, c.termCols, c.name);
        EXPECT_EQ(term.cursor().row, 5);
        EXPECT_EQ(term.cursor().col, f.cursorCol);
    }
}

// Many small changes, shifts of a few cells and runs, page after page: the
// emulator always shows the page, whatever way each update took.
TEST(RenderVterm, RandomUpdatesStayRight) {
    uint32_t seed = 2026;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const uint8_t attrs[] = {0x07, 0x1E, 0x1B, 0x70, 0x4F, 0x9E, 0x07, 0x07};
    // A terminal wider than the page too: erases and shifts reach its edge.
    for (auto [blink, width] : {std::pair{true, 80}, std::pair{false, 80}, std::pair{true, 100}}) {
        Page page;
        for (int r = 0; r < 25; ++r) framedLine(page, r, "", 0x07, 0x1B);
        Emulator term(25, width);
        pc::Renderer renderer;
        int cursorRow = 0, cursorCol = 0, scrolls = 0;
        for (int step = 0; step < 300; ++step) {
            int r = int(next(25));
            switch (next(6)) {
            case 5: {  // rows from a to b moved up or down by 1 to 4, as a scrolled window's text
                int a = int(next(20)), b = a + 3 + int(next(uint32_t(22 - a))), k = 1 + int(next(4));
                std::vector<uint8_t> old = page.cells;
                bool up = next(2);
                for (int row = a; row <= b; ++row) {
                    int from = up ? row + k : row - k;
                    for (int c = 0; c < 80; ++c) {
                        bool fresh = from < a || from > b;
                        page.put(row, c, fresh ? uint8_t('a' + next(26)) : old[size_t(from * 160 + 2 * c)],
                                 fresh ? attrs[next(8)] : old[size_t(from * 160 + 2 * c + 1)]);
                    }
                }
                break;
            }
            case 0:  // scattered cells
                for (int i = 0; i < 6; ++i)
                    page.put(r, int(next(80)), uint8_t(' ' + next(95)), attrs[next(8)]);
                break;
            case 1: {  // a run of one glyph (a frame line) or of blanks
                int a = int(next(80)), n = int(next(uint32_t(80 - a))) + 1;
                uint8_t ch = next(2) ? 0xCD : ' ', at = attrs[next(8)];
                for (int c = a; c < a + n; ++c) page.put(r, c, ch, at);
                break;
            }
            case 2:
            case 3: {  // part of a row moved by 1 to 4 cells either way
                int a = 1 + int(next(60)), b = a + 4 + int(next(uint32_t(78 - a - 4))), k = 1 + int(next(4));
                std::vector<uint8_t> row(page.cells.begin() + r * 160, page.cells.begin() + (r + 1) * 160);
                bool right = next(2);
                for (int c = a; c <= b; ++c) {
                    int from = right ? c - k : c + k;
                    bool fresh = from < a || from > b;
                    page.put(r, c, fresh ? uint8_t('a' + next(26)) : row[size_t(2 * from)],
                             fresh ? attrs[next(8)] : row[size_t(2 * from + 1)]);
                }
                break;
            }
            default:  // a line of text
                framedLine(page, r, std::string(next(70), char('a' + next(26))), attrs[next(8)], 0x1B);
            }
            pc::Frame f = page.frame(blink);
            if (next(2)) {  // else the cursor stays, as a mouse pointer does
                cursorRow = int(next(25));
                cursorCol = int(next(80));
            }
            f.cursorRow = cursorRow;
            f.cursorCol = cursorCol;
            std::string update = renderer.render(f, 25, width);
            scrolls += update.find("\x1b[r") != std::string::npos;
            term.feed(update);
            expectShows(term, page, blink, width, "step " + std::to_string(step));
            ASSERT_EQ(term.cursor().row * 100 + term.cursor().col, f.cursorRow * 100 + f.cursorCol) << step;
            if (testing::Test::HasFatalFailure()) return;
        }
        EXPECT_GT(scrolls, 10);  // the moved rows went by scrolls, not only by cells
    }
}

// The ways to fewer bytes, each on a page that shows it.
TEST(RenderVterm, GapsTailsAndColours) {
    Page page;
    for (int r = 0; r < 25; ++r) framedLine(page, r, "some text of a line that is there", 0x07, 0x1B);
    Emulator term;
    pc::Renderer r;
    term.feed(r.render(page.frame(), 25, 80));
    // Two changed cells two apart on one row: the cell between is written, no jump.
    page.put(3, 10, 'X', 0x07);
    page.put(3, 13, 'Y', 0x07);
    std::string gap = r.render(page.frame(), 25, 80);
    term.feed(gap);
    EXPECT_NE(gap.find("XofY"), std::string::npos) << testing::PrintToString(gap);  // "of" again
    EXPECT_EQ(gap.find("\x1b[3;13H"), std::string::npos) << testing::PrintToString(gap);
    // A line cut short: the blanks after it are an erase, not 30 spaces.
    framedLine(page, 4, "some", 0x07, 0x1B);
    for (int c = 1; c < 80; ++c) page.put(4, c, c < 5 ? page.cells[size_t(4 * 160 + 2 * c)] : ' ', 0x07);
    std::string tail = r.render(page.frame(), 25, 80);
    term.feed(tail);
    EXPECT_NE(tail.find("\x1b[K"), std::string::npos) << testing::PrintToString(tail);
    EXPECT_LT(tail.size(), 20u) << testing::PrintToString(tail);
    // Only the foreground changes: only the foreground is sent.
    page.put(6, 5, 'o', 0x0C);
    std::string colour = r.render(page.frame(), 25, 80);
    term.feed(colour);
    EXPECT_NE(colour.find("\x1b[91mo"), std::string::npos) << testing::PrintToString(colour);
    expectShows(term, page, true);
}

// The monochrome underline is not an erase's to give: such blanks are written.
TEST(RenderVterm, UnderlinedBlanksAreWritten) {
    Page page;
    for (int c = 0; c < 80; ++c) page.put(2, c, c < 3 ? 'A' : ' ', 0x01);
    pc::Frame f = page.frame();
    f.mono = true;
    Emulator term;
    pc::Renderer r;
    std::string out = r.render(f, 25, 80);
    term.feed(out);
    for (int c = 0; c < 80; ++c) EXPECT_TRUE(term.cell(2, c).attrs.underline) << c;
    EXPECT_FALSE(term.cell(3, 0).attrs.underline);
}

// Colour changes alone: the underline and blink go off again when the next
// cell has none (monochrome underline, then intense, then blinking).
TEST(RenderVterm, MonoAttributeChanges) {
    Page page;
    const uint8_t attrs[] = {0x01, 0x07, 0x09, 0x0F, 0x87, 0x01, 0x70, 0x07};
    for (int c = 0; c < 8; ++c) page.put(4, c, 'a' + uint8_t(c), attrs[c]);
    pc::Frame f = page.frame();
    f.mono = true;
    Emulator term;
    pc::Renderer r;
    term.feed(r.render(f, 25, 80));
    for (int round = 0; round < 2; ++round) {
        for (int c = 0; c < 8; ++c) {
            VTermScreenCell cell = term.cell(4, c);
            uint8_t at = page.cells[size_t(4 * 160 + 2 * c + 1)];
            EXPECT_EQ(bool(cell.attrs.underline), (at & 0x77) == 0x01) << round << " " << c;
            EXPECT_EQ(bool(cell.attrs.blink), (at & 0x80) != 0) << round << " " << c;
            EXPECT_EQ(cell.fg.indexed.idx, at == 0x70 ? 0 : (at & 8) ? 15 : 7) << round << " " << c;
        }
        for (int c = 0; c < 8; ++c) page.put(4, c, 'a' + uint8_t(c), attrs[7 - c]);  // the other way round
        term.feed(r.render(f, 25, 80));
    }
}

// A window's text scrolled by a few rows: the terminal moves the rows in a
// scroll region, the new rows and what else changed (banner, elevator) are
// drawn, and the emulator shows the page - on a taller terminal too, where
// the region cannot reach the terminal's last row by default.
TEST(RenderVterm, ScrolledRowsMoveInARegion) {
    struct Case {
        int shift;  // rows the text moves up (negative: down)
        int termRows;
    };
    const Case cases[] = {{1, 25}, {-1, 25}, {3, 25}, {-3, 25}, {5, 25}, {1, 30}, {-2, 30}};
    auto textLine = [](int n) {  // lines unlike each other, as a text's are
        uint32_t seed = uint32_t(n) * 2654435761u;
        std::string s;
        for (size_t len = 20 + seed % 50; s.size() < len;) {
            seed = seed * 1103515245u + 12345u;
            s += (seed >> 16) % 6 ? char('a' + (seed >> 8) % 26) : ' ';
        }
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shift " << c.shift << " on " << c.termRows << " rows");
        auto draw = [&](Page& page, int first) {
            for (int c2 = 0; c2 < 80; ++c2) page.put(0, c2, ' ', 0x70);  // menu line
            framedLine(page, 1, "banner: line " + std::to_string(first), 0x1B, 0x1B);
            for (int r = 2; r < 23; ++r) framedLine(page, r, textLine(first + r), 0x1E, 0x1B);
            page.put(2 + first % 20, 0, 0xB3, 0x1B);  // the elevator moves with the text
            framedLine(page, 23, "", 0x1B, 0x1B);
            for (int c2 = 0; c2 < 80; ++c2) page.put(24, c2, ' ', 0x07);  // message line
        };
        Page page;
        draw(page, 10);
        Emulator term(c.termRows, 80);
        pc::Renderer r;
        term.feed(r.render(page.frame(), c.termRows, 80));
        draw(page, 10 + c.shift);
        std::string update = r.render(page.frame(), c.termRows, 80);
        term.feed(update);
        expectShows(term, page, true);
        EXPECT_EQ(term.cursor().row, 3);
        EXPECT_EQ(term.cursor().col, 5);
        EXPECT_NE(update.find(c.shift > 0 ? 'S' : 'T'), std::string::npos) << testing::PrintToString(update);
        EXPECT_NE(update.find("\x1b[r"), std::string::npos) << testing::PrintToString(update);  // region reset
        // The new rows and the changed cells, not the 21 rows of text.
        int n = c.shift > 0 ? c.shift : -c.shift;
        EXPECT_LT(update.size(), size_t(60 + 90 * n)) << testing::PrintToString(update);
        // The rows after the update: a further small change lands where it should.
        page.put(12, 40, 'Z', 0x4F);
        term.feed(r.render(page.frame(), c.termRows, 80));
        expectShows(term, page, true);
    }
}
