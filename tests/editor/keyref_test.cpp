// The key reference: key names, the bindings read from the tables, and the
// page that shows them (scrolling, closing, the screen put back).
#include "display_fixture.h"

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "editor/common/keynames.h"
#include "editor/config/inifile.h"
#include "editor/menus/keyref.h"
#include "pc/dos/faults.h"
#include "pc/input.h"

namespace mvqn::test {
namespace {

std::string readAll(const std::string& path) {
    // Binary mode keeps CR LF and code page bytes as they are. A file that cannot be opened gives
    // an empty string, so callers check what they got before they index into it.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names terminal-keys.tsv gives each key the BIOS read returns (an
// extended key by its scan code, a character by its code), without
// their notes in brackets ("Ctrl+2 (Ctrl+@)" is Ctrl+2).
std::map<std::pair<int, int>, std::set<std::string>> tableNames() {
    // The key is the pair (character, scan code). The value is a set because several terminal keys
    // can give the same pair, and then each of their names is acceptable.
    std::map<std::pair<int, int>, std::set<std::string>> names;
    std::istringstream in(readAll(std::string(SHARED_DIR) + "/data/terminal-keys.tsv"));
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');) f.push_back(cell);
        // This test has to come before the stoi calls, which throw on "-", and before f[5] is read
        // from a row that is too short.
        if (f.size() < 6 || f[4] == "-") continue;
        std::string name = f[0];
        if (const size_t bracket = name.find(" ("); bracket != std::string::npos) name.resize(bracket);
        // The character table is indexed by the character alone.
        const int ascii = std::stoi(f[4], nullptr, 16);
        // Character 0 marks an extended key, so its scan code is kept: "00" and "48" become {0,
        // 72}. With any other character the scan code becomes -1, which merges all keys that give
        // that character.
        names[{ascii, ascii ? -1 : std::stoi(f[5], nullptr, 16)}].insert(name);
    }
    return names;
}

TEST(KeyNames, EveryKeyTheBiosGivesIsNamedAsTheTerminalTableNamesIt) {
    if (std::string(SHARED_DIR).empty()) GTEST_SKIP() << "no shared data directory";
    const auto names = tableNames();
    // A table that could not be read gives an empty map, and the first loop would then have
    // nothing to check.
    ASSERT_GT(names.size(), 150u);
    std::set<int> scans;
    for (const auto& [pair, known] : names) {
        const auto [ascii, scan] = pair;
        if (ascii == 0) {
            // Collected for the reverse check at the end of the test, where a scan code missing
            // from the table must have no name.
            scans.insert(scan);
            const char* name = extendedKeyName(uint8_t(scan));
            // This has to stop the test, because the next line builds a string from the pointer.
            ASSERT_NE(name, nullptr) << "scan " << scan;
            EXPECT_TRUE(known.count(name)) << name << " for scan " << scan;
        } else if (ascii < 0x80) {
            const std::string name = characterKeyName(uint8_t(ascii));
            // Codes 33 to 126 must be named by the character itself, whatever the table calls
            // them. Space and the control codes have no visible form and take one of the table's
            // names.
            if (ascii > 32 && ascii < 127)
                EXPECT_EQ(name, std::string(1, char(ascii))) << "a printable character is itself";
            else
                EXPECT_TRUE(known.count(name)) << name << " for ASCII " << ascii;
        }
    }
    for (int s = 0; s < 256; ++s)
        if (!scans.count(s)) {
            EXPECT_EQ(extendedKeyName(uint8_t(s)), nullptr) << "no key gives scan " << s;
        }
}

TEST(KeyNames, TheNamesAUserReads) {
    // The code is a scan code when extended is true and a character otherwise, so 13 is Enter but
    // 0Fh is Shift+Tab. Control codes with a key of their own take its name (8 is Backspace, not
    // Ctrl+H), while 10 stays Ctrl+J.
    const struct {
        bool extended;
        uint8_t code;
        const char* name;
    } cases[] = {
        {false, 19, "Ctrl+S"},   {false, 8, "Backspace"}, {false, 127, "Ctrl+Backspace"}, {false, 13, "Enter"},
        {false, 27, "Esc"},      {false, 9, "Tab"},       {false, 10, "Ctrl+J"},          {false, 32, "Space"},
        {false, 'a', "a"},       {false, '!', "!"},       {false, 30, "Ctrl+6"},          {true, 0x3B, "F1"},
        {true, 0x55, "Shift+F2"}, {true, 0x2D, "Alt+X"},  {true, 0x6C, "Alt+F5"},         {true, 0x67, "Ctrl+F10"},
        {true, 0x0F, "Shift+Tab"}, {true, 0x84, "Ctrl+PgUp"}, {true, 0x83, "Alt+="},      {true, 0x03, "Ctrl+2"},
    };
    for (const auto& k : cases)
        EXPECT_STREQ(k.extended ? extendedKeyName(k.code) : characterKeyName(k.code), k.name);
    // A character without a name gives an empty string, where extendedKeyName() gives a null
    // pointer, so the two results need different tests.
    EXPECT_STREQ(characterKeyName(200), "");
}

TEST(KeyNames, TheOrderOfAReference) {
    // Function keys with their Shift, Ctrl and Alt forms, the Ctrl keys, the
    // Alt keys, editing keys, motion, characters, then unnamed scan codes.
    const std::pair<bool, uint8_t> order[] = {
        {true, 0x3B},  {true, 0x54}, {true, 0x5E}, {true, 0x68}, {true, 0x3C}, {true, 0x44}, {true, 0x71},
        {true, 0x03},  {false, 1},   {false, 19},  {false, 26},  {false, 31},  {true, 0x1E}, {true, 0x2C},
        {true, 0x78},  {true, 0x83}, {false, 27},  {false, 13},  {true, 0x0F}, {false, 127}, {true, 0x53},
        {true, 0x48},  {true, 0x50}, {true, 0x76}, {false, '!'}, {false, 'z'}, {true, 0x85}, {true, 0xFF},
    };
    // Comparing neighbours is enough to prove the whole order. The list starts with F1, Shift+F1,
    // Ctrl+F1 and Alt+F1, and only then comes F2, so a key's modified forms stay beside it.
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(keyOrder(order[i - 1].first, order[i - 1].second), keyOrder(order[i].first, order[i].second))
            << i;
    // No two keys share a place.
    std::set<int> places;
    // Both loops fill the same set, so a character and an extended key may not share a place
    // either. Character 0 is left out because it only announces an extended key.
    for (int c = 1; c < 128; ++c) EXPECT_TRUE(places.insert(keyOrder(false, uint8_t(c))).second) << c;
    for (int s = 0; s < 256; ++s)
        if (extendedKeyName(uint8_t(s))) {
            EXPECT_TRUE(places.insert(keyOrder(true, uint8_t(s))).second) << s;
        }
}

// The page is driven by a script. A test sets the tables, colours and help file, then run() queues
// the script and shows the page, which stays up until a key or mouse press closes it. The script
// must therefore end with one. The screen files it wrote are read with lines() afterwards.
class KeyReference : public MouseDisplayTest {
protected:
    void SetUp() override {
        MouseDisplayTest::SetUp();
        // Help records that name their command: "help of N".
        std::string records;
        for (int c = 0; c < 256; ++c) {
            char r[81];
            // Each record is 78 padded characters plus CR LF, 80 bytes in all, and r has one more
            // for the terminating NUL. Commands 31 and 77 get blank records so that bindingText()
            // has to supply its own words for them.
            const std::string text = c == 31 || c == 77 ? "" : "help of " + std::to_string(c);
            std::snprintf(r, sizeof r, "%-78s\r\n", text.c_str());
            records += r;
        }
        writeFile("HELP.MSG", records);
        commandHelpFile = openFile("HELP.MSG");
        ASSERT_GE(commandHelpFile, 0);
    }
    void TearDown() override {
        // These are globals that outlive the fixture object, and the wheel test sets scrollRate to
        // 3.
        scrollRate = 1;
        screenRows = 25;
        DisplayTest::TearDown();
    }
    // A screen of letters in two colours, shown.
    void paintScreen() {
        // The letter changes with every step along a row or a column, so a cell put back one place
        // off is noticed. Every third column has the other colour, which does the same for
        // attributes.
        openRegion(0, 0, 24, 79, regionClear, 0x07);
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) putCell(r, c, uint8_t('a' + (r + c) % 26), c % 3 ? 0x1E : 0x47);
        refreshRows(0, 24);
    }
    // Runs the page on a script; its screen files go to the drive.
    void run(std::string script) {
        // Puts the drive's directory before each file name, so "screen top.txt" writes where
        // lines() looks for it. Only a verb at the start of a line counts, which leaves alone a
        // directory name that happens to contain one.
        for (const std::string verb : {"screen ", "attrs "})
            for (size_t at = 0; (at = script.find(verb, at)) != std::string::npos; at += verb.size())
                if (at == 0 || script[at - 1] == '\n') script.insert(at + verb.size(), dir.string() + "/");
        // A failed assertion here leaves run() only; the calling test goes on and then finds no
        // screen files.
        ASSERT_TRUE(host->queue(script)) << host->error();
        pc::input::activity();
        showKeyReference();
    }
    std::vector<std::string> lines(const char* name) {
        std::vector<std::string> out;
        std::istringstream in(readAll((dir / name).string()));
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // Just the bindings these tests set: Ctrl+B, F3, Alt+R and scan 0x85.
    void fewBindings() {
        // Command 1 makes a character type itself and command 0 leaves an extended key unbound.
        // Neither counts as a binding, so exactly the four entries set below are listed.
        for (auto& c : asciiCommandTable) c = 1;
        for (auto& c : extendedCommandTable) c = 0;
        asciiCommandTable[2] = 49;
        extendedCommandTable[0x3D] = 10;
        extendedCommandTable[0x13] = 20;
        extendedCommandTable[0x85] = 63;
    }
};

TEST_F(KeyReference, ABindingReadFromTheLocalFileShowsItsNewCommand) {
    writeFile("mvqn.ini", readAll(std::string(SOURCE_DIR) + "/data/mvqn.ini"));
    // F3 finds the selection in mvqn.ini; here it redraws. Ctrl+B quits, 'q'
    // no longer types, and Esc does nothing.
    writeFile("qnlocal.ini", "k061=10\r\nk2=49\r\nk113=-1\r\nk27=-1\r\n");
    // k061 is scan code 61 (3Dh), which is F3, while k2, k113 and k27 are characters. The value -1
    // comes out as command 31, so 'q' and Esc stay in the list as keys that do nothing.
    ASSERT_EQ(readSettings(), 0);
    KeyBinding list[kMaxKeyBindings];
    const int n = keyBindings(list);
    std::map<std::string, int> byName;
    for (int i = 0; i < n; ++i) {
        const char* name = list[i].extended ? extendedKeyName(list[i].code) : characterKeyName(list[i].code);
        ASSERT_NE(name, nullptr);
        byName[name] = list[i].command;
        if (i > 0) {
            // A strict comparison proves both that the list is sorted and that no key is listed
            // twice.
            EXPECT_LT(keyOrder(list[i - 1].extended, list[i - 1].code), keyOrder(list[i].extended, list[i].code));
        }
    }
    const std::pair<const char*, int> expected[] = {
        {"F1", 110}, {"F2", 48}, {"F3", 10}, {"Ctrl+B", 49}, {"Ctrl+G", 111}, {"Ctrl+Q", 49},
        {"q", 31},   {"Esc", 31}, {"Alt+R", 20}, {"Down", 35},
    };
    // Looking up a missing name yields 0, which none of the expected commands is, so an absent
    // binding fails here too.
    for (const auto& [name, command] : expected) EXPECT_EQ(byName[name], command) << name;
    EXPECT_EQ(byName.count("a"), 0u) << "a key that types itself is no binding";
    EXPECT_EQ(byName.count("F5"), 0u) << "an extended key without a command is none";
    // Command 0 has a help record, "help of 0", and still reads "Does nothing". Commands 31 and 77
    // have blank records and get different texts.
    EXPECT_STREQ(bindingText(10), "help of 10");
    EXPECT_STREQ(bindingText(31), "Does nothing");
    EXPECT_STREQ(bindingText(0), "Does nothing");
    EXPECT_STREQ(bindingText(77), "Command 77: no action is defined for it");
}

TEST_F(KeyReference, ThePageScrollsAndPutsTheScreenBackExactly) {
    // 40 keys: Ctrl+A ... rebound to commands 100 to 139, and one long help.
    for (auto& c : asciiCommandTable) c = 1;
    for (auto& c : extendedCommandTable) c = 0;
    for (int i = 0; i < 26; ++i) asciiCommandTable[1 + i] = int16_t(100 + i);
    // The letter rows of the keyboard are not adjacent in scan codes. i = 0 to 9 gives 10h to 19h
    // (Q to P), and i = 10 to 13 adds 14 after the wrap to give 1Eh to 21h (A, S, D, F).
    for (int i = 0; i < 14; ++i) extendedCommandTable[0x10 + i % 10 + (i / 10) * 14] = int16_t(126 + i);
    paintScreen();
    const std::string before = host->screenText(), beforeAttrs = host->attrText();
    uint8_t shadow[sizeof screenShadow];
    // Kept apart from the host's text and attributes, since a page that restored only the display
    // would leave its own rows in the shadow.
    std::memcpy(shadow, screenShadow, sizeof shadow);
    // Some keys are sent where they can have no effect: PgDn and Down after End, Up after Home.
    // The last key, x, has no scrolling meaning and closes the page.
    run("screen top.txt\nkey Down\nscreen down.txt\nkey PgDn\nscreen pgdn.txt\nkey End\nscreen end.txt\n"
        "key PgDn Down\nscreen still.txt\nkey PgUp\nscreen pgup.txt\nkey Home Up\nscreen home.txt\n"
        "key Ctrl+End\nscreen ctrlend.txt\nkey Ctrl+Home\nkey x\n");
    // Builds the start of the row expected for a command: the frame, the key name padded to 15
    // columns, then the help text. Names must not exceed 15 characters, or the padding count would
    // wrap around.
    const auto row = [](int command) {
        std::string r = "║ ";
        std::string name = command < 126 ? std::string("Ctrl+") + char('A' + command - 100) : "";
        if (command >= 126) {
            static const char* alt[] = {"Alt+Q", "Alt+W", "Alt+E", "Alt+R", "Alt+T", "Alt+Y", "Alt+U",
                                        "Alt+I", "Alt+O", "Alt+P", "Alt+A", "Alt+S", "Alt+D", "Alt+F"};
            name = alt[command - 126];
        }
        // Commands start at 100 for character 1, so 107, 108 and 112 belong to characters 8, 9 and
        // 13, which have key names of their own.
        if (command == 107) name = "Backspace";
        if (command == 108) name = "Tab";
        if (command == 112) name = "Enter";
        r += name + std::string(15 - name.size(), ' ') + "help of " + std::to_string(command);
        return r;
    };
    // The keys in reference order: Ctrl keys by letter (Backspace, Tab and
    // Enter among the editing keys), then the Alt keys alphabetically.
    std::vector<int> commands;
    for (int i = 0; i < 26; ++i)
        if (i != 7 && i != 8 && i != 12) commands.push_back(100 + i);
    for (const char* letters = "ADEFIOPQRSTUWY"; *letters; ++letters) {
        static const char* qwerty = "QWERTYUIOPASDF";
        // The position in the keyboard row string gives the command: 'A' is at index 10, so Alt+A
        // has command 136, although it comes first alphabetically.
        commands.push_back(126 + int(std::strchr(qwerty, *letters) - qwerty));
    }
    commands.push_back(112);
    commands.push_back(108);
    commands.push_back(107);
    ASSERT_EQ(commands.size(), 40u);
    // Here first counts from 0 and the footer from 1, so 17 expects " 18-40 of 40 ". Rows 0 and 24
    // are the frame, which leaves 23 for keys; with first = 17 the last index used is 39.
    const auto starts = [&](const char* file, int first) {
        const auto shown = lines(file);
        ASSERT_EQ(shown.size(), 25u) << file;
        EXPECT_EQ(shown[0].find("► Keys and what they do ◄") != std::string::npos, true) << shown[0];
        for (int r = 0; r < 23; ++r)
            EXPECT_EQ(shown[1 + r].substr(0, row(commands[first + r]).size()), row(commands[first + r]))
                << file << " row " << r;
        char where[32];
        std::snprintf(where, sizeof where, " %d-%d of 40 ", first + 1, first + 23);
        EXPECT_NE(shown[24].find(where), std::string::npos) << file << ": " << shown[24];
        EXPECT_NE(shown[24].find("any other key closes"), std::string::npos) << shown[24];
    };
    starts("top.txt", 0);
    starts("down.txt", 1);
    starts("pgdn.txt", 17);  // a page is 23 rows, but the last page ends at the last row
    starts("end.txt", 17);
    starts("still.txt", 17);
    // A page up from 17 would start at -6, so it stops at the first row.
    starts("pgup.txt", 0);
    starts("home.txt", 0);
    starts("ctrlend.txt", 17);
    EXPECT_EQ(host->screenText(), before);
    EXPECT_EQ(host->attrText(), beforeAttrs);
    EXPECT_EQ(std::memcmp(shadow, screenShadow, sizeof shadow), 0);
}

TEST_F(KeyReference, TheWheelScrollsAClickCloses) {
    for (auto& c : asciiCommandTable) c = 1;
    for (auto& c : extendedCommandTable) c = 0;
    for (int i = 0; i < 26; ++i) asciiCommandTable[1 + i] = int16_t(100 + i);
    for (int i = 0; i < 10; ++i) extendedCommandTable[0x78 + i] = int16_t(130 + i);  // Alt+1 ... Alt+0
    paintScreen();
    const std::string before = host->screenText(), beforeAttrs = host->attrText();
    // Each wheel notch moves scrollRate rows. Two notches down turn 1-23 into 7-29, and one notch
    // up gives 4-26. The 36 keys allow 13 rows of scrolling, so no limit hides a wrong step.
    scrollRate = 3;
    // Motion and a release close nothing; a press of any button does.
    run("mouse wheel 10 10 2\nscreen wheel.txt\nmouse wheel 10 10 -1\nscreen back.txt\n"
        "mouse move 5 5\nmouse release 5 5\nscreen moved.txt\nmouse press 3 3 right\n");
    EXPECT_NE(lines("wheel.txt")[24].find(" 7-29 of 36 "), std::string::npos) << lines("wheel.txt")[24];
    EXPECT_NE(lines("back.txt")[24].find(" 4-26 of 36 "), std::string::npos) << lines("back.txt")[24];
    EXPECT_EQ(lines("moved.txt"), lines("back.txt"));
    EXPECT_EQ(host->screenText(), before);
    EXPECT_EQ(host->attrText(), beforeAttrs);
}

TEST_F(KeyReference, LongHelpGoesOnInTheNextRowAShortPageDoesNotScroll) {
    fewBindings();
    std::string records;
    for (int c = 0; c < 256; ++c) {
        // This text is 78 characters and fills its record, while columns 17 to 78 of the page hold
        // only 62. The break falls after "and", at 59 characters, because "whether" would reach
        // 67.
        std::string text = c == 20 ? "Replace a text: asks what to replace, with what, where, and whether to confirm"
                                   : "help of " + std::to_string(c);
        char r[81];
        std::snprintf(r, sizeof r, "%-78s\r\n", text.c_str());
        records += r;
    }
    writeFile("LONG.MSG", records);
    commandHelpFile = openFile("LONG.MSG");
    ASSERT_GE(commandHelpFile, 0);
    // Three different values, so the attribute file shows which part each cell was drawn with.
    displayAttr[partText] = 0x17;
    displayAttr[partBorder] = 0x1E;
    displayAttr[partElevator] = 0x1F;
    paintScreen();
    const std::string before = host->screenText();
    run("screen page.txt\nattrs page.attrs\nkey Down End\nscreen same.txt\nkey Enter\n");
    const auto shown = lines("page.txt");
    ASSERT_EQ(shown.size(), 25u);
    EXPECT_EQ(shown[1], "║ F3             help of 10" + std::string(52, ' ') + "║");
    EXPECT_EQ(shown[2], "║ Ctrl+B         help of 49" + std::string(52, ' ') + "║");
    EXPECT_EQ(shown[3], "║ Alt+R          Replace a text: asks what to replace, with what, where, and   ║");
    EXPECT_EQ(shown[4], "║                whether to confirm                                            ║");
    // Scan code 85h has no key name, so the page shows its number in decimal.
    EXPECT_EQ(shown[5], "║ scan code 133  help of 63" + std::string(52, ' ') + "║");
    EXPECT_EQ(shown[6], "║" + std::string(78, ' ') + "║");
    // The footer counts rows, not keys: four bindings take five rows because the help for Alt+R
    // needs two.
    EXPECT_NE(shown[24].find(" 1-5 of 5 "), std::string::npos) << shown[24];
    EXPECT_EQ(lines("same.txt"), shown);
    // The editor's pop-up colours: frame in Border, title and footer texts
    // in Elevator, the rows in Text.
    const auto attrs = lines("page.attrs");
    ASSERT_EQ(attrs.size(), 25u);
    // The file holds two hex digits per cell, so column c starts at 2 * c. Row 5 therefore begins
    // with a frame cell, 1E, followed by a text cell, 17.
    EXPECT_EQ(attrs[0].substr(2, 2), "1E");
    EXPECT_EQ(attrs[5].substr(0, 4), "1E17");
    EXPECT_EQ(shown[0].rfind("■══════════════════════════► Keys and what they do ◄═", 0), 0u) << shown[0];
    // Column 30 lies inside the title and column 4 of the last row inside the footer text.
    EXPECT_EQ(attrs[0].substr(2 * 30, 2), "1F");
    EXPECT_EQ(attrs[24].substr(2 * 4, 2), "1F");
    EXPECT_EQ(host->screenText(), before);
}

TEST_F(KeyReference, NoMemoryForThePageSaysSoAndLeavesTheScreen) {
    fewBindings();
    paintScreen();
    std::vector<std::string> painted;
    // Row 24 is left out because the error message is written there.
    for (int r = 0; r < 24; ++r) painted.push_back(host->rowText(r));
    ASSERT_TRUE(pc::dos::faults::configure("allocate=8"));
    // Entry 4 is what the failed page displays, so a known text is put there to be found on the
    // bottom row.
    std::snprintf(messageCatalogue[4], kCatalogueEntrySize, "%s", "no memory");
    // No page comes up, so the a answers the error message instead; a key still waiting afterwards
    // would mean the message had not taken it.
    run("screen nomem.txt\nkey a\n");
    EXPECT_EQ(lines("nomem.txt")[24].substr(1, 9), "no memory");
    ASSERT_TRUE(pc::dos::faults::configure(""));
    for (int r = 0; r < 24; ++r) EXPECT_EQ(lines("nomem.txt")[r], painted[size_t(r)]) << r;
    uint16_t left = 0;
    EXPECT_FALSE(pc::bios::peekKey(left)) << "the error message took its key";
}

}  // namespace
}  // namespace mvqn::test
