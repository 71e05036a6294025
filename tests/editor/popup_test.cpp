// The pop-up menu engine: placement, drawing, keys, hot letters and the mouse.
#include "display_fixture.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "editor/services/dosio.h"
#include "editor/core/input.h"
#include "editor/menus/popup.h"
#include "pc/dos/faults.h"
#include "pc/host.h"
#include "pc/input.h"
#include "pc/mouse.h"

namespace mvqn::test {
namespace {

// Runs the pop-up menu engine on scripted keys and mouse events and compares the result with
// expected boxes, screens and commands. A test fills a menu record through define(), then either
// asks placeMenu() for the box alone or calls run(), which queues a script and stays in
// popupMenu() until it returns a command. The script can save the screen and its attributes while
// the menu is still open, and lines() reads those files back afterwards. The layout settings are
// globals that outlive a test, so the fixture sets or resets them around each one.
struct Entry {
    const char* text;
    int command;
    // Position of the hot letter in the text, counted from 1, or -1 for none. With 3, gamma
    // answers to its first m, which is drawn two columns after the g.
    int hot;
};

class Popup : public MouseDisplayTest {
protected:
    void SetUp() override {
        MouseDisplayTest::SetUp();
        // With help off the menus run without a help file; HelpAndLastCommand sets both values
        // again after this.
        helpMode = 0;
        commandHelpFile = -1;
    }
    // A test that leaves 43 rows, double spacing or a bottom menu line behind would shift the
    // boxes that the next test expects.
    void TearDown() override {
        lines43 = 0;
        centerMenus = 0;
        menuLineCount = 0;
        screenRows = 25;
        DisplayTest::TearDown();
    }
    // Entry 0 becomes the title and the others the items. Entries beyond kMenuEntries are dropped,
    // so a list may be longer than the record.
    static Menu* define(int n, const std::vector<Entry>& entries) {
        Menu* m = menuRecord(n);
        m->entryCount = 0;
        for (const Entry& e : entries) {
            if (m->entryCount == kMenuEntries) break;
            m->entryText[m->entryCount] = e.text;
            m->entryCommand[m->entryCount] = int16_t(e.command);
            m->entryHotkey[m->entryCount++] = int16_t(e.hot);
        }
        return m;
    }
    // The sample menu: title 90, Alpha 11, a separator, Beta 12, gamma 13.
    static Menu* sample() {
        return define(1, {{"Title", 90, -1}, {"Alpha", 11, 1}, {"-----", 31, -1}, {"Beta", 12, 1}, {"gamma", 13, 3}});
    }
    // Runs the menu on a script; its screen and attrs files go to the drive.
    int run(const Menu* m, const std::string& script, int row = 4, int col = 24) {
        // The whole script has to be queued first, because popupMenu() keeps control until some
        // input ends it.
        EXPECT_TRUE(host->queue(inDir(script))) << host->error();
        pc::input::activity();  // earlier empty mouse queries must not take the script early
        return popupMenu(m, row, col);
    }
    // Puts the test's directory in front of the file names in a script. A verb counts only at the
    // start of a line, so "screen " further along in a line is left alone. The search goes on
    // behind each verb found, which keeps it from finding the same one again.
    std::string inDir(std::string script) const {
        for (const char* verb : {"screen ", "attrs "})
            for (size_t at = 0; (at = script.find(verb, at)) != std::string::npos; at += std::strlen(verb))
                if (at == 0 || script[at - 1] == '\n') script.insert(at + std::strlen(verb), dir.string() + "/");
        return script;
    }
    std::string file(const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> lines(const char* name) {
        std::vector<std::string> out;
        std::istringstream in(file(name));
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST(AltLetter, TheKeyboardRowsAndTheDigitRow) {
    const struct { uint8_t scan; char letter; } cases[] = {
        {16, 'q'}, {25, 'p'}, {30, 'a'}, {38, 'l'}, {44, 'z'}, {50, 'm'},
        {120, '1'}, {129, '0'}, {130, '-'}, {131, '='},
        {15, 0}, {26, 0}, {39, 0}, {51, 0}, {0, 0}, {119, 0}, {132, 0}, {255, 0},
    };
    // The zero cases include the codes next to the rows: 15 and 26 lie around q to p, 39 follows
    // l, 51 follows m, and 119 and 132 enclose the digit row.
    for (const auto& k : cases) EXPECT_EQ(altLetter(k.scan), k.letter) << int(k.scan);
}

TEST_F(Popup, FitsNearEachCornerAndEdge) {
    // Five entries, the widest "Title" + 4 = 9 wide: 6 rows, 13 columns.
    const Menu* m = sample();
    struct Case {
        int row, col;
        int16_t menuLine;
        MenuBox box;
        const char* what;
    };
    // The title sits on the top border, so five entries take five rows and the bottom border a
    // sixth: a wish for row 4 gives rows 4 to 9. A wish for row 19 would end on row 24, the
    // message line, so the box moves up to rows 18 to 23. A menuLine of -1 puts the menu line at
    // the bottom, which costs one more row, and the same box then ends on row 22 at the latest.
    const Case cases[] = {
        {4, 24, 0, {4, 24, 9, 36, 1, 5}, "where wished"},
        {0, 0, 0, {0, 0, 5, 12, 1, 5}, "top left corner"},
        {0, 75, 0, {0, 67, 5, 79, 1, 5}, "top right corner: moved left"},
        {22, 0, 0, {18, 0, 23, 12, 1, 5}, "bottom left: above the message line"},
        {24, 79, 0, {18, 67, 23, 79, 1, 5}, "bottom right corner"},
        {18, 10, 0, {18, 10, 23, 22, 1, 5}, "ending on the row above the last: stays"},
        {19, 10, 0, {18, 10, 23, 22, 1, 5}, "ending on the last row moves"},
        {24, 40, -1, {17, 40, 22, 52, 1, 5}, "menu line at the bottom: two rows more"},
        {18, 10, -1, {17, 10, 22, 22, 1, 5}, "bottom menu line: off the message line"},
        {17, 10, -1, {17, 10, 22, 22, 1, 5}, "bottom menu line: above it, stays"},
        {12, 70, 1, {12, 67, 17, 79, 1, 5}, "right edge only"},
    };
    for (const Case& k : cases) {
        menuLineCount = k.menuLine;
        const MenuBox b = placeMenu(m, k.row, k.col);
        EXPECT_EQ(b.top, k.box.top) << k.what;
        EXPECT_EQ(b.left, k.box.left) << k.what;
        EXPECT_EQ(b.bottom, k.box.bottom) << k.what;
        EXPECT_EQ(b.right, k.box.right) << k.what;
        EXPECT_EQ(b.step, 1) << k.what;
        EXPECT_EQ(b.shown, 5) << k.what;
    }
}

TEST_F(Popup, TallBoxAboveABottomMenuLine) {
    // 23 entries: a box of 24 rows, which only fits from row 0.
    std::vector<Entry> entries(24, Entry{"item", 1, -1});
    Menu* m = define(2, entries);
    // The top cannot go above row 0, so with 23 entries shown the box takes rows 0 to 23 wherever
    // the menu line is, even though that reaches the row above a bottom menu line.
    for (int16_t line : {0, 1, -1}) {
        menuLineCount = line;
        const MenuBox b = placeMenu(m, 4, 24);
        EXPECT_EQ(b.top, 0) << line;
        EXPECT_EQ(b.bottom, 23) << line;
        EXPECT_EQ(b.shown, kMenuShown) << line;
    }
    // A top at row 1 under a bottom menu line moves one row more, not two.
    m->entryCount = 22;
    menuLineCount = -1;
    // 22 entries and the bottom border fill rows 0 to 22, which just leaves the last two rows
    // free.
    const MenuBox b = placeMenu(m, 10, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.bottom, 22);
}

TEST_F(Popup, TooLargeIsCutToTheScreen) {
    const std::string wide(120, 'w');
    // The 120 characters are wider than the screen, so the wished column 30 gives way and the box
    // spans columns 0 to 79.
    Menu* m = define(3, {{"T", 1, -1}, {wide.c_str(), 5, 1}});
    const MenuBox b = placeMenu(m, 4, 30);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.right, 79);
    // Double spacing (43lines) of 19 entries needs 39 rows: cut on 25.
    lines43 = 1;
    std::vector<Entry> entries(19, Entry{"item", 1, -1});
    m = define(4, entries);
    const MenuBox tall = placeMenu(m, 4, 0);
    EXPECT_EQ(tall.top, 0);
    EXPECT_LE(tall.bottom, 24);
    EXPECT_EQ(tall.step, 2);
    // Each entry takes two rows, so 12 entries and the border reach from row 0 to row 24; a
    // thirteenth would need row 26.
    EXPECT_EQ(tall.shown, 12);

    // Drawn, the wide box keeps to the screen and is put back whole.
    lines43 = 0;
    openRegion(0, 0, 24, 79, regionClear, 0x07);
    // Neighbouring rows start with different letters, so a row put back in the wrong place would
    // show in the comparison.
    for (int r = 0; r < 25; ++r) putCell(r, 0, 'a' + r % 26, 0x07);
    refreshRows(0, 24);
    const std::string before = host->screenText();
    EXPECT_EQ(run(define(3, {{"T", 1, -1}, {wide.c_str(), 5, 1}}), "screen wide.txt\nkey Enter\n", 4, 30), 1);
    const auto shown = lines("wide.txt");
    ASSERT_EQ(shown.size(), 25u);
    // Row 5 is the first item under a title on row 4. The frame takes columns 0 and 79 and a blank
    // column 1, which leaves columns 2 to 78 for 77 of the 120 letters.
    EXPECT_EQ(shown[5], "║ " + std::string(77, 'w') + "║");
    EXPECT_EQ(host->screenText(), before);
}

TEST_F(Popup, DoubleSpacingOn43Rows) {
    lines43 = 1;
    screenRows = 43;
    std::vector<Entry> entries(20, Entry{"item", 1, -1});
    Menu* m = define(5, entries);
    m->entryCount = 19;
    MenuBox b = placeMenu(m, 2, 0);
    EXPECT_EQ(b.step, 2);
    // 19 entries at two rows each put the border 38 rows below the top.
    EXPECT_EQ(b.bottom, 2 + 38);
    // The number of entries decides the spacing here: one more than 19 and the menu falls back to
    // single rows, ending at 2 + 20 = 22.
    m->entryCount = 20;
    b = placeMenu(m, 2, 0);
    EXPECT_EQ(b.step, 1);
    EXPECT_EQ(b.bottom, 22);
}

TEST_F(Popup, DrawsBoxItemsHotLettersRestores) {
    // Every part gets an attribute of its own, so a cell drawn with the wrong one can be told
    // apart.
    displayAttr[partText] = 0x17;
    displayAttr[partSelection] = 0x70;
    displayAttr[partBorder] = 0x1E;
    displayAttr[partElevator] = 0x1F;
    openRegion(0, 0, 24, 79, regionClear, 0x07);
    // Marks in every seventh column give the box something to cover and to put back, and give row
    // 9 a mark at column 42, outside the box.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; c += 7) putCell(r, c, 'x', 0x02);
    refreshRows(0, 24);
    const std::string before = host->screenText(), beforeAttrs = host->attrText();
    EXPECT_EQ(run(sample(), "screen open.txt\nattrs open.attrs\nkey Down Down\nscreen moved.txt\nattrs moved.attrs\nkey Esc\n"), 90);
    const auto open = lines("open.txt");
    ASSERT_EQ(open.size(), 25u);
    // Box rows 4..9, columns 24..36; the title starts at 24 + (12 - 5 - 3) / 2.
    std::vector<std::string> rows(open.begin(), open.end());
    // Compare the box as text: code page 437 glyphs in UTF-8.
    EXPECT_NE(rows[4].find("■═► Title ◄═■"), std::string::npos) << rows[4];
    EXPECT_NE(rows[5].find("║ Alpha     ║"), std::string::npos) << rows[5];
    EXPECT_NE(rows[6].find("║ -----     ║"), std::string::npos) << rows[6];
    EXPECT_NE(rows[7].find("║ Beta      ║"), std::string::npos) << rows[7];
    EXPECT_NE(rows[8].find("║ gamma     ║"), std::string::npos) << rows[8];
    EXPECT_NE(rows[9].find("■═══════════■"), std::string::npos) << rows[9];
    const auto attrs = lines("open.attrs");
    // The attrs file holds two hex digits per cell, so column c starts at character 2 * c of its
    // row.
    auto attrAt = [&](const std::vector<std::string>& a, int r, int c) {
        return std::stoi(a[size_t(r)].substr(size_t(c) * 2, 2), nullptr, 16);
    };
    EXPECT_EQ(attrAt(attrs, 4, 26), 0x1F) << "title marks";
    EXPECT_EQ(attrAt(attrs, 4, 28), 0x1F) << "title";
    EXPECT_EQ(attrAt(attrs, 4, 25), 0x1E) << "frame";
    EXPECT_EQ(attrAt(attrs, 5, 24), 0x1E);
    EXPECT_EQ(attrAt(attrs, 5, 26), hotLetterAttr(0x17)) << "hot letter A";
    EXPECT_EQ(attrAt(attrs, 5, 27), 0x17);
    EXPECT_EQ(attrAt(attrs, 8, 28), hotLetterAttr(0x17)) << "hot letter m of gamma";
    EXPECT_EQ(attrAt(attrs, 9, 42), 0x02) << "outside the box";
    const auto moved = lines("moved.attrs");
    // Down twice passes the separator: Beta is highlighted, blanks included.
    for (int c = 25; c <= 35; ++c) EXPECT_EQ(attrAt(moved, 7, c), c == 26 ? hotLetterAttr(0x70) : 0x70) << c;
    for (int c = 25; c <= 35; ++c) EXPECT_EQ(attrAt(moved, 5, c), c == 26 ? hotLetterAttr(0x17) : 0x17) << c;
    // Put back as it was; the message line is cleared.
    for (int r = 0; r < 24; ++r) {
        // Every row in the dump is followed by a line end, hence steps of 81 for 80 characters and
        // of 161 for 160 hex digits.
        EXPECT_EQ(host->rowText(r), before.substr(size_t(r) * 81, 80)) << r;
        EXPECT_EQ(host->attrText().substr(size_t(r) * 161, 160), beforeAttrs.substr(size_t(r) * 161, 160)) << r;
    }
    // Clearing the message line starts at column 1, so the mark in column 0 survives while those
    // at 7, 14 and so on are gone.
    EXPECT_EQ(host->rowText(24), "x" + std::string(79, ' '));
}

TEST_F(Popup, KeysMoveWrapChooseCancel) {
    struct Case {
        const char* keys;
        int result;
        const char* what;
    };
    // Having nothing highlighted is a stop of its own between the last item and the first, and
    // Enter there gives the title's command 90. Four times Down goes Alpha, Beta, gamma, nothing;
    // a fifth reaches Alpha again. A plain key that is no hot letter also ends the menu, with
    // command 31. Alt+R has scan code 19 and comes back as 20.
    const Case cases[] = {
        {"Enter", 90, "nothing highlighted at first: the title's command"},
        {"Down Enter", 11, "first item"},
        {"Down Down Enter", 12, "the separator is passed"},
        {"Down Down Up Enter", 11, "passed going up too"},
        {"Down Up Enter", 90, "up from the first item highlights nothing"},
        {"Down Up Up Enter", 13, "up once more: the last item"},
        {"Up Enter", 13, "up from nothing: the last item"},
        {"Down Down Down Down Enter", 90, "down from the last item highlights nothing"},
        {"Down Down Down Down Down Enter", 11, "down once more: the first item"},
        {"Tab Tab Enter", 12, "Tab is down"},
        {"Tab Shift+Tab Enter", 90, "Shift+Tab is up"},
        {"Down Esc", 90, "Escape: the title's command"},
        {"b", 12, "hot letter"},
        {"B", 12, "hot letter in upper case"},
        {"M", 13, "hot letter inside the text"},
        {"Alt+A", 11, "Alt and the hot letter"},
        {"Alt+M", 13, "Alt and an inner hot letter"},
        {"x", 31, "a letter that is no hot letter does nothing"},
        {"Space", 31, "the space too"},
        {"Down Alt+R", 20, "another extended key: its own command"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(run(sample(), std::string("key ") + k.keys + "\n"), k.result) << k.what;
        uint16_t left = 0;
        // A key left in the queue would be taken by the menu of the next case.
        EXPECT_FALSE(pc::bios::peekKey(left)) << k.what;
    }
}

TEST_F(Popup, SeparatorsAtTheEnds) {
    // With separators first and last among the items, "one" is the only place the highlight can
    // stop, so one further step either way ends on nothing and Enter gives 7.
    Menu* m = define(6, {{"T", 7, -1}, {"--", 31, -1}, {"one", 8, -1}, {"--", 31, -1}});
    EXPECT_EQ(run(m, "key Down Enter\n"), 8);
    EXPECT_EQ(run(m, "key Down Down Enter\n"), 7) << "passing the last separator leaves the box";
    EXPECT_EQ(run(m, "key Up Enter\n"), 8);
    EXPECT_EQ(run(m, "key Down Up Enter\n"), 7);
}

TEST_F(Popup, TwentyThreeEntriesShown) {
    static char texts[kMenuEntries][8];
    std::vector<Entry> entries;
    for (int i = 0; i < kMenuEntries; ++i) {
        // Command numbers follow the index, so the result tells which entry was chosen: 122 is
        // entry 22.
        std::snprintf(texts[i], sizeof texts[i], "e%02d", i);
        entries.push_back({texts[i], 100 + i, -1});
    }
    Menu* m = define(7, entries);
    ASSERT_EQ(m->entryCount, kMenuEntries);
    EXPECT_EQ(placeMenu(m, 4, 24).shown, kMenuShown);
    EXPECT_EQ(run(m, "key Up Enter\n"), 122) << "the last item shown is entry 22";
    // Up lands on entry 22, the first Down leaves the box and the second reaches entry 1, whose
    // command is 101.
    EXPECT_EQ(run(m, "key Up Down Down Enter\n"), 101);
    m->entryCount = 30;  // what the reader keeps of a longer menu never exceeds the record
    EXPECT_EQ(placeMenu(m, 4, 24).shown, kMenuShown);
}

TEST_F(Popup, HeldButtonDragAndRelease) {
    // The menu opens with the left button held (a menu-line press).
    struct Case {
        const char* script;
        int result;
        const char* what;
    };
    const Case cases[] = {
        {"mouse move 5 26 left\nmouse move 7 26 left\nmouse release 7 26\n", 12, "drag through, release on Beta"},
        {"mouse move 6 30 left\nmouse release 6 30\n", 12, "a separator under the pointer: the item below"},
        {"mouse move 8 26 left\nmouse move 12 26 left\nmouse release 12 26\n", 90, "released outside: cancelled"},
        {"mouse move 5 26 left\nmouse press 5 26 left+right\n", 71, "a second button: the click menu"},
        {"mouse move 8 30 left\nkey Enter\n", 13, "keys still work"},
    };
    for (const Case& k : cases) {
        // Sets the button down on the title row before the menu opens, as a press on the menu line
        // would have left it.
        pc::machine::mouseState(4, 26, pc::mouse::kLeft);
        mouseRingTail = mouseRingHead;  // the press that opened the menu is taken
        EXPECT_EQ(run(sample(), k.script), k.result) << k.what;
        // The case that ends with Enter still has the button down, so it is released and its event
        // dropped before the next case.
        pc::machine::mouseState(4, 26, 0);
        mouseRingTail = mouseRingHead;
    }
}

TEST_F(Popup, KeyOpenedFollowsPointer) {
    EXPECT_EQ(run(sample(), "mouse move 8 27\nkey Enter\n"), 13) << "the pointer moves the highlight";
    EXPECT_EQ(run(sample(), "mouse move 8 27\nmouse move 2 2\nkey Enter\n"), 90) << "outside: nothing";
    // Without a button held from the start, a press does not choose the item under it: row 7 is
    // Beta, yet the result is 71 and not 12.
    EXPECT_EQ(run(sample(), "mouse click 7 27 left\n"), 71) << "a press ends the menu with the click menu";
}

TEST_F(Popup, HelpAndLastCommand) {
    // A help file of 80-byte records: record c says "help c".
    std::string records;
    for (int c = 0; c < 100; ++c) {
        char r[81];
        // 78 padded characters and the line end make exactly 80 bytes, the record size; the buffer
        // has one more for the terminator.
        std::snprintf(r, sizeof r, "%-78s\r\n", ("help " + std::to_string(c)).c_str());
        records += r;
    }
    writeFile("HELP.MSG", records);
    commandHelpFile = openFile("HELP.MSG");
    ASSERT_GE(commandHelpFile, 0);
    helpMode = 1;
    lastCommand = 0;
    // The first screen is taken before any key, when the help is the title's. The second Down
    // moves on to Beta, so lastCommand ends at 12 although Esc returns 90.
    EXPECT_EQ(run(sample(), "screen title.txt\nkey Down\nscreen alpha.txt\nkey Down\nkey Esc\n"), 90);
    EXPECT_EQ(lines("title.txt")[24], " help 90" + std::string(72, ' '));
    EXPECT_EQ(lines("alpha.txt")[24], " help 11" + std::string(72, ' '));
    EXPECT_EQ(lastCommand, 12) << "the latest highlighted item";
    EXPECT_EQ(shadowText(24), std::string(80, ' ')) << "the message line is cleared at the end";
    // Command 64 never becomes the help subject; the options menu sets none.
    Menu* m = define(8, {{"T", 64, -1}, {"x", 5, -1}});
    // 3 is no command of either menu below, so finding it afterwards shows that neither wrote
    // lastCommand.
    lastCommand = 3;
    EXPECT_EQ(run(m, "key Esc\n"), 64);
    EXPECT_EQ(lastCommand, 3);
    Menu* options = define(0, {{"Options", 70, -1}, {"x", 5, -1}});
    EXPECT_EQ(run(options, "key Down Esc\n"), 70);
    EXPECT_EQ(lastCommand, 3);
}

TEST_F(Popup, NoMenuEmptyMenuAndNoMemory) {
    // Neither a null menu nor one without entries opens a box, so both calls return at once
    // without a script.
    EXPECT_EQ(popupMenu(nullptr, 4, 24), 31);
    Menu* m = define(9, {});
    EXPECT_EQ(popupMenu(m, 4, 24), 31);
    // The rows under the box cannot be saved.
    ASSERT_TRUE(pc::dos::faults::configure("allocate=8"));
    // The test supplies its own text for the message, so it does not depend on the catalogue's
    // wording.
    std::snprintf(messageCatalogue[4], kCatalogueEntrySize, "%s", "no memory");
    const std::string before = host->screenText();
    // The letter a is Alpha's hot letter and would give 11 in an open menu. Here the error message
    // waits for it, and the result is 31.
    EXPECT_EQ(run(sample(), "screen nomem.txt\nkey a\n"), 31);
    EXPECT_EQ(lines("nomem.txt")[24].substr(0, 10), " no memory");
    // The fault has to be switched off again, or later allocations would fail as well.
    ASSERT_TRUE(pc::dos::faults::configure(""));
    uint16_t left = 0;
    EXPECT_FALSE(pc::bios::peekKey(left)) << "the error message took its key";
}

}  // namespace
}  // namespace mvqn::test
