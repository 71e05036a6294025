/*
 * Writes settings files onto the test drive, lets readSettings parse them, and checks the option
 * variables, key tables, colours and menus they set, together with what the console said.
 * IniFile::read does the writing and returns only the console text of that call. Options and
 * tables are globals that keep their values between reads, so the tests that loop over many inputs
 * must run the init functions before each one. An item that reports an error may wait for a key,
 * which has to be queued before the read. The later tests hold the shipped settings file and the
 * built-in defaults to their expected contents.
 */
#include <cctype>
#include <cstring>
#include <functional>

#include "edtext_fixture.h"
#include "editor/core/session.h"

namespace mvqn {
namespace {

class IniFile : public EdText {
protected:
    // Reads the settings from these files; returns what the console said.
    std::string read(const std::string& main, const char* local = nullptr, int expectResult = 0) {
        // The main file is always rewritten, the local one only when given. A local file from an
        // earlier call in the same test therefore stays and is read again.
        put("mvqn.ini", main);
        if (local) put("qnlocal.ini", local);
        // The console text accumulates over the whole test, so its length is noted here to cut off
        // what was said earlier.
        size_t before = host->console().size();
        EXPECT_EQ(readSettings(), expectResult);
        return host->console().substr(before);
    }
};

// A dash starts a comment that runs to the end of the line: "tabWidth=3 -x tabWidth=9" gives 3,
// while a setting on the line after a comment counts. Values out of range are pulled to the
// nearest limit, as buffers=2 becomes 5 and buffers=1000 becomes 300.
TEST_F(IniFile, ItemsSetOptionsAndTables) {
    struct Case {
        // A leading zero in a k item selects the extended table, so k060 sets entry 60 there. The
        // two digits of b11 and t12 count as first times eight plus second, giving entries 9 and
        // 10. A command of -1 is stored as 31.
        const char* ini;
        // Several results are packed into one number by decimal places. "UnixMode=2" expects 24,
        // mode 2 and kind 4, while "unixMode=2" expects 21, so the case of the first letter
        // decides the kind.
        std::function<int()> value;
        // For colours the leading digits are the set count. "textColors=0770;1F70,4E70" expects
        // 2111: two sets, then one digit for each matching colour. Without the ";" the first pair
        // serves both as the base and as set 1, so "0770,1F70" also makes two sets.
        int expect;
    } cases[] = {
        {"TABWIDTH=0", [] { return tabWidth; }, 1},
        {"tabWidthX=3", [] { return tabWidth; }, 3},
        {"tabWidth=3 -x tabWidth=9\n", [] { return tabWidth; }, 3},
        {"-- tabWidth=9\ntabWidth=5", [] { return tabWidth; }, 5},
        {"UnixMode=2", [] { return unixMode * 10 + optionTable[29].kind; }, 24},
        {"unixMode=2", [] { return unixMode * 10 + optionTable[29].kind; }, 21},
        {"autoIndent=yes", [] { return autoIndent; }, 1},
        {"autoIndent=0 autoIndent=1", [] { return autoIndent; }, 1},
        {"autoIndent=on", [] { return autoIndent; }, 0},
        {"43lines=1", [] { return lines43; }, 0},
        {"buffers=2", [] { return buffers; }, 5},
        {"buffers=1000", [] { return buffers; }, 300},
        {"undoSize=0", [] { return undoSize; }, 4},
        {"noRecurse=y", [] { return noRecurse; }, 1},
        {"k17=49", [] { return asciiCommandTable[17]; }, 49},
        {"k060=48", [] { return extendedCommandTable[60]; }, 48},
        {"k27=-1", [] { return asciiCommandTable[27]; }, 31},
        {"k200=5", [] { return asciiCommandTable[127] * 1000 + asciiCommandTable[0]; }, 1001},
        {"b11=39", [] { return clickCommandTable[9]; }, 39},
        {"B02=-1", [] { return clickCommandTable[2]; }, 31},
        {"m3=70 n8=10 m9=5", [] { return gestureTables[0][3] * 100 + gestureTables[1][8]; }, 7010},
        {"q1=200 q2=50 q7=30", [] { return gestureSteep * 10000 + gestureMiddle * 100 + gestureShallow; }, 2005030},
        {"t01=65", [] { return menuLineCommandTable[1] * 10 + menuLineCount; }, 651},
        {"t12=51 t82=52", [] { return menuLineCommandTable[10] * 1000 + menuLineCommandTable[34] * 10 + menuLineCount; },
         51522},
        {"l01=65", [] { return menuLineCount; }, -1},
        {"wtrm=5", [] { return cornerCommandTable[3]; }, 5},
        {"wblx=6", [] { return cornerCommandTable[4]; }, 6},
        {"wxxr=7 wxxl=8", [] { return cornerCommandTable[9] * 10 + cornerCommandTable[8]; }, 78},
        {"wTRM=9", [] { return cornerCommandTable[8]; }, 9},  // only lower case names a corner
        {"c201=\"hello\"", [] { return std::strcmp(redefinitionTable[1], "hello") == 0; }, 1},
        {"filePattern=*.TXT", [] { return std::strcmp(defaultPattern, "*.TXT") == 0; }, 1},
        {"msgColors=1E2F4F30",
         [] { return displayAttr[partInfoMsgs] == 0x1E && displayAttr[partUserInput] == 0x2F &&
                     displayAttr[partErrorMsgs] == 0x4F && displayAttr[partTopLine] == 0x30; }, 1},
        {"textColors=0770;1F70,4E70",
         [] { return textSetCount * 1000 + (colourSets[1].text == 0x1F) * 100 + (colourSets[2].text == 0x4E) * 10 +
                     (colourSets[0].text == 0x07); }, 2111},
        {"textColors=0770,1F70",
         [] { return textSetCount * 100 + (colourSets[1].text == 0x07) * 10 + (colourSets[2].text == 0x1F); }, 211},
        {"textColors=1F", [] { return textSetCount * 100 + displayAttr[partText]; }, 107},  // too short: nothing
        // No sets after the ";": the count is 0, so the base pair is the one set.
        {"textColors=0770;1F70,4E70 textColors=1E70;",
         [] { return textSetCount * 100 + (colourSets[1].text == 0x1E) * 10 + (colourSets[1].selection == 0x70); },
         111},
        {"borderColors=70070F;1E1F2F,707070 borderColors=71070F;",
         [] { return borderSetCount * 100 + (colourSets[1].banner == 0x71) * 10 + (colourSets[1].elevator == 0x0F); },
         111},
        {"borderColors=1E1F2F;707070",
         [] { return borderSetCount * 100 + (colourSets[0].banner == 0x1E) * 10 + (colourSets[1].border == 0x70); },
         111},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        // SetUp runs once for the whole table, so each case has to be put back to the defaults
        // here, or it would see the values of the case before.
        initOptions();
        initKeyTables();
        initIniFile();
        initScreen();
        initSession();
        // None of these items is reported, not even the ones without effect, such as k200=5, whose
        // code lies beyond the ASCII table.
        EXPECT_EQ(read(c.ini), "");
        EXPECT_EQ(c.value(), c.expect);
    }
}

TEST_F(IniFile, BadItemsAreReportedOnTheConsole) {
    // The expected text is the complete console output of the read, including the prompt to press
    // a key.
    struct Case {
        const char* ini;
        const char* local;
        const char* said;
        // One key is queued for each wait. The command redefinition message is the one that does
        // not wait.
        int keyWaits;
        int tab = 8;  // tabWidth afterwards
    } cases[] = {
        {"novalue", nullptr,
         "Missing '=' in mvqn.ini (line 1) item: \"novalue\"\r\nPress any key to continue\r\n", 1},
        {"", "\n\nfoo=1", "Unknown option name [foo] in qnlocal.ini (line 3)\r\nPress any key to continue\r\n", 1},
        {"t01=50 l01=51", nullptr, "Mixing top and bottom menus in mvqn.ini\r\nPress any key to continue\r\n", 1},
        {"c100=x", nullptr, "command 100 redefinition is out of range.\r\n", 0},
        {"[17 tabWidth=3", nullptr, "Menu number 17 is out of range\r\nPress any key to continue\r\n", 1, 3},
        {"[2 \"T\"=31 \"A\" tabWidth=2", nullptr,
         "Missing '=' in mvqn.ini item: \"\"A\"\"\r\nPress any key to continue\r\n", 1, 2},
        {"\"quoted item\"", nullptr,
         "Missing '=' in mvqn.ini (line 1) item: \"\"quoted item\"\"\r\nPress any key to continue\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        initOptions();
        initKeyTables();
        // The local file of an earlier case would otherwise be read again, and its unknown option
        // reported a second time.
        fs::remove(tmp / "qnlocal.ini");
        for (int i = 0; i < c.keyWaits; ++i) keys("key Enter");
        EXPECT_EQ(read(c.ini, c.local), c.said);
        // The items after a bad menu header or a broken menu are ordinary items.
        EXPECT_EQ(tabWidth, c.tab);
    }
}

// The first item fixes the side and with it the sign of the count. Here t01 makes it positive, and
// l01 and t02 each add one, giving 3, although l01 reuses entry 1. An l item on its own counts to
// -1.
TEST_F(IniFile, MixedMenuLineSidesCountForTheFirstSide) {
    keys("key Enter");
    read("t01=50 l01=51 t02=52");
    EXPECT_EQ(menuLineCount, 3);
    EXPECT_EQ(menuLineCommandTable[1], 51);  // the binding itself is kept
}

TEST_F(IniFile, MenusAreReadIntoTheStringStore) {
    // Each entry is a quoted text, a command and an optional hot letter position. A doubled quote
    // stands for one quote character, and the two spaces in "Find  it" are kept. Entry 0 is the
    // title.
    read("[3 \"Search\"=31 \"Find  it\"=19,1 \"Say \"\"hi\"\"\"=27,6 \"NoHot\"=20 \"Far\"=21,9 \"Zero\"=22,0 ]"
         " tabWidth=4");
    Menu* m = menuTable[3];
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->entryCount, 6);
    const char* texts[] = {"Search", "Find  it", "Say \"hi\"", "NoHot", "Far", "Zero"};
    int16_t commands[] = {31, 19, 27, 20, 21, 22};
    // Positions count from 1 in the stored text, after doubled quotes are reduced, so 6 in Say
    // "hi" is the h. No position, 0, or one past the end (9 in "Far") gives -1.
    int16_t hot[] = {-1, 1, 6, -1, -1, -1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(m->entryText[i], texts[i]) << i;
        EXPECT_EQ(m->entryCommand[i], commands[i]) << i;
        EXPECT_EQ(m->entryHotkey[i], hot[i]) << i;
        // The entry pointers must lie inside stringStore, since the menu record holds no text of
        // its own.
        EXPECT_GE(m->entryText[i], stringStore);
        EXPECT_LT(m->entryText[i], stringStore + kStringStoreSize);
    }
    EXPECT_EQ(tabWidth, 4);
    EXPECT_EQ(menuTable[2], nullptr);
}

// The second definition fills the entries from 0 again and sets the count anew: 2, not 3 and not
// 5. Its title command -1 is stored as 31.
TEST_F(IniFile, ASecondDefinitionReplacesTheEntriesAndKeepsTheRecord) {
    read("[3 \"One\"=31 \"a\"=1,1 \"b\"=2,1 ] [3 \"Two\"=-1 \"c\"=3,1 ]");
    Menu* m = menuTable[3];
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->entryCount, 2);
    EXPECT_STREQ(m->entryText[0], "Two");
    EXPECT_EQ(m->entryCommand[0], 31);
    EXPECT_STREQ(m->entryText[1], "c");
}

// The title and 29 items make 30 entries. The first 24 are stored, so the last index, 23, holds
// "item23". The surplus must still be consumed up to the bracket, or tabWidth after it would not
// be read.
TEST_F(IniFile, AtMost24EntriesAreStored) {
    std::string ini = "[1 \"Title\"=31";
    for (int i = 1; i < 30; ++i) {
        ini += numbered(" \"item", i, "\"=");
        ini += numbered("", i, ",1");
    }
    ini += " ] tabWidth=6";
    read(ini);
    EXPECT_EQ(menuTable[1]->entryCount, 24);
    EXPECT_STREQ(menuTable[1]->entryText[23], "item23");
    EXPECT_EQ(tabWidth, 6);
}

// Menu 1 takes 24 entries and menu 2 another 16 whole ones, together 40 * 201 = 8040 bytes. The
// 17th entry of menu 2 gets what is left.
TEST_F(IniFile, AFullStringStoreCutsTheTextAndEndsTheMenu) {
    const std::string entry = " \"" + std::string(200, 'x') + "\"=5,1";  // 201 bytes in the store
    std::string ini = "[1";
    for (int i = 0; i < 24; ++i) ini += entry;
    ini += " ] [2";
    for (int i = 0; i < 17; ++i) ini += entry;  // the 17th no longer fits
    ini += " ] tabWidth=7";
    // Two waits: one for the full store, one for the closing bracket. The menu has already ended
    // when the bracket is reached, so it is read as an ordinary item without "=".
    keys("key Enter\nkey Enter");
    std::string said = read(ini);
    EXPECT_EQ(said, "Press any key to continue\r\n"
                    "Missing '=' in mvqn.ini (line 1) item: \"]\"\r\nPress any key to continue\r\n");
    EXPECT_EQ(stringStoreFill, kStringStoreSize);
    Menu* m = menuTable[2];
    ASSERT_EQ(m->entryCount, 17);
    // What remains after 40 whole entries, less one byte for the terminating zero. The cut entry
    // still counts as the 17th.
    EXPECT_EQ(std::strlen(m->entryText[16]), size_t(kStringStoreSize - 40 * 201 - 1));
    EXPECT_EQ(tabWidth, 7);
}

// An empty main file is a valid one and gives 0. A missing one gives 1 and leaves the console
// silent, so the caller has only the result to go by.
TEST_F(IniFile, MissingMainFileIsReported) {
    EXPECT_EQ(read("", nullptr, 0), "");
    fs::remove(tmp / "mvqn.ini");
    EXPECT_EQ(readSettings(), 1);
    EXPECT_EQ(host->console(), "");
}

class IniOnPath : public IniFile {
protected:
    // The first directory does not exist and must be passed over. The second ends in a backslash,
    // and the name found must not get another.
    void configure(pc::Profile& p) override { p.dosPath = "C:\\NONE;C:\\BIN\\"; }
};

TEST_F(IniOnPath, TheMainFileIsFoundAlongThePath) {
    // The file lies in BIN only, not in the current directory, so readSettings can succeed only by
    // searching the path.
    put("BIN/mvqn.ini", "tabWidth=2");
    EXPECT_STREQ(findInPath("mvqn.ini"), "C:\\BIN\\mvqn.ini");
    EXPECT_EQ(readSettings(), 0);
    EXPECT_EQ(tabWidth, 2);
    EXPECT_EQ(findInPath("nothing.txt"), nullptr);
}

// The local file is read after the main one and on top of it: textColors changes from 07 to 1F,
// while the tab width and the border colours keep the main file's values. The change must reach
// both displayAttr and colourSets[0].
TEST_F(IniFile, TheLocalFileOverridesOnlyWhatItSets) {
    read("tabWidth=4 borderColors=1E1E1F textColors=0770", "textColors=1F70");
    EXPECT_EQ(tabWidth, 4);
    EXPECT_EQ(displayAttr[partText], 0x1F);
    EXPECT_EQ(displayAttr[partBanner], 0x1E);
    EXPECT_EQ(colourSets[0].border, 0x1E);
    EXPECT_EQ(colourSets[0].text, 0x1F);
}

// Set 1 is then a copy of the base colours, so code that picks a set by number from 1 up to the
// count finds a valid one.
TEST_F(IniFile, WithoutSetsEachCountIsOneWithTheBaseColours) {
    read("tabWidth=8");
    EXPECT_EQ(textSetCount, 1);
    EXPECT_EQ(borderSetCount, 1);
    EXPECT_EQ(colourSets[1].text, 0x07);
    EXPECT_EQ(colourSets[1].selection, 0x70);
    EXPECT_EQ(colourSets[1].banner, 0x70);
    EXPECT_EQ(colourSets[1].border, 0x07);
    EXPECT_EQ(colourSets[1].elevator, 0x0F);
}

TEST_F(IniFile, TheShippedSettingsReadCleanly) {
    // Opened in binary so that the line ends reach the parser exactly as they are in the file.
    std::ifstream in(std::string(SOURCE_DIR) + "/data/mvqn.ini", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(read(s.str()), "");
    // A sample of the keys the shipped file binds. Changing one of these bindings in the file
    // means changing it here too.
    const struct {
        int table;  // 0 ASCII, 1 extended
        int code;
        int command;
    } bindings[] = {{0, 17, 49}, {1, 0x3C, 48}, {0, 6, 19}, {1, 0x3D, 27}, {0, 7, 111}, {0, 15, 63},
                    {0, 26, 40}, {0, 11, 102}, {0, 21, 103}, {0, 12, 10}, {1, 0x44, 50}, {1, 0x3B, 110}};
    for (const auto& b : bindings)
        EXPECT_EQ(b.table ? extendedCommandTable[b.code] : asciiCommandTable[b.code], b.command) << b.code;
    EXPECT_EQ(clickCommandTable[1], 26);
    EXPECT_EQ(clickCommandTable[9], 39);
    EXPECT_EQ(clickCommandTable[2], 45);
    EXPECT_EQ(clickCommandTable[4], 46);
    EXPECT_GT(menuLineCount, 0);
    for (int i = 0; i < 64; ++i) {
        EXPECT_NE(clickCommandTable[i], 71) << i;
        EXPECT_NE(menuLineCommandTable[i], 71) << i;
    }
    // Menus 1 to 4 and the Help menu (6) offer every command that has an
    // action, except those that need a click or a typed character; the menu
    // line's menu (5) opens each of them.
    std::vector<bool> offered(256, false);
    ASSERT_NE(menuTable[5], nullptr);
    for (int open : {50, 51, 52, 60, 67}) {
        bool found = false;
        // Starts at 1 because entry 0 is the title, whose command is not a choice in the menu.
        for (int i = 1; i < menuTable[5]->entryCount; ++i) found = found || menuTable[5]->entryCommand[i] == open;
        EXPECT_TRUE(found) << "menu line item " << open;
    }
    for (int n : {1, 2, 3, 4, 6}) {
        ASSERT_NE(menuTable[n], nullptr) << n;
        const Menu* m = menuTable[n];
        // Collects the hot letters of one menu. Different menus may use the same letter.
        std::string hot;
        for (int i = 1; i < m->entryCount; ++i) {
            offered[size_t(m->entryCommand[i])] = true;
            // Command 31 runs nothing, so such an entry needs no hot letter.
            if (m->entryCommand[i] == 31) continue;
            // This has to stop the test, since the next line indexes the text with the position
            // less one, and -1 or 0 would reach before its start.
            ASSERT_GE(m->entryHotkey[i], 1) << m->entryText[i];
            // Lower case, so that two letters differing only in case count as the same.
            char h = char(std::tolower(m->entryText[i][m->entryHotkey[i] - 1]));
            EXPECT_EQ(hot.find(h), std::string::npos) << "hot letter used twice: " << m->entryText[i];
            hot += h;
        }
    }
    // This list is kept by hand. A command that gains an action belongs here as well as in one of
    // the menus.
    const int actions[] = {2,  3,  4,  5,  8,  9,  10, 12, 14, 15, 19, 20, 22, 23,  24,  25,  27,  28,
                           29, 34, 35, 36, 37, 40, 48, 49, 55, 56, 57, 58, 59, 61, 62,  63,  66,  73,  74,
                           75, 78, 84, 85, 88, 102, 103, 105, 106, 107, 108, 110, 111, 210};
    for (int c : actions) EXPECT_TRUE(offered[size_t(c)]) << "command " << c;
    // A new window from the dispatcher is always cancelled and going to line
    // -1 does nothing: neither is offered, nor bound to a key by the file
    // (Alt+N keeps its built-in 16).
    for (int c : {16, 82}) {
        EXPECT_FALSE(offered[size_t(c)]) << "command " << c;
        // Both key tables are searched in full, since a binding in either would bring the command
        // back.
        for (int k = 0; k < 128; ++k) EXPECT_NE(asciiCommandTable[k], c) << "key " << k;
        for (int k = 0; k < 256; ++k) {
            if (k == 0x31) continue;
            EXPECT_NE(extendedCommandTable[k], c) << "extended key " << k;
        }
    }
}

}  // namespace
}  // namespace mvqn

