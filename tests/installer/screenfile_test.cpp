// Loading the screen file: its layout, its limits and its damaged forms.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "installer/screenfile.h"
#include "tools/scrformat.h"

namespace trevanic {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds screen files byte by byte and loads them into the installer's global screen table, then
// checks what was accepted and what GetScreen() and GetField() return. A file is FF FF and a
// screen count, followed by that many screens, and cat() joins such pieces. The same case list
// also goes through the screen compiler's decoder, so the two readers must agree on each form. The
// last test checks the built screen file against the field counts listed for the installer's
// screens.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A screen: header, text, text end, one field record and its end.
Bytes screen(uint8_t k, const Bytes& text, int fields = 1) {
    // screen(7, {'x'}) gives FF FF 07, 78, 00 00, then 01 02 03 70 41, FF and a closing 00, 13
    // bytes in all. Keep fields at 1 or more, since the FF that ends the list is written with the
    // last field.
    Bytes out = {0xFF, 0xFF, k};
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), {0, 0});
    for (int j = 1; j <= fields; ++j) {
        // The first byte is the field's own number, which lets a test tell one field from another.
        out.insert(out.end(), {uint8_t(j), 2, 3, 0x70, 'A'});
        out.push_back(j == fields ? 0xFF : 0x00);
    }
    out.push_back(0);
    return out;
}

// The table is global, so it is emptied first; otherwise screens from an earlier test could pass
// for newly loaded ones. The loaded screens stay until the next FreeScreens().
bool load(const Bytes& b) {
    FreeScreens();
    return LoadScreensFromBytes(b.data(), b.size());
}

struct FileCase {
    const char* name;
    Bytes bytes;
    bool loads;
};

// The limits are tested from both sides: 1920 text bytes load and 1921 do not, 80 fields load and
// 81 do not, screen 199 loads and 200 does not. FE marks a repeat, so it needs a byte before it
// and a count after it. Bytes after the last counted screen are ignored, and the byte after a
// field list's FF may be missing at the end of the file.
const std::vector<FileCase>& fileCases() {
    static const std::vector<FileCase> cases = {
        {"no_screens", {0xFF, 0xFF, 0}, true},
        {"empty_text", cat({{0xFF, 0xFF, 1}, screen(7, {})}), true},
        {"bytes_after_the_end", cat({{0xFF, 0xFF, 1}, screen(7, {'x'}), {1, 2, 3, 0xFF, 0}}), true},
        {"no_last_ignored_byte", cat({{0xFF, 0xFF, 1}, {0xFF, 0xFF, 7, 'x', 0, 0, 1, 1, 1, 7, 0, 0xFF}}), true},
        {"eighty_fields", cat({{0xFF, 0xFF, 1}, screen(9, {'x'}, 80)}), true},
        {"text_of_1920_bytes", cat({{0xFF, 0xFF, 1}, screen(9, Bytes(1920, 'x'))}), true},
        {"screen_199", cat({{0xFF, 0xFF, 1}, screen(199, {'x'})}), true},
        {"bad_file_header", {0xFF, 0xFE, 0}, false},
        {"empty_file", {}, false},
        {"bad_screen_header", cat({{0xFF, 0xFF, 1}, {0xFF, 0x00, 7, 0, 0, 1, 1, 1, 7, 0, 0xFF, 0}}), false},
        {"separator_01", cat({{0xFF, 0xFF, 1}, {0xFF, 0xFF, 7, 'x', 0, 0, 1, 1, 1, 7, 0, 0x01, 0}}), false},
        {"text_end_single_00", cat({{0xFF, 0xFF, 1}, {0xFF, 0xFF, 7, 'x', 0, 5, 1, 1, 1, 7, 0, 0xFF, 0}}), false},
        {"screen_0", cat({{0xFF, 0xFF, 1}, screen(0, {'x'})}), false},
        {"screen_200", cat({{0xFF, 0xFF, 1}, screen(200, {'x'})}), false},
        {"text_of_1921_bytes", cat({{0xFF, 0xFF, 1}, screen(9, Bytes(1921, 'x'))}), false},
        {"eighty_one_fields", cat({{0xFF, 0xFF, 1}, screen(9, {'x'}, 81)}), false},
        {"repeat_as_first_byte", cat({{0xFF, 0xFF, 1}, screen(9, {0xFE, 4})}), false},
        {"repeat_without_count", cat({{0xFF, 0xFF, 1}, screen(9, {'A', 0xFE, 3, 0xFE})}), false},
        {"fewer_screens", cat({{0xFF, 0xFF, 2}, screen(7, {'x'})}), false},
        {"ends_in_the_text", {0xFF, 0xFF, 1, 0xFF, 0xFF, 7, 'a', 'b'}, false},
        {"ends_in_a_field_list", {0xFF, 0xFF, 1, 0xFF, 0xFF, 7, 'a', 0, 0, 1, 1, 1, 7, 0, 0}, false},
    };
    return cases;
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class ScreenLoad : public ::testing::TestWithParam<FileCase> {};

// The screen compiler's dump reads through the same reader and agrees.
TEST_P(ScreenLoad, Accepts) {
    const FileCase& c = GetParam();
    EXPECT_EQ(load(c.bytes), c.loads) << c.name;
    std::vector<scrc::Screen> screens;
    std::string error;
    EXPECT_EQ(scrc::decode(c.bytes, screens, error), c.loads) << c.name << ": " << error;
    EXPECT_EQ(error.empty(), c.loads) << c.name;
    // Looks up each decoded screen in the table that load() filled above, so the order of the two
    // readers matters.
    for (const scrc::Screen& s : screens) EXPECT_EQ(size_t(GetScreen(s.number).fieldCount), s.fields.size());
}

// GoogleTest uses these names as test names, so each case name must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, ScreenLoad, ::testing::ValuesIn(fileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenFile, EntriesHoldTextAndFields) {
    ASSERT_TRUE(load(cat({{0xFF, 0xFF, 2}, screen(7, {0x41, 0xFE, 0x04}, 3), screen(3, {})})));
    EXPECT_EQ(screenCount, 2);
    const ScreenEntry& e = GetScreen(7);
    ASSERT_NE(e.text, nullptr);
    // The repeat stays packed: 41 FE 04 counts as three bytes, not as its expanded length.
    EXPECT_EQ(e.textLength, 3);
    EXPECT_EQ(e.fieldCount, 3);
    uint16_t c, r, w, a, h;
    ASSERT_TRUE(GetField(7, 3, c, r, w, a, h));
    EXPECT_EQ(c, 3);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(a, 0x70);
    EXPECT_EQ(h, 'A');
    // Fields count from 1, so field 4 of three is refused, as is any field of a screen that was
    // not loaded.
    EXPECT_FALSE(GetField(7, 4, c, r, w, a, h));
    EXPECT_FALSE(GetField(5, 1, c, r, w, a, h));
    EXPECT_EQ(GetScreen(3).textLength, 0);
    // An empty screen still has a text pointer, which tells it from an absent one, whose pointer
    // is null.
    EXPECT_NE(GetScreen(3).text, nullptr);
    EXPECT_EQ(GetScreen(5).text, nullptr);
    FreeScreens();
    EXPECT_EQ(GetScreen(7).text, nullptr);
    EXPECT_EQ(screenCount, 0);
}

