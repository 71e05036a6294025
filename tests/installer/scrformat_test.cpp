// The screen compiler: source to screen file and back, and the shipped screens.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "installer/screenfile.h"
#include "tools/scrformat.h"

namespace {

// Two small screens that cover the compiler's main cases. In screen 5 both fields are placed by a
// quoted label; in screen 199 the field is placed by numbers, has no hot key and sits on row 10,
// below the three rows of text, so a field may cover cells that no text row reaches.
const std::string kSource = std::string() +
    "# two screens\n"
    "screen 5\n"
    "|╔══════╗\n"
    "|║ Yes  ║   No\n"
    "field 1 \"Yes\" attr=70 key=Y\n"
    "field 2 \"No\" attr=1F key=N\n"
    "end\n"
    "screen 199\n"
    "|\n"
    "|" + std::string(80, '-') + "\n"
    "|    x\n"
    "field 1 col=9 row=10 width=64 attr=70 key=none\n"
    "end\n";

TEST(ScreenCompiler, InstallerLoadsTheOutput) {
    std::vector<scrc::Screen> screens;
    std::string error;
    ASSERT_TRUE(scrc::parseSource(kSource, screens, error)) << error;
    ASSERT_EQ(screens.size(), 2u);
    // The source is UTF-8 but a compiled row holds one code page byte for each cell, so the box
    // side ║ becomes BAh. The column of a label therefore counts cells, not source bytes: box side
    // in 1, Yes in 3 to 5, box side in 8, three blanks, No in 12 and 13.
    EXPECT_EQ(screens[0].rows[1], "\xBA Yes  \xBA   No");
    const scrc::Field& no = screens[0].fields[1];
    EXPECT_EQ(no.column, 12);
    EXPECT_EQ(no.row, 2);
    EXPECT_EQ(no.width, 2);
    EXPECT_EQ(no.attribute, 0x1F);
    EXPECT_EQ(no.hotKey, 'N');
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(scrc::encode(screens, bytes, error)) << error;
    // The installer keeps one set of loaded screens for the whole process, and GetScreen reads
    // from it, so the test starts from an empty set and empties it again at the end.
    trevanic::FreeScreens();
    ASSERT_TRUE(trevanic::LoadScreensFromBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(trevanic::GetScreen(5).fieldCount, 2);
    const trevanic::ScreenEntry& e = trevanic::GetScreen(199);
    ASSERT_EQ(e.fieldCount, 1);
    EXPECT_EQ(e.fields[0].hotKey, 0);
    // Runs of four or more are the character, FEh and the number of repeats.
    std::vector<uint8_t> text(e.text, e.text + e.textLength);
    // The empty first row is filled up to 80 blanks: one blank and 79 repeats. The 80 dashes pack
    // the same way, and the four blanks before x are one and 3 repeats. Nothing follows x, because
    // blanks after the last character are not stored.
    std::vector<uint8_t> want = {' ', 0xFE, 79, '-', 0xFE, 79, ' ', 0xFE, 3, 'x'};
    EXPECT_EQ(text, want);
    trevanic::FreeScreens();
}

// The comparison is between compiled bytes, not source texts, so toSource is free to write a field
// in another form than kSource does.
TEST(ScreenCompiler, DumpCompilesBackTheSame) {
    std::vector<scrc::Screen> screens, again;
    std::string error;
    std::vector<uint8_t> first, second;
    ASSERT_TRUE(scrc::parseSource(kSource, screens, error));
    ASSERT_TRUE(scrc::encode(screens, first, error));
    ASSERT_TRUE(scrc::decode(first, again, error)) << error;
    std::string source = scrc::toSource(again);
    // The list still holds the decoded screens when the parser gets it. The bytes can match only
    // if parseSource replaces the list instead of adding to it.
    ASSERT_TRUE(scrc::parseSource(source, again, error)) << error << "\n" << source;
    ASSERT_TRUE(scrc::encode(again, second, error));
    EXPECT_EQ(first, second);
}

// A repeat count is one byte, so a run covers at most 256 cells: the character and 255 repeats.
// The 320 blanks split into 256 and 64, and the second run writes the blank again before its own
// count of 63.
TEST(ScreenCompiler, LongRunsRepeatTheChar) {
    std::vector<scrc::Screen> s(1);
    s[0].number = 1;
    s[0].rows = {"", "", "", "", "x"};  // 320 blanks, then x
    s[0].fields = {{1, 1, 1, 0x70, 0}};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(scrc::encode(s, bytes, error));
    // The text of the first screen starts at byte 6 of the compiled file; 7 is the length of the
    // expected packed text.
    std::vector<uint8_t> text(bytes.begin() + 6, bytes.begin() + 6 + 7);
    std::vector<uint8_t> want = {' ', 0xFE, 255, ' ', 0xFE, 63, 'x'};
    EXPECT_EQ(text, want);
}

std::string manyRows(int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += "|a\n";
    return r;
}

struct BadSource {
    const char* name;
    std::string source;
};

// Each source has a single mistake and is otherwise well formed, so a rejection points to that one
// rule. Some sit just past a limit: 81 characters in a row, 26 rows, or a field of width 2 at
// column 80, which would need column 81. The glyph ■ is byte FEh in the PC code page, the same
// byte that marks a run.
TEST(ScreenCompiler, RejectsBadSources) {
    const BadSource cases[] = {
        {"label_missing", "screen 1\n|abc\nfield 1 \"xyz\" attr=70 key=A\nend\n"},
        {"label_twice", "screen 1\n|ab ab\nfield 1 \"ab\" attr=70 key=A\nend\n"},
        {"fields_out_of_order", "screen 1\n|ab\nfield 2 \"ab\" attr=70 key=A\nend\n"},
        {"no_field", "screen 1\n|ab\nend\n"},
        {"screen_0", "screen 0\n|ab\nfield 1 \"ab\" attr=70 key=A\nend\n"},
        {"screen_twice", "screen 1\n|a\nfield 1 \"a\" attr=70 key=A\nend\nscreen 1\n|a\nfield 1 \"a\" attr=70 key=A\nend\n"},
        {"row_too_long", "screen 1\n|" + std::string(81, 'a') + "\nfield 1 col=1 row=1 width=1 attr=70 key=A\nend\n"},
        {"too_many_rows", "screen 1\n" + manyRows(26) + "field 1 col=1 row=1 width=1 attr=70 key=A\nend\n"},
        {"field_past_column_80", "screen 1\n|a\nfield 1 col=80 row=1 width=2 attr=70 key=A\nend\n"},
        {"lowercase_hot_key", "screen 1\n|a\nfield 1 \"a\" attr=70 key=a\nend\n"},
        {"no_attribute", "screen 1\n|a\nfield 1 \"a\" key=A\nend\n"},
        {"repeat_glyph", "screen 1\n|a■\nfield 1 \"a\" attr=70 key=A\nend\n"},
        {"not_in_code_page", "screen 1\n|a€\nfield 1 \"a\" attr=70 key=A\nend\n"},
        {"no_end", "screen 1\n|a\nfield 1 \"a\" attr=70 key=A\n"},
    };
    for (const BadSource& c : cases) {
        // A new error string for each case keeps the message of an earlier one from satisfying the
        // check that a reason was given.
        std::vector<scrc::Screen> screens;
        std::string error;
        EXPECT_FALSE(scrc::parseSource(c.source, screens, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// The shipped screens leave blank every place the program writes into.
TEST(ScreenCompiler, ShippedScreensLeaveRoom) {
    std::ifstream in(BINARY_DIR "/data/TREVANIC.SCR", std::ios::binary);
    ASSERT_TRUE(in);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<scrc::Screen> screens;
    std::string error;
    ASSERT_TRUE(scrc::decode(bytes, screens, error)) << error;
    // Reads one cell, with column and row counted from 1. Rows and row ends that are not stored
    // count as blank. A missing screen gives '?', which is not a blank, so its places fail too.
    auto cell = [&](int k, int col, int row) {
        for (const scrc::Screen& s : screens)
            if (s.number == k) {
                if (row > int(s.rows.size())) return ' ';
                const std::string& r = s.rows[size_t(row - 1)];
                return col > int(r.size()) ? ' ' : r[size_t(col - 1)];
            }
        ADD_FAILURE() << "no screen " << k;
        return '?';
    };
    // A stretch of width cells on one row: {12, 52, 6, 11} is screen 12, row 6, columns 52 to 62.
    struct Place { int screen, col, row, width; };
    std::vector<Place> places = {
        {12, 52, 6, 11}, {12, 56, 8, 3}, {12, 56, 10, 3}, {12, 57, 12, 2}, {12, 58, 14, 1},
        {38, 52, 6, 11}, {38, 56, 8, 3}, {16, 19, 5, 62}, {16, 1, 6, 2}, {16, 19, 9, 62}, {16, 1, 10, 2},
        {19, 63, 6, 2},  {19, 63, 8, 2}, {25, 52, 7, 3},  {25, 52, 9, 3},  {32, 3, 8, 75},
        {34, 9, 10, 64}, {35, 9, 10, 64}, {43, 9, 10, 64},
    };
    // The copy progress lines go to rows 11 and 12 of the screen shown before the copy.
    for (int k : {6, 8, 33, 34, 35, 40, 43}) {
        places.push_back({k, 1, 11, 80});
        places.push_back({k, 1, 12, 80});
    }
    for (const scrc::Screen& s : screens)
        if (s.number == 19)
            for (size_t j = 0; j < 5; ++j) places.push_back({19, s.fields[j].column - 2, s.fields[j].row - 1, 1});
    for (const Place& p : places)
        for (int c = p.col; c < p.col + p.width; ++c)
            EXPECT_EQ(cell(p.screen, c, p.row), ' ') << "screen " << p.screen << " column " << c << " row " << p.row;
}

std::vector<scrc::Screen> shippedScreens() {
    std::ifstream in(BINARY_DIR "/data/TREVANIC.SCR", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<scrc::Screen> screens;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
    // functions.
    EXPECT_TRUE(scrc::decode(bytes, screens, error)) << error;
    return screens;
}

// Gives width cells starting at col, with missing rows and short rows filled with blanks to 80.
// Column and row count from 1; a column of 0 would make substr throw.
std::string cells(const scrc::Screen& s, int col, int row, int width) {
    std::string r = row <= int(s.rows.size()) ? s.rows[size_t(row - 1)] : "";
    r.resize(80, ' ');
    return r.substr(size_t(col - 1), size_t(width));
}

// "Press the key" can be followed: each field with a hot key shows it in
// brackets in its own cells, and the footer says so.
TEST(ScreenCompiler, HotKeysAreMarked) {
    for (const scrc::Screen& s : shippedScreens()) {
        bool anyKey = false;
        for (const scrc::Field& f : s.fields) {
            if (f.hotKey == 0) continue;
            anyKey = true;
            std::string label = cells(s, f.column, f.row, f.width);
            EXPECT_NE(label.find(std::string("[") + char(f.hotKey) + "]"), std::string::npos)
                << "screen " << s.number << ": \"" << label << "\"";
            // The second search starts just after the first bracket. If there is none, npos + 1
            // wraps to 0 and the search again finds nothing, so only the check above fails.
            EXPECT_EQ(label.find('[', label.find('[') + 1), std::string::npos) << "screen " << s.number << ": one mark";
        }
        if (anyKey) {
            EXPECT_NE(cells(s, 1, 25, 80).find("or press the key in [ ]"), std::string::npos) << "screen " << s.number;
        }
    }
}

// On the interrupt-line screen the availability mark (one row above and two
// columns left of a field) stands beside the top corner of that field's own
// box, with nothing else on its left or below it.
TEST(ScreenCompiler, IrqMarksBesideTheirBoxes) {
    for (const scrc::Screen& s : shippedScreens()) {
        if (s.number != 19) continue;
        for (size_t j = 0; j < 5; ++j) {
            const scrc::Field& f = s.fields[j];
            // For a field at column 10, row 5, the mark is at column 8, row 4. The box corner must
            // then be at 9,4 and its side at 9,5, while 7,4, 7,5 and 8,5 must be blank.
            int col = f.column - 2, row = f.row - 1;
            EXPECT_EQ(cells(s, col + 1, row, 1), "\xDA") << "field " << j + 1;      // the box's top corner
            EXPECT_EQ(cells(s, f.column - 1, f.row, 1), "\xB3") << "field " << j + 1;  // its side
            EXPECT_EQ(cells(s, col - 1, row, 1) + cells(s, col - 1, row + 1, 2), "   ") << "field " << j + 1;
        }
        // Leaving here keeps the failure after the loop for the case that no screen 19 was found.
        return;
    }
    ADD_FAILURE() << "no screen 19";
}

}  // namespace