namespace mvqn {
namespace {

// No settings file is read here, so these are the values that hold for whatever a file leaves
// unset.
TEST_F(IniFile, TablesStartFromTheirBuiltInDefaults) {
    // Escape (27) is the one ASCII code with a command of its own. All others start with 1.
    for (int c = 0; c < 128; ++c) EXPECT_EQ(asciiCommandTable[c], c == 27 ? 22 : 1) << c;
    const struct {
        int scan, command;
    } extended[] = {{0x13, 20}, {0x3B, 64}, {0x47, 105}, {0x48, 34}, {0x53, 4}, {0x6D, 40}, {0x84, 8}, {0x01, 0}};
    for (const auto& e : extended) EXPECT_EQ(extendedCommandTable[e.scan], e.command) << e.scan;
    const uint8_t corners[10] = {28, 88, 28, 88, 28, 88, 28, 88, 66, 27};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(cornerCommandTable[i], corners[i]) << i;
    for (int i = 0; i < 64; ++i) EXPECT_EQ(clickCommandTable[i] + menuLineCommandTable[i], 0) << i;
    EXPECT_EQ(gestureTables[0][0], 2);
    EXPECT_EQ(gestureTables[1][8], 17);
    // Unpacks to 175 for gestureSteep, 45 for gestureMiddle and 25 for gestureShallow.
    EXPECT_EQ(gestureSteep * 10000 + gestureMiddle * 100 + gestureShallow, 1754525);
    EXPECT_EQ(menuLineCount, 0);
    ASSERT_NE(menuTable[0], nullptr);
    // Menu 0 is there from the start. The others stay null until a settings file defines them, so
    // they must be checked before use.
    for (int n = 1; n < kMenuCount; ++n) EXPECT_EQ(menuTable[n], nullptr) << n;
}

}  // namespace
}  // namespace mvqn