// Loading is not undone on failure: screen 7 is stored before the bad number 0 stops the read, so
// a caller can be left with part of a file.
TEST(ScreenFile, FailureKeepsTheScreensBefore) {
    EXPECT_FALSE(load(cat({{0xFF, 0xFF, 2}, screen(7, {'x'}), screen(0, {'y'})})));
    EXPECT_NE(GetScreen(7).text, nullptr);
}

// The second screen has more text but fewer fields than the first, so a mix of the two would show
// in one of the counts.
TEST(ScreenFile, SecondReadReplacesFirst) {
    ASSERT_TRUE(load(cat({{0xFF, 0xFF, 2}, screen(7, {'x'}, 2), screen(7, {'y', 'z'}, 1)})));
    EXPECT_EQ(GetScreen(7).textLength, 2);
    EXPECT_EQ(GetScreen(7).fieldCount, 1);
}

// The compiled screens: every screen the installer uses, with its fields.
TEST(ScreenFile, ShippedScreensAreComplete) {
    std::ifstream in(BINARY_DIR "/data/TREVANIC.SCR", std::ios::binary);
    ASSERT_TRUE(in) << "the build makes data/TREVANIC.SCR";
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(load(b));
    // Pairs of screen number and exact field count. Adding or removing a field in one of these
    // screens means changing its pair here.
    const int need[][2] = {{6, 2},  {8, 3},  {12, 4}, {16, 2}, {19, 7}, {25, 4}, {26, 1}, {27, 1},
                           {32, 3}, {33, 2}, {34, 1}, {35, 3}, {37, 2}, {38, 4}, {40, 2}, {43, 3}};
    for (const auto& n : need) {
        EXPECT_NE(GetScreen(n[0]).text, nullptr) << "screen " << n[0];
        EXPECT_EQ(GetScreen(n[0]).fieldCount, n[1]) << "screen " << n[0];
    }
    FreeScreens();
}

}  // namespace
}  // namespace trevanic
