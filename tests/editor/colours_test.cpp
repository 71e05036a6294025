// The colour page: parts, chart ranges, typed digits, clicks, intense and
// blinking backgrounds, cancel, and saving to QNLOCAL.INI.
#include "display_fixture.h"

#include <strings.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "editor/config/colours.h"
#include "editor/config/inifile.h"
#include "pc/dos.h"
#include "pc/dos/faults.h"
#include "pc/memory.h"

namespace mvqn::test {
namespace {

namespace fs = std::filesystem;

// Drives the colour page with scripted keys, typed digits and mouse clicks on a headless PC, then
// checks the window's attribute bytes, the message attributes, dumps of the screen and the
// settings file on the scratch drive. A script is queued whole before colourMenu runs, so it has
// to hold every key that closes the page and any prompt after it. Tests open the page several
// times on one window, and the colours set there, like the lines saved to the file, stay for the
// next call.
class Colours : public DisplayTest {
protected:
    // The base SetUp asks for this while it builds the machine profile, so the override is enough
    // to give the click tests a mouse.
    bool mouse() const override { return true; }
    void SetUp() override {
        DisplayTest::SetUp();
        initColours();
        setupScreenAndMouse(5, 10, true);
        w = freshWindow("line one of the sample text\r\nline two of the sample text\r\n", 1, 0, 23, 79);
        ASSERT_NE(w, nullptr);
        // Known attributes let the tests write out the saved lines: text and selection become
        // 0770, and banner, border and elevator become 70070F.
        w->attrText = 0x07, w->attrSelection = 0x70, w->attrBanner = 0x70;
        w->attrBorder = 0x07, w->attrElevator = 0x0F;
    }
    void TearDown() override {
        // Cleared here as well as in the tests, because a failed ASSERT can leave a test while its
        // fault is still set.
        pc::dos::faults::configure("");
        DisplayTest::TearDown();
    }
    // Runs the page on the script; false when the script ran out first.
    bool page(const std::string& script) {
        EXPECT_TRUE(host->queue(script));
        try {
            colourMenu(w);
            return true;
        } catch (const pc::ProgramExit&) {
            return false;
        }
    }
    // A missing file gives a text of its own, so it can't be taken for an empty one. Binary mode
    // keeps the carriage returns that the expected lines contain.
    std::string local() {
        std::ifstream in(dir / "QNLOCAL.INI", std::ios::binary);
        if (!in) return "<none>";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A dump that was never made reads as an empty string, for which attrIn answers -1, a value no
    // attribute has.
    std::string snap(const std::string& name) {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // This only builds a script line. The dump is made when the script gets there, so its place
    // among the keys decides which state it shows.
    std::string shot(const std::string& name) { return "screen " + (dir / name).string() + "\n"; }
    std::string attrs(const std::string& name) { return "attrs " + (dir / name).string() + "\n"; }
    // The attribute of a cell in an attrs file.
    int attrIn(const std::string& name, int row, int col) {
        const std::string all = snap(name);
        // A row is 80 cells of two hex digits and a line feed, 161 characters. Row 1, column 20
        // therefore starts at 161 + 40 = 201.
        const size_t at = size_t(row) * 161 + size_t(col) * 2;
        return at + 2 <= all.size() ? std::stoi(all.substr(at, 2), nullptr, 16) : -1;
    }
    Window* w = nullptr;
    // Enter after changes asks to save; Esc there keeps the file untouched.
    const std::string noSave = "key Enter\nkey Esc\n";
};

// Each case opens the page again and counts from part 0. The ten parts wrap both ways, so
// Shift+Tab goes from 0 to 9 and Right from 9 to 0. Down moves five places and wraps too: 2
// becomes 7, and 9 becomes 14 - 10 = 4.
TEST_F(Colours, KeysWalkTheParts) {
    const struct {
        const char* keys;
        int part;
    } cases[] = {
        {"Tab", 1}, {"Right Right", 2}, {"Shift+Tab", 9}, {"Left", 9}, {"Down", 5},
        {"Right Right Down", 7}, {"Down Up", 0}, {"Shift+Tab Down", 4}, {"Shift+Tab Right", 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(page(std::string("key ") + c.keys + "\nkey Enter\n")) << c.keys;
        EXPECT_EQ(colourPart, c.part) << c.keys;
    }
}

TEST_F(Colours, RowsChartAndPrompt) {
    // Right selects part 1, the selection colour, whose present value 70 is what the prompt must
    // show.
    ASSERT_TRUE(page("key Right\n" + shot("page.txt") + attrs("page.attrs") + "key Enter\n"));
    const std::string s = snap("page.txt");
    EXPECT_NE(s.find("Select a display part color to change (or Exit to return)"), std::string::npos);
    EXPECT_NE(s.find(" 37   38   39 "), std::string::npos) << "chart cells of background 3\n" << s;
    EXPECT_NE(s.find("Enter new Selection color setting: 70"), std::string::npos);
    EXPECT_NE(s.find("  User Input  "), std::string::npos);
    EXPECT_EQ(attrIn("page.attrs", 1, 20), displayAttr[partSelection]);  // the selected part
    EXPECT_EQ(attrIn("page.attrs", 1, 5), displayAttr[partText]);
    // A chart cell is drawn in the colour it offers, so the cell labelled 38 has attribute 0x38.
    EXPECT_EQ(attrIn("page.attrs", 9, 42), 0x38);
    EXPECT_EQ(attrIn("page.attrs", 4, 6), hotLetterAttr(displayAttr[partText]));  // the P of Plain
    EXPECT_EQ(attrIn("page.attrs", 17, 2), displayAttr[partUserInput]);
    // The sample window stands at rows 15 to 22 from column 20.
    EXPECT_EQ(attrIn("page.attrs", 15, 40), w->attrBanner);
}

TEST_F(Colours, SampleBannerCountsFromOne) {
    // The sample shows the text from its first line, which is line 1.
    ASSERT_TRUE(page(shot("page.txt") + "key Enter\n"));
    std::istringstream rows(snap("page.txt"));
    std::string row;
    // Sixteen reads, for rows 0 to 15, leave row holding the sample's banner. The fixture's banner
    // format prints the shown lines as first-last, hence 1-2.
    for (int r = 0; r <= 15; ++r) std::getline(rows, row);
    EXPECT_NE(row.find(" 1-2 "), std::string::npos) << row;
    EXPECT_EQ(row.find(" 0-"), std::string::npos) << row;
    EXPECT_EQ(w->topLine, 1);  // the window's own place comes back
}

TEST_F(Colours, ChartRanges) {
    // B3 is background 11, which the chart holds only in its alternate range. Alt+P then goes back
    // to the plain range, so colourChartFirst ends at 0.
    ASSERT_TRUE(page("key Alt+A\n" + shot("alt.txt") + "key Alt+P\nkey Enter\n"));
    EXPECT_EQ(colourChartFirst, 0);
    EXPECT_NE(snap("alt.txt").find(" B3 "), std::string::npos);
    ASSERT_TRUE(page("mouse click 4 25 left\nkey Enter\n"));
    EXPECT_EQ(colourChartFirst, 8);
    // An alternate chart click: background 8 + 2, foreground 1.
    ASSERT_TRUE(page("mouse click 4 25 left\nmouse click 8 7 left\n" + noSave));
    EXPECT_EQ(w->attrText, 0xA1);
}

TEST_F(Colours, TypedDigitsShowAtOnce) {
    // Three steps right reach the border colour. The dump comes before Enter, which proves that
    // the second digit alone applies the colour to the sample.
    ASSERT_TRUE(page("key Right Right Right\ntext \"1e\"\n" + attrs("border.attrs") + noSave));
    // Refusing to save keeps only the file as it was; the window goes on with its new colour.
    EXPECT_EQ(w->attrBorder, 0x1E);
    EXPECT_EQ(attrIn("border.attrs", 22, 20), 0x1E);  // the sample's frame
    EXPECT_EQ(coloursChanged, 1);
    // A single digit changes nothing; other characters are not digits.
    ASSERT_TRUE(page("text \"4xz\"\nkey Enter\n"));
    EXPECT_EQ(w->attrText, 0x07);
    // The flag was left at 1 by the page above, so this also shows that a new page starts again
    // from 0.
    EXPECT_EQ(coloursChanged, 0);
    // Message colours: Info Msgs is part 5.
    ASSERT_TRUE(page("key Down\ntext \"2F\"\n" + noSave));
    EXPECT_EQ(displayAttr[partInfoMsgs], 0x2F);
}

TEST_F(Colours, ExitItemTakesNoColour) {
    const uint8_t before[] = {w->attrText, w->attrSelection, w->attrBanner, w->attrBorder, w->attrElevator};
    uint8_t messages[4];
    std::memcpy(messages, &displayAttr[partInfoMsgs], 4);
    // Shift+Tab selects Exit, part 9, and then both ways of giving a colour are tried: typed
    // digits and a click on a chart cell. With nothing changed there is no save question, so one
    // Enter is enough.
    ASSERT_TRUE(page("key Shift+Tab\ntext \"12\"\nmouse click 7 10 left\nkey Enter\n"));
    EXPECT_EQ(coloursChanged, 0);
    // One comparison covers all five, which needs them to be adjacent bytes in Window in the same
    // order as in before.
    EXPECT_EQ(std::memcmp(before, &w->attrText, 5), 0);
    EXPECT_EQ(std::memcmp(messages, &displayAttr[partInfoMsgs], 4), 0);
    EXPECT_EQ(local(), "<none>");
}

TEST_F(Colours, ClicksSelectAndFinish) {
    // Background 3 in the plain range at column 42: attribute 38.
    ASSERT_TRUE(page("mouse click 9 42 left\n" + noSave));
    EXPECT_EQ(w->attrText, 0x38);
    // A click on row 0 closes the page just as one on Exit does below, so neither script needs a
    // key.
    ASSERT_TRUE(page("mouse click 1 40 left\nmouse click 0 5 left\n"));
    EXPECT_EQ(colourPart, 2);
    ASSERT_TRUE(page("mouse click 2 20 left\nmouse click 2 70 left\n"));
    EXPECT_EQ(colourPart, 9);
    // Other rows do nothing; a row below 23 cancels (and saving is offered).
    ASSERT_TRUE(page("mouse click 2 50 left\nmouse click 7 0 left\nmouse click 14 3 left\n"
                     "mouse click 5 3 left\n" + attrs("top.attrs") + "mouse click 24 3 left\nkey Esc\n"));
    EXPECT_EQ(attrIn("top.attrs", 21, 4), 0x10) << "Top Line took 10 for the while";
    EXPECT_EQ(displayAttr[partTopLine], 0x07);
    EXPECT_EQ(local(), "<none>");
}

TEST_F(Colours, IntenseAndBlinking) {
    videoType = 3;
    // Blinking is switched on first so that the click in the next page has something to switch
    // off.
    ASSERT_TRUE(page("key Alt+B\nkey Enter\n"));
    EXPECT_TRUE(pc::bios::blinkEnabled());
    ASSERT_TRUE(page("mouse click 4 45 left\nkey Enter\n"));
    EXPECT_FALSE(pc::bios::blinkEnabled());
    ASSERT_TRUE(page("mouse click 4 65 left\nkey Alt+I\nkey Enter\n"));
    EXPECT_FALSE(pc::bios::blinkEnabled());
}

TEST_F(Colours, CgaModeRegister) {
    videoType = 1;
    pc::pokeb(pc::bda::kSeg, pc::bda::kModeSelect, 0x09);
    ASSERT_TRUE(page("key Alt+B\nkey Enter\n"));
    EXPECT_EQ(pc::bios::inPort(0x3D8), 0x29);
    pc::pokeb(pc::bda::kSeg, pc::bda::kModeSelect, 0x29);
    ASSERT_TRUE(page("key Alt+I\nkey Enter\n"));
    EXPECT_EQ(pc::bios::inPort(0x3D8), 0x09);
}

TEST_F(Colours, CancelRestoresOffersSave) {
    ASSERT_TRUE(page("text \"1F\"\nkey Down\ntext \"4E\"\nkey Esc\n" + shot("ask.txt") + "key Enter\n"));
    EXPECT_EQ(w->attrText, 0x07);
    EXPECT_EQ(displayAttr[partInfoMsgs], 0x07);
    EXPECT_NE(snap("ask.txt").find("The color settings have changed.  Do you wish to save the new settings? y"),
              std::string::npos);
    // The answer was yes, but the cancel had already put the old colours back, so the file gets 07
    // for text and Info Msgs and not the typed 1F and 4E.
    EXPECT_EQ(local(), "textColors=0770\r\nborderColors=70070F\r\nmsgColors=070FF007\r\n");
    // The window is back where it was.
    EXPECT_EQ(w->top, 1);
    EXPECT_EQ(w->bottom, 23);
    EXPECT_EQ(w->left, 0);
}

TEST_F(Colours, SaveAppendsOnExactY) {
    writeFile("QNLOCAL.INI", "tabWidth=4\r\n");
    const struct {
        const char* answer;
        bool saved;
    } cases[] = {{"Y", false}, {"yes", false}, {"y", true}};
    for (const auto& c : cases) {
        // The answer field already holds a y, which Backspace removes before the case's answer is
        // typed. From the second pass on the window has 1F already, and typing the same value
        // still counts as a change.
        ASSERT_TRUE(page(std::string("text \"1F\"\nkey Enter\nkey Backspace\ntext \"") + c.answer + "\"\nkey Enter\n"));
        EXPECT_EQ(local() != "tabWidth=4\r\n", c.saved) << c.answer;
    }
    EXPECT_EQ(local(), "tabWidth=4\r\ntextColors=1F70\r\nborderColors=70070F\r\nmsgColors=070FF007\r\n");
    ASSERT_TRUE(page("mouse click 1 60 left\ntext \"4E\"\nkey Enter\nkey Enter\n"));
    // A later save adds its lines below the earlier ones and replaces nothing. Only the border
    // differs in the new set: 70, 4E and 0F give 704E0F.
    EXPECT_EQ(local(),
              "tabWidth=4\r\ntextColors=1F70\r\nborderColors=70070F\r\nmsgColors=070FF007\r\n"
              "textColors=1F70\r\nborderColors=704E0F\r\nmsgColors=070FF007\r\n");
    EXPECT_FALSE(fs::exists(dir / "QNLOCAL.$$$"));
}

TEST_F(Colours, SaveNamesEveryWindow) {
    Window* second = createWindow("CASE1.TXT", 2, 2, 10, 40, placeAtBack, drawWindowNow);
    ASSERT_NE(second, nullptr);
    second->attrText = 0x1E, second->attrSelection = 0x71;
    second->attrBanner = 0x30, second->attrBorder = 0x03, second->attrElevator = 0x0B;
    ASSERT_TRUE(page("text \"17\"\nkey Enter\nkey Enter\n"));
    EXPECT_EQ(local(), "textColors=1770,1E71\r\nborderColors=70070F,30030B\r\nmsgColors=070FF007\r\n");
}

TEST_F(Colours, FailedWriteKeepsOldFile) {
    writeFile("QNLOCAL.INI", "tabWidth=4\r\n");
    // The copy of the old text is write 1; the new lines fail.
    ASSERT_TRUE(pc::dos::faults::configure("write#2=5"));
    // The final Space dismisses the error message.
    ASSERT_TRUE(page("text \"1F\"\nkey Enter\nkey Enter\n" + shot("error.txt") + "key Space\n"));
    EXPECT_EQ(local(), "tabWidth=4\r\n");
    EXPECT_FALSE(fs::exists(dir / "QNLOCAL.$$$"));
    EXPECT_NE(snap("error.txt").find("Error writing to local initialization file"), std::string::npos);
    // A short write (a full disk) is a failed write too.
    ASSERT_TRUE(pc::dos::faults::configure("diskfull=20"));
    ASSERT_TRUE(page("text \"1F\"\nkey Enter\nkey Enter\nkey Space\n"));
    EXPECT_EQ(local(), "tabWidth=4\r\n");
    // No temporary file can be made: nothing is written.
    ASSERT_TRUE(pc::dos::faults::configure("create=5"));
    ASSERT_TRUE(page("text \"1F\"\nkey Enter\nkey Enter\n" + shot("cannot.txt") + "key Space\n"));
    EXPECT_EQ(local(), "tabWidth=4\r\n");
    EXPECT_NE(snap("cannot.txt").find("Cannot save changes to local initialization file"), std::string::npos);
    // The old file cannot step aside, or the new one cannot take its name:
    // the old one stays (or comes back), and no work file is left.
    for (const char* fault : {"rename#1=5", "rename#2=5"}) {
        ASSERT_TRUE(pc::dos::faults::configure(fault));
        ASSERT_TRUE(page("text \"1F\"\nkey Enter\nkey Enter\n" + shot("renamed.txt") + "key Space\n"));
        EXPECT_EQ(local(), "tabWidth=4\r\n") << fault;
        EXPECT_FALSE(fs::exists(dir / "QNLOCAL.$$$")) << fault;
        EXPECT_FALSE(fs::exists(dir / "QNLOCAL.$OL")) << fault;
        EXPECT_NE(snap("renamed.txt").find("Error writing to local initialization file"), std::string::npos) << fault;
    }
    // A save that succeeds leaves the new file alone.
    ASSERT_TRUE(pc::dos::faults::configure(""));
    ASSERT_TRUE(page("text \"1F\"\nkey Enter\nkey Enter\n"));
    // One set of lines after five failed saves shows that none of them left part of its output
    // behind.
    EXPECT_EQ(local(), "tabWidth=4\r\ntextColors=1F70\r\nborderColors=70070F\r\nmsgColors=070FF007\r\n");
    EXPECT_FALSE(fs::exists(dir / "QNLOCAL.$OL"));
}

// A read-only QNLOCAL.INI is refused, as DOS refuses to open it for
// writing: the file keeps its bytes and its attribute, and nothing is left
// beside it; every later save is refused the same way, none damaged.
TEST_F(Colours, ReadOnlyLocalFileIsRefused) {
    writeFile("QNLOCAL.INI", "tabWidth=4\r\n");
    fs::permissions(dir / "QNLOCAL.INI", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto before = fs::status(dir / "QNLOCAL.INI").permissions();
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(page("text \"1F\"\nkey Enter\nkey Enter\n" + shot("refused.txt") + "key Space\n"));
        EXPECT_EQ(local(), "tabWidth=4\r\n") << attempt;
        EXPECT_EQ(fs::status(dir / "QNLOCAL.INI").permissions(), before) << attempt;
        EXPECT_NE(snap("refused.txt").find("Cannot save changes to local initialization file"), std::string::npos)
            << attempt;
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("QNLOCAL", 0) == 0) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"QNLOCAL.INI"}) << attempt;
    }
    // Made writable again, the next save appends.
    fs::permissions(dir / "QNLOCAL.INI", fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(page("text \"1F\"\nkey Enter\nkey Enter\n"));
    EXPECT_EQ(local(), "tabWidth=4\r\ntextColors=1F70\r\nborderColors=70070F\r\nmsgColors=070FF007\r\n");
}

TEST_F(Colours, SavedColoursReadAtStart) {
    fs::copy_file(fs::path(SOURCE_DIR) / "data" / "mvqn.ini", dir / "mvqn.ini");
    // Tab goes to part 1, and Down from there to part 6, the user input colour.
    ASSERT_TRUE(page("text \"1E\"\nkey Tab\ntext \"4F\"\nkey Down\ntext \"30\"\nkey Enter\nkey Enter\n"));
    initOptions();
    initIniFile();
    initScreen();
    ASSERT_EQ(readSettings(), 0);
    EXPECT_EQ(colourSets[0].text, 0x1E);
    EXPECT_EQ(colourSets[0].selection, 0x4F);
    EXPECT_EQ(displayAttr[partUserInput], 0x30);
    EXPECT_EQ(textSetCount, 1);
    // Only one window was saved, yet the next set repeats its colours instead of staying unset.
    EXPECT_EQ(colourSets[1].text, 0x1E);
}

// Saving the colours replaces the settings file under the spelling the
// host gave it, whatever the case of the name the editor uses.
TEST_F(Colours, SaveKeepsTheLocalFileSpelling) {
    for (const char* spelling : {"qnlocal.ini", "QnLocal.Ini", "QNLOCAL.INI"}) {
        for (const auto& e : fs::directory_iterator(dir))
            if (strncasecmp(e.path().filename().c_str(), "qnlocal", 7) == 0) fs::remove(e.path());
        std::ofstream(dir / spelling, std::ios::binary) << "tabWidth=4\r\n";
        ASSERT_TRUE(page("text \"1F\"\nkey Enter\nkey Enter\n")) << spelling;
        pc::dos::getAttributes("C:\\");  // the editor goes on
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (strncasecmp(e.path().filename().c_str(), "qnlocal", 7) == 0) names.push_back(e.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{spelling});
        std::ifstream in(dir / spelling, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
                  "tabWidth=4\r\ntextColors=1F70\r\nborderColors=70070F\r\nmsgColors=070FF007\r\n")
            << spelling;
    }
}

}  // namespace
}  // namespace mvqn::test
