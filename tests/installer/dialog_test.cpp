// The dialog runner, the line editor, the output primitives and the start-up
// checks of a whole run.
#include <string>
#include <vector>

#include "installer/dialog.h"
#include "installer/display.h"
#include "installer/screenfile.h"
#include "installer_fixture.h"
#include "pc/bios.h"
#include "pc/host.h"
#include "pc/mouse.h"
#include "tools/scrformat.h"

namespace {

using trevanic::displayState;

class DialogTest : public InstallerTest {
protected:
    // Screen 5: three fields on rows 3, 5 and 7 with the hot keys A, B and A.
    void begin(const std::string& script) {
        start("", script);
        std::vector<scrc::Screen> s(1);
        s[0].number = 5;
        s[0].rows = {"", "", "  Apple", "", "  Banana", "", "  Avocado"};
        s[0].fields = {{3, 3, 5, 0x70, 'A'}, {3, 5, 6, 0x1F, 'B'}, {3, 7, 7, 0x70, 'A'}};
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(scrc::encode(s, bytes, error));
        ASSERT_TRUE(trevanic::LoadScreensFromBytes(bytes.data(), bytes.size()));
        trevanic::InitDisplay();
    }

    std::string row(int r) const {
        std::string text = host->screenText();
        size_t at = 0;
        for (int i = 1; i < r; ++i) at = text.find('\n', at) + 1;
        return text.substr(at, text.find('\n', at) - at);
    }

