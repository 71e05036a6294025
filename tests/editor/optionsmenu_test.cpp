// The options menu: which options it shows, their texts and hot letters.
#include "display_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

#include "editor/config/inifile.h"
#include "editor/config/optionsmenu.h"
#include "editor/config/setoption.h"

namespace mvqn::test {
namespace {

// Fixture for tests that build the menu and look at its record without running it. The ini file
// state is set up once the display exists.
class OptMenu : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        initIniFile();
    }
    // Starts at 1 because entry 0 is the title, so index 0 of the result is menu entry 1.
    static std::vector<std::string> items(const Menu* m) {
        std::vector<std::string> out;
        for (int i = 1; i < m->entryCount; ++i) out.push_back(m->entryText[i]);
        return out;
    }
    static int optionIndex(const char* name) {
        for (int i = 0; i < kOptionCount; ++i)
            if (std::strcmp(optionTable[i].name, name) == 0) return i;
        return -1;
    }
};

TEST_F(OptMenu, ShownInTableOrder) {
    Window* w = freshWindow("text\r\n", 1, 0, 23, 79);
    ASSERT_NE(w, nullptr);
    // The colour items print these bytes in hex, one after the other: text 1E and selection 71
    // become "1E71"; banner 30, border 03 and elevator 0B become "30030B".
    w->attrText = 0x1E, w->attrSelection = 0x71;
    w->attrBanner = 0x30, w->attrBorder = 0x03, w->attrElevator = 0x0B;
    const Menu* m = buildOptionsMenu(w);
    EXPECT_STREQ(m->entryText[0], "Options");
    EXPECT_EQ(m->entryCommand[0], 31);
    EXPECT_EQ(m->entryHotkey[0], -1);
    const std::vector<std::string> want = {
        "autoIndent is on", "overType is off", "ignoreCase = 1", "pathNames is on",
        "43lines is off", "centerMenus is off", "readOnly is off", "rightMargin = 999",
        "tabWidth = 8", "helpMode = 1", "fileSort = 1", "searchMode = 0",
        "linesOverFind = 4", "scrollRate = 1", "textColors = 1E71", "borderColors = 30030B",
        "msgColors = 070FF007", "Redefine ...",
    };
    EXPECT_EQ(items(m), want);
    // An item's command is 1000 plus its index in optionTable. The options shown here are the
    // first 18 of the table without a gap, so entry e has index e - 1: tabWidth, entry 9, gives
    // 1008.
    for (int e = 1; e < m->entryCount; ++e) EXPECT_EQ(m->entryCommand[e], 1000 + e - 1) << e;
}

TEST_F(OptMenu, HotLettersFromTable) {
    const Menu* m = buildOptionsMenu(nullptr);
    const struct {
        int entry;
        int hot;
        char letter;
    } cases[] = {{1, 5, 'I'}, {2, 1, 'o'}, {3, 7, 'C'}, {4, -1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(m->entryHotkey[c.entry], c.hot) << c.entry;
        // Entry 4 has no hot letter and holds -1, which must not be used as an index. The others
        // count from 1, hence the - 1 on the text.
        if (c.hot > 0) {
            EXPECT_EQ(m->entryText[c.entry][c.hot - 1], c.letter) << c.entry;
        }
    }
}

TEST_F(OptMenu, NoWindowNoColourItems) {
    const auto shown = items(buildOptionsMenu(nullptr));
    // Textcolors, borderColors and msgColors need a window's attributes, so 18 items become 15.
    // The size is asserted first because the lines below index into the list.
    ASSERT_EQ(shown.size(), 15u);
    EXPECT_EQ(shown[13], "scrollRate = 1");
    EXPECT_EQ(shown[14], "Redefine ...");
}

TEST_F(OptMenu, UnixModeShownAsNumber) {
    setOption(optionIndex("43lines"), "1", nullptr);
    setOption(optionIndex("tabWidth"), "0", nullptr);
    auto shown = items(buildOptionsMenu(nullptr));
    // Setting 43lines to 1 leaves it off, and a tab width of 0 is raised to 1; the menu shows the
    // stored values and not the texts given.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "43lines is off"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "tabWidth = 1"), 1);
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const std::string& s) { return s.rfind("unixMode", 0) == 0; }), 0);
    // As the ini reader does for a name that begins with "unix".
    const int u = optionIndex("unixMode");
    // The kind decides whether unixMode appears at all: hidden before, it is listed as a number
    // from here on.
    optionTable[u].kind = kKindNumber;
    setOption(u, "2", nullptr);
    shown = items(buildOptionsMenu(nullptr));
    EXPECT_EQ(shown.back(), "unixMode = 2");
    // Entry 16 follows the 15 items shown without a window. Its command comes from the table index
    // u, because options left out in between make the entry number useless for that.
    EXPECT_EQ(buildOptionsMenu(nullptr)->entryCommand[16], 1000 + u);
}