    static uint8_t attrAt(int col, int row) { return pc::bios::page()[(row - 1) * 160 + (col - 1) * 2 + 1]; }
};

struct DialogCase {
    const char* script;
    int initial;
    int chosen;
};

TEST_F(DialogTest, ChoosesByKeysAndMouse) {
    const DialogCase cases[] = {
        {"key Enter", 1, 1},
        {"key Enter", 0, 3},           // below the first field: the last
        {"key Enter", 9, 1},           // above the last field: the first
        {"key Down Down Enter", 2, 1},  // wraps at the end
        {"key Up Enter", 1, 3},         // and at the start
        {"key Left Right Enter", 2, 2},
        {"key b", 1, 2},                // a hot key returns at once, in either case
        {"key B", 3, 2},
        {"key a", 2, 1},                // the first field with the key
        {"key x z 9\nkey Enter", 2, 2},  // keys without a field are ignored
        {"mouse click 6 4 left\nwait 1", 1, 3},  // a click on a field (the wait is read while the button is polled)
        {"mouse move 4 4\nmouse click 0 79 left\nwait 1", 1, 2},  // outside every field: the one selected last
        // The wheel moves a field a notch, as the arrow keys do, wherever the pointer is.
        {"mouse wheel 0 79 1\nkey Enter", 1, 2},
        {"mouse wheel 0 79 -1\nkey Enter", 1, 3},
        {"mouse wheel 0 79 2\nkey Enter", 2, 1},
        {"mouse wheel 6 4 1\nkey Enter", 1, 2},  // over field 3: the pointer goes along to 2
        {"mouse wheel 0 79 1\nmouse wheel 0 79 1\nmouse wheel 0 79 -1\nkey Enter", 1, 2},
    };
    for (const DialogCase& c : cases) {
        begin(c.script);
        trevanic::ShowScreen(5);
        int chosen = -1;
        try {
            chosen = trevanic::RunDialog(5, c.initial);
        } catch (const pc::ProgramExit&) {
        }
        EXPECT_EQ(chosen, c.chosen) << c.script << " from " << c.initial;
    }
}

TEST_F(DialogTest, HighlightMovesWithTheField) {
    begin("key Down\nkey Enter");
    trevanic::ShowScreen(5);
    EXPECT_EQ(trevanic::RunDialog(5, 1), 2);
    EXPECT_EQ(attrAt(3, 3), 0x07);
    EXPECT_EQ(attrAt(3, 5), 0x1F);
    EXPECT_EQ(attrAt(8, 5), 0x1F);
    EXPECT_EQ(attrAt(9, 5), 0x07);
    EXPECT_EQ(row(5), "  Banana" + std::string(72, ' '));
}

TEST_F(DialogTest, TypedAheadKeysAreDropped) {
    begin("key Enter");
    pc::machine::pushKey('b', 0x30);
    EXPECT_EQ(trevanic::RunDialog(5, 1), 1);
}

// The pointer goes with the highlight the wheel moves, and the field left
// behind loses its colour.
TEST_F(DialogTest, WheelMovesHighlightAndPointer) {
    begin("mouse wheel 0 79 1\nkey Enter");
    EXPECT_TRUE(displayState.hasWheel);
    trevanic::ShowScreen(5);
    EXPECT_EQ(trevanic::RunDialog(5, 1), 2);
    EXPECT_EQ(attrAt(3, 3), 0x07);
    EXPECT_EQ(attrAt(3, 5), 0x1F);
    uint16_t buttons = 0, x = 0, y = 0;
    pc::mouse::getStatus(buttons, x, y);
    EXPECT_EQ(x, (3 - 1) * 8);
    EXPECT_EQ(y, (5 - 1) * 8);
}

struct TextCase {
    const char* name;
    std::vector<uint8_t> text;
    int row;               // the row compared
    std::string expected;  // its first characters
};

TEST_F(DialogTest, ScreenTextRepeatsAndSkips) {
    const TextCase cases[] = {
        {"repeat", {0x41, 0xFE, 0x04, 'b'}, 1, "AAAAAb "},
        {"empty_text_is_a_blank_screen", {}, 1, std::string(80, ' ')},
        {"1e_is_skipped", {'a', 0x1E, 'b'}, 1, "ab "},
        {"rows_fill_by_wrap_around", {'x', 0xFE, 80, 'y'}, 2, "xy "},
        {"repeat_of_a_skipped_byte_writes_it", {'.', 0x1E, 0xFE, 2, '!'}, 1, ".\x1e\x1e!"},
    };
    for (const TextCase& k : cases) {
        start("", "");
        // Byte by byte: g++ 12 takes a range insert into this short vector
        // for a write out of its bounds (-Warray-bounds).
        std::vector<uint8_t> file = {0xFF, 0xFF, 1, 0xFF, 0xFF, 9};
        for (uint8_t b : k.text) file.push_back(b);
        for (int b : {0, 0, 1, 1, 1, 0x70, 0, 0xFF, 0}) file.push_back(uint8_t(b));
        ASSERT_TRUE(trevanic::LoadScreensFromBytes(file.data(), file.size())) << k.name;
        trevanic::InitDisplay();
        trevanic::WriteAt(1, 1, "old text on the screen");
        trevanic::SetAttrRect(1, 1, 2, 80, 0x70);
        trevanic::ShowScreen(9);
        std::string shown;
        for (size_t i = 0; i < k.expected.size(); ++i) shown += char(host->charAt(k.row - 1, int(i)));
        EXPECT_EQ(shown, k.expected) << k.name;
        EXPECT_EQ(attrAt(1, 1), 0x07) << k.name;
        EXPECT_EQ(attrAt(80, 2), 0x07) << k.name;
        EXPECT_FALSE(displayState.cursorShown) << k.name;
    }
}

// The screen compiler's dump of the shipped file shows every screen exactly
// as the installer draws it.
TEST_F(DialogTest, ScreensShowAsDumped) {
    std::string shipped = slurp(BINARY_DIR "/data/TREVANIC.SCR");
    std::vector<uint8_t> bytes(shipped.begin(), shipped.end());
    std::vector<scrc::Screen> screens;
    std::string error;
    ASSERT_TRUE(scrc::decode(bytes, screens, error)) << error;
    start("", "");
    ASSERT_TRUE(trevanic::LoadScreensFromBytes(bytes.data(), bytes.size()));
    trevanic::InitDisplay();
    ASSERT_FALSE(screens.empty());
    for (const scrc::Screen& s : screens) {
        trevanic::ShowScreen(s.number);
        for (int r = 0; r < 25; ++r) {
            std::string want;
            for (int col = 0; col < 80; ++col) want += char(host->charAt(r, col));
            while (!want.empty() && want.back() == ' ') want.pop_back();
            EXPECT_EQ(size_t(r) < s.rows.size() ? s.rows[size_t(r)] : "", want)
                << "screen " << s.number << " row " << r + 1;
        }
    }
}

// Without a mouse driver the dialog and the wait go by keys alone.
TEST_F(DialogTest, WithoutAMouseKeysAlone) {
    mouse = false;
    begin("mouse click 6 4 left\nkey Down\nkey Enter");
    EXPECT_FALSE(displayState.hasMouse);
    trevanic::ShowScreen(5);
    EXPECT_EQ(trevanic::RunDialog(5, 1), 2);
}

// The key after the one that ends the wait is the next one read.
TEST_F(DialogTest, WaitEndsOnAKeyOrAClick) {
    struct Case {
        const char* script;
        bool withMouse;
    } cases[] = {
        {"key x\nkey y", true},
        {"key Up Down x\nkey y", true},                          // arrows do not end it
        {"mouse press 3 3 left\nmouse release 3 3\nkey y", true},
        {"mouse click 3 3 left\nkey x\nkey y", false},          // no driver: the click is lost
        {"mouse wheel 3 3 1\nkey x\nkey y", true},              // the wheel is no button
    };
    for (const Case& k : cases) {
        mouse = k.withMouse;
        begin(k.script);
        trevanic::WaitKeyOrClick();
        EXPECT_EQ(trevanic::ReadKey(), 'y') << k.script;
    }
    mouse = true;
}

struct EditCase {
    const char* start;
    size_t cap;
    const char* script;
    const char* result;
};

TEST_F(DialogTest, LineEditor) {
    const EditCase cases[] = {
        {"C:\\KALDOR", 64, "key Enter", "C:\\KALDOR"},
        {"C:\\KALDOR", 64, "key Esc\ntext \"d:\\\\x\"\nkey Enter", "D:\\X"},
        {"C:\\KALDOR", 64, "key Esc Esc Enter", "C:\\KALDOR"},         // Esc on a blank line restores
        {"C:\\KALDOR", 64, "key Backspace Backspace Enter", "C:\\KALD"},
        {"AB", 64, "key Backspace Backspace Enter\nkey Backspace Enter", "A"},  // Enter on a blank line restores
        {"AB", 64, "key Esc\ntext \"a b\\tc\"\nkey Enter", "ABC"},      // blanks and controls are ignored
        {"", 4, "key Enter\ntext \"abcdef\"\nkey Enter", "ABCD"},      // up to the capacity
    };
    for (const EditCase& c : cases) {
        begin(c.script);
        char s[65] = {};
        trevanic::strAssign(s, c.start);
        EXPECT_TRUE(trevanic::EditLine(9, 10, s, c.cap));
        EXPECT_STREQ(s, c.result) << c.script;
        std::string shown = row(10).substr(8);
        EXPECT_EQ(shown.substr(0, strlen(c.result)), c.result) << c.script;
        EXPECT_EQ(shown.find_first_not_of(' ', strlen(c.result)), std::string::npos) << c.script;
        EXPECT_FALSE(displayState.cursorShown);
    }
}

TEST_F(DialogTest, OutputWrapsOnTheLastRow) {
    begin("");
    trevanic::WriteAt(79, 25, "abcd");
    EXPECT_EQ(row(25).substr(0, 2), "cd");
    EXPECT_EQ(row(25).substr(78), "ab");
    EXPECT_EQ(displayState.cursorRow, 25);
    EXPECT_EQ(displayState.cursorCol, 3);
    trevanic::GotoXY(0, 26);
    EXPECT_EQ(displayState.cursorCol, 3);
    EXPECT_EQ(displayState.cursorRow, 25);
    trevanic::GotoXY(81, 4);
    EXPECT_EQ(displayState.cursorCol, 3);
    EXPECT_EQ(displayState.cursorRow, 4);
    trevanic::WriteCardAt(1, 2, 12345, 3);
    trevanic::WriteCardAt(10, 2, 7, 3);
    EXPECT_EQ(row(2).substr(0, 12), "345        7");
    trevanic::SetAttrRect(24, 1, 3, 1, 0x70);  // reaches past row 25: nothing
    trevanic::SetAttrRect(1, 80, 1, 1, 0x70);
    EXPECT_EQ(attrAt(1, 24), 0x07);
    EXPECT_EQ(attrAt(80, 1), 0x70);
}

// Whole runs in this process, from C:\ with the shipped screens, for what the
// machine profile sets.
class WholeRunTest : public InstallerTest {
protected:
    pc::Profile profile;