TEST_F(OptMenu, TextsBehindFillCount) {
    stringStoreFill = 100;
    const Menu* m = buildOptionsMenu(nullptr);
    // The item texts are written behind the used part of the store without being counted as used,
    // so building a menu again takes no further room.
    EXPECT_EQ(stringStoreFill, 100);
    EXPECT_EQ(m->entryText[1], stringStore + 100);
    // A store with no room left stops adding items, and says so.
    stringStoreFill = kStringStoreSize - 40;
    host->queue("key Space");
    const Menu* full = buildOptionsMenu(nullptr);
    // With 40 bytes left, "autoIndent is on" takes 17 with its terminator and "overType is off"
    // 16. The 7 that remain cannot hold "ignoreCase = 1", so the list ends early but is not empty.
    EXPECT_LT(full->entryCount, 5);
    EXPECT_GT(full->entryCount, 1);
    // The terminator of every text must lie inside the store as well.
    for (int e = 1; e < full->entryCount; ++e)
        EXPECT_LE(full->entryText[e] + std::strlen(full->entryText[e]), stringStore + kStringStoreSize - 1);
}

// The whole command through the pop-up menu and the prompt line.
class OptCommand : public OptMenu {
protected:
    void SetUp() override {
        OptMenu::SetUp();
        w = freshWindow("text\r\n", 1, 0, 23, 79);
        ASSERT_NE(w, nullptr);
    }
    // Runs command 63 on the script; false when the script ran out first.
    bool options(const std::string& script, Window* window) {
        EXPECT_TRUE(host->queue(script));
        try {
            optionsMenu(window);
            return true;
        } catch (const pc::ProgramExit&) {
            // A menu still waiting for input when the script ends leaves through this exception.
            // Turned into false, it fails the caller's assertion in place of ending the test
            // program.
            return false;
        }
    }
    // Gives a complete script line with its newline, so it can be put between other steps to catch
    // the screen while a prompt or page is open.
    std::string shot(const std::string& name) { return "screen " + (dir / name).string() + "\n"; }
    std::string snap(const std::string& name) {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    Window* w = nullptr;
};

TEST_F(OptCommand, HotLetters) {
    // Each call opens the menu anew. A switch such as overType changes as soon as its hot letter
    // is typed, while a number such as ignoreCase asks for a value first.
    ASSERT_TRUE(options("text \"o\"\n", w));
    EXPECT_EQ(overType, 1);
    ASSERT_TRUE(options("text \"I\"\n", w));  // a capital hot letter too
    EXPECT_EQ(autoIndent, 0);
    ASSERT_TRUE(options("text \"c\"\n" + shot("ask.txt") + "text \"0\"\nkey Enter\n", w));
    EXPECT_EQ(ignoreCase, 0);
    EXPECT_NE(snap("ask.txt").find("New value for option `ignoreCase': 1"), std::string::npos);
}

TEST_F(OptCommand, NumbersFromPrompt) {
    // The first Down highlights item 1, so nine of them reach item 9, tabWidth.
    const std::string down9 = "key Down Down Down Down Down Down Down Down Down\n";
    ASSERT_TRUE(options(down9 + "key Enter\ntext \"0\"\nkey Enter\n", w));
    EXPECT_EQ(tabWidth, 1);
    ASSERT_TRUE(options(down9 + "key Enter\ntext \"12\"\nkey Enter\n", w));
    EXPECT_EQ(tabWidth, 12);
    // Escape at the prompt keeps the 12 set just before, and the message line says so.
    ASSERT_TRUE(options(down9 + "key Enter\nkey Esc\n", w));
    EXPECT_EQ(tabWidth, 12);
    EXPECT_NE(host->screenText().find("Option value not changed"), std::string::npos);
}

TEST_F(OptCommand, FortyThreeLinesAndEscape) {
    // Five Downs reach 43lines, which stays off when chosen.
    ASSERT_TRUE(options("key Down Down Down Down Down\nkey Enter\n", w));
    EXPECT_EQ(lines43, 0);
    ASSERT_TRUE(options("key Esc\n", w));
    EXPECT_EQ(overType, 0);
    EXPECT_EQ(autoIndent, 1);
}

// Up from an unhighlighted menu goes to the last item, 18, so four Ups reach 15. On the page, the
// typed 1E is stored in the window's text attribute; Enter ends the page, and the last Esc in the
// script is there for whatever still waits.
TEST_F(OptCommand, ColourItemOpensPage) {
    // textColors is item 15; the page ends at once with Enter.
    ASSERT_TRUE(options("key Up Up Up Up\nkey Enter\n" + shot("page.txt") + "text \"1E\"\nkey Enter\nkey Esc\n", w));
    EXPECT_NE(snap("page.txt").find("Select a display part color to change"), std::string::npos);
    EXPECT_EQ(w->attrText, 0x1E);
    // Without a window the last item is Redefine ..., which does nothing.
    ASSERT_TRUE(options("key Up\nkey Enter\n", nullptr));
}

}  // namespace
}  // namespace mvqn::test