    void SetUp() override {
        InstallerTest::SetUp();
        put(c / "TREVANIC.SCR", slurp(BINARY_DIR "/data/TREVANIC.SCR"));
        profile.drives = {{'C', c.string()}};
        profile.lastDrive = 3;
        profile.headless = true;
    }

    int run(const std::string& script) {
        pc::setProfile(profile);
        pc::HeadlessHost host(script);
        char name[] = "Trevanic";
        char* argv[] = {name, nullptr};
        return pc::runHosted(1, argv, trevanic::installerMain, host);
    }

    std::string shown() { return slurp(tmp / "shown.txt"); }
    std::string screenLine() const { return "screen " + (tmp / "shown.txt").string() + "\n"; }
};

TEST_F(WholeRunTest, NoHardDiskChangesNothing) {
    profile.lastDrive = 2;
    // An arrow key does not end the wait for any key.
    EXPECT_EQ(run("key Down\n" + screenLine() + "key Enter"), 0);
    EXPECT_NE(shown().find("needs a computer with a hard disk"), std::string::npos) << shown();
    EXPECT_FALSE(fs::exists(c / "config.sys"));
}

TEST_F(WholeRunTest, VideoModeIsRestored) {
    struct Case {
        pc::Adapter adapter;
        int mode, used;
    } cases[] = {{pc::Adapter::vga, 4, 3}, {pc::Adapter::vga, 1, 3}, {pc::Adapter::mda, 7, 7}, {pc::Adapter::vga, 2, 2}};
    for (const Case& k : cases) {
        profile.adapter = k.adapter;
        profile.initialMode = k.mode;
        EXPECT_EQ(run(screenLine() + "key q"), 0);
        EXPECT_NE(shown().find("From which drive does this computer start?"), std::string::npos) << k.mode;
        EXPECT_EQ(displayState.mode, k.used) << k.mode;
        EXPECT_EQ(displayState.videoMem, k.used == 7 ? 0xB000 : 0xB800) << k.mode;
        EXPECT_EQ(pc::bios::getVideoMode(), k.mode) << "restored";
    }
}

TEST_F(WholeRunTest, InstallsOnADiskette) {
    fs::path suite = c / "KALDOR";
    put(suite / "TREVANIC.SCR", slurp(c / "TREVANIC.SCR"));
    fs::remove(c / "TREVANIC.SCR");
    put(suite / "TORVELD.SYS", "the driver\r\n");
    profile.drives = {{'A', a.string()}, {'C', c.string()}};
    // A program starts in the directory that holds the host's current one.
    fs::path here = fs::current_path();
    fs::current_path(suite);
    int status = run("key a\nkey Enter\nkey n\nkey Enter\nkey Enter\n");
    fs::current_path(here);
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(trevanic::installerState.installDir, "C:\\KALDOR\\");
    EXPECT_EQ(slurp(a / "TORVELD.SYS"), "the driver\r\n");
    EXPECT_EQ(slurp(a / "config.sys"), "DEVICE=A:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30\r\n\x1a");
    EXPECT_FALSE(fs::exists(c / "config.sys"));
}

// From a directory so deep that the screen file's name would be cut short,
// the installer finds no screen file rather than a file of the shorter name.
TEST_F(WholeRunTest, ScreenFileNameTooLong) {
    struct Case {
        size_t dirLength;
        bool runs;
    } cases[] = {{48, true}, {50, false}};
    for (const Case& k : cases) {
        fs::path deep = c / std::string(k.dirLength, 'D');
        put(deep / "TREVANIC.SCR", slurp(c / "TREVANIC.SCR"));
        put(deep / "TREVANIC.S", slurp(c / "TREVANIC.SCR"));
        fs::path here = fs::current_path();
        fs::current_path(deep);
        int status = run(screenLine() + "key q");
        fs::current_path(here);
        EXPECT_EQ(status, 0) << k.dirLength;
        EXPECT_EQ(shown().find("From which drive") != std::string::npos, k.runs) << k.dirLength;
        EXPECT_EQ(shown().find("You need to run the installation from the directory") != std::string::npos, !k.runs)
            << k.dirLength;
        fs::remove_all(deep);
    }
}

TEST_F(WholeRunTest, IncompleteScreenFile) {
    std::string shipped = slurp(c / "TREVANIC.SCR");
    struct Case {
        const char* name;
        int screen, fields;  // the screen changed: -1 fields removes it
        bool runs;
    } cases[] = {
        {"screen_40_missing", 40, -1, false},
        {"screen_8_with_a_fourth_field", 8, 4, false},
        {"screen_12_with_three_fields", 12, 3, false},
        {"screen_33_with_a_third_field", 33, 3, true},
        {"screen_26_with_two_fields", 26, 2, true},
    };
    for (const Case& k : cases) {
        std::vector<scrc::Screen> screens;
        std::string error;
        ASSERT_TRUE(scrc::decode(std::vector<uint8_t>(shipped.begin(), shipped.end()), screens, error));
        for (size_t i = 0; i < screens.size(); ++i)
            if (screens[i].number == k.screen) {
                if (k.fields < 0) screens.erase(screens.begin() + long(i));
                else screens[i].fields.resize(size_t(k.fields), scrc::Field{1, 24, 1, 0x70, 0});
                break;
            }
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(scrc::encode(screens, bytes, error)) << error;
        put(c / "TREVANIC.SCR", std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(run(screenLine() + "key q"), 0) << k.name;
        EXPECT_EQ(shown().find("DRYROT! Internal error reading .SCR file") == std::string::npos, k.runs) << k.name;
        EXPECT_EQ(shown().find("From which drive") != std::string::npos, k.runs) << k.name;
    }
}

}  // namespace
