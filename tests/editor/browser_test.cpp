// The file browser: the listing, the pages and their motion, the answers by
// key and by mouse, the buttons and the pattern and drive prompts.
#include "display_fixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/services/dosio.h"
#include "editor/menus/browser.h"
#include "pc/dos.h"
#include "pc/dos/faults.h"

namespace mvqn::test {
namespace {

namespace fs = std::filesystem;

// Fixture for running the browser on a scripted keyboard and mouse. Files made in dir are what the
// browser sees on C:\. A test either reads the list directly through listing() or runs browseFiles
// through browse() and then examines the screens that the script saved on its way.
class Browser : public DisplayTest {
protected:
    bool mouse() const override { return true; }
    void SetUp() override {
        DisplayTest::SetUp();
        initBrowser();
        // Order 1 puts directories first, then read-only files, then the rest, each by name. The
        // expected first entries in most tests rest on it; a test that wants another order sets it
        // before the listing is read.
        fileSort = 1;
        loadCatalogue();
        setupScreenAndMouse(5, 10, true);
    }
    void loadCatalogue() {
        // The catalogue is in dir only while it is being loaded. Left there, it would appear as an
        // extra entry in listings that the tests compare whole.
        fs::copy_file(fs::path(SOURCE_DIR) / "data" / "mvqn.err", dir / "mvqn.err");
        loadMessageCatalogue();
        fs::remove(dir / "mvqn.err");
    }
    void TearDown() override {
        // An injected disk error would otherwise stay in force for the next test. The listing
        // store is given back before the base class takes its own set-up down.
        pc::dos::faults::configure("");
        freeListingStore();
        DisplayTest::TearDown();
    }
    void files(std::initializer_list<const char*> names) {
        for (const char* n : names) writeFile(n, "x");
    }
    // Names f000.txt .. : 8 characters, so 9 columns of 21 rows, 189 a page.
    void numbered(int count, int digits = 3) {
        for (int i = 0; i < count; ++i) {
            char name[16];
            // Zero padding makes name order equal number order, so a name tells its place in the
            // list: f021.txt is entry 21 when only these files are there.
            std::snprintf(name, sizeof name, "f%0*d.txt", digits, i);
            writeFile(name, "x");
        }
    }
    std::vector<std::string> listing() {
        // A store that is already held is used again, so a test can take one of a chosen size
        // first and can call listing() repeatedly. Patterns and sort order are read from the
        // globals on each call.
        if (!listingStore) {
            EXPECT_TRUE(takeListingStore());
        }
        readListing();
        std::vector<std::string> out;
        for (int i = 0; i < listingCount; ++i) out.push_back(shownEntry(i));
        return out;
    }
    // Runs the browser on the script; the answer, or "<none>".
    std::string browse(const std::string& script) {
        // A null answer and an exit both become text, so a script that ends too early fails a
        // comparison, with the script printed beside it, and does not break off the test.
        EXPECT_TRUE(host->queue(script));
        try {
            const char* r = browseFiles("File to edit: ");
            return r ? r : "<none>";
        } catch (const pc::ProgramExit& e) {
            // The script ran out: the browser still wanted input.
            freeListingStore();
            return "<exit " + std::to_string(e.status) + ">";
        }
    }
    // The screen at a point of the script, as a "screen" line writes it.
    std::string snap(const std::string& name) {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Rows count from 0. A capture with too few rows, or one that was never written, gives an
    // empty string.
    std::string snapLine(const std::string& name, int row) {
        const std::string all = snap(name);
        size_t start = 0;
        for (int r = 0; r < row && start != std::string::npos; ++r) {
            start = all.find('\n', start);
            if (start != std::string::npos) ++start;
        }
        if (start == std::string::npos) return "";
        // On a last row without a newline, find gives npos; the count is then far too large and
        // substr cuts it at the end of the text.
        return all.substr(start, all.find('\n', start) - start);
    }
    std::string shot(const std::string& name) { return "screen " + (dir / name).string() + "\n"; }
};

// Mode 0444 makes the file read-only for the browser, which marks it with a star. Orders 1 and 2
// keep read-only files as a kind of their own, so ro.c* stands before alpha.h; order 0 mixes the
// kinds and leaves it between gamma and sub\.
TEST_F(Browser, SortOrders012) {
    files({"zeta.c", "Alpha.h", "beta.txt", "gamma"});
    fs::create_directory(dir / "Sub");
    writeFile("RO.C", "x");
    ::chmod((dir / "RO.C").c_str(), 0444);
    const struct {
        int sort;
        std::vector<std::string> shown;
    } cases[] = {
        // DOS order: by name ignoring case, directories among the files.
        {0, {"alpha.h", "beta.txt", "gamma", "ro.c*", "sub\\", "zeta.c"}},
        {1, {"sub\\", "ro.c*", "alpha.h", "beta.txt", "gamma", "zeta.c"}},
        // By extension within each kind; no extension first.
        {2, {"sub\\", "ro.c*", "gamma", "zeta.c", "alpha.h", "beta.txt"}},
    };
    for (const auto& c : cases) {
        fileSort = int16_t(c.sort);
        EXPECT_EQ(listing(), c.shown) << "fileSort " << c.sort;
    }
}

// Directories take their extension into the sort key as files do, and the
// parent directory stays first in every sorted listing, even before names
// whose first character sorts before a dot.
TEST_F(Browser, DirectoriesSortByExtensionParentFirst) {
    for (const char* d : {"SUB/zdir", "SUB/x.d", "SUB/adir", "SUB/b.d", "SUB/!first", "SUB/x.d/inside"})
        fs::create_directories(dir / d);
    writeFile("SUB/note.txt", "x");
    writeFile("SUB/a.c", "x");
    ASSERT_EQ(dosSetCurrentDir("C:\\SUB"), 0);
    const struct {
        int sort;
        std::vector<std::string> shown;
    } cases[] = {
        {1, {"..\\", "!first\\", "adir\\", "b.d\\", "x.d\\", "zdir\\", "a.c", "note.txt"}},
        {2, {"..\\", "!first\\", "adir\\", "zdir\\", "b.d\\", "x.d\\", "a.c", "note.txt"}},
    };
    for (const auto& c : cases) {
        fileSort = int16_t(c.sort);
        EXPECT_EQ(listing(), c.shown) << "fileSort " << c.sort;
    }
    // The name shown is the directory entered.
    fileSort = 2;
    freeListingStore();
    EXPECT_EQ(browse("key Down Down Down Down Down\nkey Enter\n" + shot("inside.txt") + "key Esc\n"), "<none>");
    char current[80];
    ASSERT_EQ(dosGetCurrentDir(0, current, sizeof current), 0);
    EXPECT_STRCASEEQ(current, "C:\\SUB\\X.D");
    EXPECT_NE(snap("inside.txt").find("inside\\"), std::string::npos);
}

TEST_F(Browser, SortFoldsCase) {
    // By character code the capitals in MANGO.TXT and Zed.txt would come before apple.txt. The
    // mixed spellings show that the comparison ignores case and that names are shown in lower
    // case.
    files({"Zed.txt", "apple.txt", "MANGO.TXT", "banana.txt"});
    EXPECT_EQ(listing(), (std::vector<std::string>{"apple.txt", "banana.txt", "mango.txt", "zed.txt"}));
}

TEST_F(Browser, SecondPatternNoDirectories) {
    files({"b.c", "a.h", "c.c", "d.txt"});
    fs::create_directory(dir / "INC");
    // Patterns are worked through from left to right and, in order 0, their results simply follow
    // one another: two names from *.c, one from *.h and four from *.* make the seven expected.
    std::strcpy(defaultPattern, "*.c|*.h|*.*");
    fileSort = 0;
    // The last pattern matches everything again: files repeat, INC does not.
    EXPECT_EQ(listing(), (std::vector<std::string>{"b.c", "c.c", "a.h", "a.h", "b.c", "c.c", "d.txt"}));
    // Order 1 sorts the joined result and not each pattern's part: a.h leads although its pattern
    // is the second.
    std::strcpy(defaultPattern, "*.c|*.h");
    fileSort = 1;
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.h", "b.c", "c.c"}));
}

TEST_F(Browser, DotSkippedDotDotKept) {
    fs::create_directories(dir / "SUB" / "DEEP");
    writeFile("SUB/inner.txt", "x");
    writeFile("SUB/.hidden", "x");
    // Below the root a directory search also reports the directory itself and its parent. Only the
    // parent is of use as an entry, since it is the way back up. The host's .hidden file does not
    // appear either.
    ASSERT_EQ(dosSetCurrentDir("C:\\SUB"), 0);
    EXPECT_EQ(listing(), (std::vector<std::string>{"..\\", "deep\\", "inner.txt"}));
}

TEST_F(Browser, PatternDirectoryPartKept) {
    fs::create_directory(dir / "SRC");
    writeFile("SRC/main.c", "x");
    // A DOS search returns bare names, so the part before the name has to be put back from the
    // pattern. Without it the answer main.c would be looked for in the current directory.
    std::strcpy(defaultPattern, "SRC\\*.c");
    EXPECT_EQ(listing(), (std::vector<std::string>{"src\\main.c"}));
}

TEST_F(Browser, LongExtensionKeptWhole) {
    files({"page.html", "a.b.c"});
    fileSort = 2;
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.b.c", "page.html"}));
}

TEST_F(Browser, OverlongNameLeftOut) {
    // An entry takes 64 bytes, as 32 of them fill 128 paragraphs of 16 bytes in the small-store
    // test. A name of 70 characters cannot fit, and cut short it would name no file, so it is left
    // out.
    const std::string longName(70, 'n');
    writeFile(longName, "x");
    files({"short.txt"});
    EXPECT_EQ(listing(), (std::vector<std::string>{"short.txt"}));
}

TEST_F(Browser, TwoThousandFilesFillStore) {
    numbered(2000, 4);
    const auto shown = listing();
    // storeEntries is the room obtained and listingCount the part in use. The counts below mean
    // something only if the full-sized store was obtained, hence the ASSERT. With 512 places the
    // last name is number 511.
    ASSERT_EQ(storeEntries, kBrowserMaxEntries);
    EXPECT_EQ(listingCount, kBrowserMaxEntries);
    EXPECT_EQ(listingFull, 1);
    EXPECT_EQ(shown.front(), "f0000.txt");
    EXPECT_EQ(shown.back(), "f0511.txt");
    EXPECT_EQ(browse(shot("full.txt") + "key Esc\n"), "<none>");
    EXPECT_NE(snapLine("full.txt", 0).find("512 entries  (list full)"), std::string::npos)
        << snapLine("full.txt", 0);
}

TEST_F(Browser, SmallStoreNeverWritesPast) {
    // Leave room for 32 entries (128 paragraphs and a header) and a guard
    // block of one paragraph behind them.
    uint16_t segment = 0, largest = 0;
    // No machine has this many paragraphs free, so the call must fail; it is made for the size of
    // the largest free block that it reports.
    ASSERT_LT(pc::dos::allocate(0xFFFF, segment, largest), 0);
    // The 131 paragraphs left over are a header and 128 for the store, then a header and 1 for the
    // guard.
    ASSERT_EQ(pc::dos::allocate(uint16_t(largest - 131), segment, largest), 0);
    ASSERT_TRUE(takeListingStore());
    ASSERT_EQ(storeEntries, 32);
    uint8_t* guard = dosAllocFar(16);
    // The 16 bytes between the store's end and the guard are the guard's memory header. If the two
    // blocks were not neighbours, the check at the end would watch the wrong bytes.
    ASSERT_EQ(guard, listingStore + 32 * kBrowserEntrySize + 16);
    std::memset(guard, 0xA5, 16);
    // Forty files for 32 places: the listing must stop after f031.txt and leave the guard's bytes
    // as they are.
    numbered(40);
    const auto shown = listing();
    EXPECT_EQ(listingCount, 32);
    EXPECT_EQ(listingFull, 1);
    EXPECT_EQ(shown.back(), "f031.txt");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(guard[i], 0xA5) << i;
}

TEST_F(Browser, NoStoreAsksForTheName) {
    // Blocks are taken until dosAllocFar returns null, so not even 512 bytes, room for eight
    // entries, can be had. They are remembered so that they can be freed at the end.
    std::vector<uint8_t*> held;
    while (uint8_t* b = dosAllocFar(512)) held.push_back(b);
    // Message 33 waits for a key; then the name is typed.
    EXPECT_EQ(browse("key Space\ntext \"typed.txt\"\nkey Enter\n"), "typed.txt");
    for (uint8_t* b : held) dosFreeFar(b);
}

TEST_F(Browser, ScreenRowsAndPrompt) {
    files({"one.txt", "two.txt"});
    fs::create_directory(dir / "DIR");
    ::chmod((dir / "two.txt").c_str(), 0444);
    EXPECT_EQ(browse(shot("page.txt") + "key Esc\n"), "<none>");
    // Row 0 shows directory, patterns and count, row 1 the button labels, rows 3 to 23 the listing
    // and row 24 the prompt. The spaces at the end of the expected texts check that the rest of a
    // cell or line is blank.
    EXPECT_EQ(snapLine("page.txt", 0).substr(0, 26), "C:\\  [*.*]  3 entries     ");
    EXPECT_EQ(snapLine("page.txt", 1).substr(0, 17), "Cancel          N");
    EXPECT_EQ(snapLine("page.txt", 3).substr(0, 8), "dir\\    ");
    EXPECT_EQ(snapLine("page.txt", 4).substr(0, 8), "two.txt*");
    EXPECT_EQ(snapLine("page.txt", 5).substr(0, 8), "one.txt ");
    // The highlighted cell's name is the answer offered.
    EXPECT_EQ(snapLine("page.txt", 24).substr(0, 19), " File to edit: dir\\");
}

TEST_F(Browser, UnreadableDirectoryName) {
    files({"one.txt"});
    // Only the query for the current directory fails; the listing still works. A click normally
    // answers with the full path, but here there is none to put in front, so the bare name comes
    // back.
    ASSERT_TRUE(pc::dos::faults::configure("getCurrentDirectory=5"));
    EXPECT_EQ(browse(shot("nodir.txt") + "mouse click 3 1 left\n"), "one.txt");
    pc::dos::faults::configure("");
    // With position 0 rfind can match only at the start of the line, which makes this a
    // starts-with test.
    EXPECT_EQ(snapLine("nodir.txt", 0).rfind("(directory cannot be read)  [*.*]  1 entries", 0), 0u)
        << snapLine("nodir.txt", 0);
}

TEST_F(Browser, MotionColumnsAndPages) {
    numbered(200);  // page 1: 0..188; page 2: 189..199 (column 0, rows 3 to 13)
    // One full column of moves: from f000.txt it ends on f021.txt, the top of the next column.
    const std::string down21 = "Down Down Down Down Down Down Down Down Down Down Down Down Down Down "
                               "Down Down Down Down Down Down Down";
    const struct {
        std::string keys;
        const char* answer;
    } cases[] = {
        {"Down", "f001.txt"},
        {"Right", "f021.txt"},
        {"Right Left", "f000.txt"},
        {"Right Up", "f020.txt"},
        {"Up", "f188.txt"},    // off the first page: its last row and column
        {"Left", "f168.txt"},  // same row, last column
        {down21, "f021.txt"},  // down from the last row: the next column
        {"Right " + down21 + " " + down21 + " Up", "f062.txt"},
        {"End", "f000.txt"},  // no motion
        {"PgDn", "f189.txt"},
        {"PgDn PgDn", "f000.txt"},  // the pages wrap
        {"PgDn PgUp", "f000.txt"},
        {"PgDn Down", "f190.txt"},
        {"PgDn Up", "f188.txt"},  // back to the first page's last row and column
        // Below the last entry's row, a right move past its column turns the page.
        {"PgDn Down Down Down Down Down Down Down Down Down Down Down Right", "f000.txt"},
        {"Right Right Right Right Right Right Right Right", "f168.txt"},
        {"Right Right Right Right Right Right Right Right Right", "f189.txt"},
        {"Left Right", "f189.txt"},  // right of the last column: the next page
    };
    // Each script starts on f000.txt. Down adds 1 and Right adds 21, so Right, two full columns
    // down and Up give 21 + 42 - 1 = 62. Left from the first cell goes to column 8 of the same
    // row, 8 * 21 = 168.
    for (const auto& c : cases)
        EXPECT_EQ(browse("key " + c.keys + "\nkey Enter\n"), c.answer) << c.keys;
}

TEST_F(Browser, EmptyCellAnswersParent) {
    numbered(200);
    // Page 2 fills only part of its first column. Right from f189.txt lands on place 210, past the
    // last entry 199, and a cell without a file offers the parent directory, even in the root.
    EXPECT_EQ(browse("key PgDn Right\n" + shot("empty.txt") + "key Esc\n"), "<none>");
    EXPECT_EQ(snapLine("empty.txt", 24).substr(0, 19), " File to edit: ..\\ ");
}

TEST_F(Browser, PressOnPromptRow) {
    numbered(30);
    // Row 24 lies below the listing, and a press there counts as one on row 23, which holds entry
    // 20. In the next click, row 10 is the eighth listing row and column 12 lies in the second
    // column: 21 + 7 = 28.
    EXPECT_EQ(browse("mouse click 24 1 left\n"), "C:\\f020.txt");
    EXPECT_EQ(browse("mouse click 10 12 left\n"), "C:\\f028.txt");
}

TEST_F(Browser, EnterAndClicks) {
    fs::create_directory(dir / "SUB");
    writeFile("SUB/inner.txt", "x");
    writeFile("top.txt", "x");
    ::chmod((dir / "top.txt").c_str(), 0444);
    const struct {
        std::string script;
        const char* answer;
    } cases[] = {
        {"key Enter\nkey Down\nkey Enter\n", "inner.txt"},                // Enter on sub\, then on the file
        {"key Down\nkey Enter\n", "top.txt"},                            // "*" removed
        {"mouse click 4 2 left\n", "C:\\top.txt"},                        // a click: the full path
        {"mouse click 3 1 left\nmouse click 4 1 left\n", "C:\\SUB\\inner.txt"},
        {"mouse click 3 1 left\nmouse click 10 30 left\nmouse click 4 0 left\n", "C:\\top.txt"},
        {"key Enter\nkey Enter\nkey Down\nkey Enter\n", "top.txt"},     // ..\ goes back up
        {"key Enter\ntext \"x\"\nkey Backspace\n" + shot("bs.txt") + "key Enter\n" + shot("up.txt") + "key Down\nkey Enter\n", "top.txt"},  // empty: ..
    };
    for (const auto& c : cases) {
        // Entering a directory changes DOS's current directory, which outlasts the call to
        // browseFiles. Without this reset a case would start where the one before it ended.
        ASSERT_EQ(dosSetCurrentDir("C:\\"), 0);
        EXPECT_EQ(browse(c.script), c.answer) << c.script;
    }
}

TEST_F(Browser, DirectoryResetsPatterns) {
    fs::create_directory(dir / "SUB");
    writeFile("SUB/inner.txt", "x");
    std::strcpy(defaultPattern, "*|*.c");
    EXPECT_EQ(browse("key Enter\n" + shot("sub.txt") + "key Esc\n"), "<none>");
    EXPECT_STREQ(defaultPattern, "*.*");
    EXPECT_EQ(snapLine("sub.txt", 0).substr(0, 26), "C:\\SUB  [*.*]  2 entries  ");
}

TEST_F(Browser, TypedAnswers) {
    files({"a.txt"});
    // The first key decides what happens to the offered name: a letter replaces it and Backspace
    // clears it whole, so b remains alone. Once something is typed, Backspace takes one character:
    // nex becomes ne, then new.txt. A star at the end is dropped like the read-only mark, while
    // spaces are kept.
    const struct {
        const char* script;
        const char* answer;
    } cases[] = {
        {"text \"new.txt\"\nkey Enter\n", "new.txt"},   // typing replaces the offered name
        {"text \"nex\"\nkey Backspace\ntext \"w.txt\"\nkey Enter\n", "new.txt"},
        {"key Backspace\ntext \"b\"\nkey Enter\n", "b"},
        {"text \"sub*\"\nkey Enter\n", "sub"},
        {"text \"  spaced \"\nkey Enter\n", "  spaced "},
        {"text \"x\"\nkey Esc\n", "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(browse(c.script), c.answer) << c.script;
}

TEST_F(Browser, OverlongTypedNameRefused) {
    files({"a.txt"});
    // More than the field can hold. Enter must not answer with a shortened name, which could be
    // that of another file; only after Backspace has shown the user what was kept is the cut name,
    // 79 characters here, accepted.
    const std::string name(90, 'q');
    // Enter refuses (the error waits for a key); Esc then gives up.
    EXPECT_EQ(browse("text \"" + name + "\"\nkey Enter\n" + shot("long.txt") + "key Space\nkey Esc\n"),
              "<none>");
    EXPECT_NE(snap("long.txt").find("That name is too long"), std::string::npos);
    // Backspace takes the refusal back: the user sees and edits the name.
    EXPECT_EQ(browse("text \"" + name + "\"\nkey Backspace\nkey Enter\n"), std::string(79, 'q'));
}

TEST_F(Browser, ErrorAboveBottomMenuLine) {
    // The message line is then the last listing row: it shows its names again.
    numbered(30);
    // The error now covers row 23, where f020.txt stands (3 + 20). The nine blanks expected after
    // the name show that nothing of the longer message is left once Space has dismissed it.
    menuLineCount = -1;
    const std::string name(90, 'q');
    EXPECT_EQ(browse("text \"" + name + "\"\nkey Enter\n" + shot("error.txt") + "key Space\n" + shot("after.txt") +
                     "key Esc\n"),
              "<none>");
    EXPECT_NE(snapLine("error.txt", 23).find("That name is too long"), std::string::npos);
    EXPECT_EQ(snapLine("after.txt", 23).substr(0, 17), "f020.txt         ");
}

TEST_F(Browser, ButtonsByAltAndClick) {
    numbered(200);
    // Cancel ends the browser at once, while the page buttons leave it running with the first
    // entry of the new page highlighted, so Enter has to follow. Esc inside the pattern or drive
    // prompt closes only that prompt: the next Down and Enter still work on the list.
    const struct {
        const char* script;
        const char* answer;
    } cases[] = {
        {"key Alt+C\n", "<none>"},
        {"mouse click 1 3 left\n", "<none>"},
        {"mouse click 0 15 right\n", "<none>"},
        {"key Alt+N\nkey Enter\n", "f189.txt"},
        {"mouse click 2 20 left\nkey Enter\n", "f189.txt"},
        {"key Alt+N\nkey Alt+P\nkey Enter\n", "f000.txt"},
        {"key Alt+N\nmouse click 1 40 left\nkey Enter\n", "f000.txt"},
        {"key Alt+E\nkey Esc\nkey Down\nkey Enter\n", "f001.txt"},
        {"mouse click 1 55 left\nkey Esc\nkey Enter\n", "f000.txt"},
        {"key Alt+D\nkey Esc\nkey Enter\n", "f000.txt"},
        {"mouse click 1 75 left\nkey Esc\nkey Enter\n", "f000.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(browse(c.script), c.answer) << c.script;
}

TEST_F(Browser, PatternPrompt) {
    files({"a.c", "b.h", "c.txt"});
    // The first Enter closes the prompt and the second takes the highlighted entry, b.h, which is
    // the only one left. The new pattern stays in defaultPattern and so also governs the next run.
    EXPECT_EQ(browse("key Alt+E\n" + shot("ask.txt") + "text \"*.h\"\nkey Enter\nkey Enter\n"), "b.h");
    EXPECT_STREQ(defaultPattern, "*.h");
    EXPECT_EQ(snapLine("ask.txt", 24).rfind(" File patterns, separated by | (now *.*): *.*  ", 0), 0u);
    // Too long for the field: refused, the patterns stay.
    const std::string longer(85, '?');
    // Space dismisses the error, and the last Enter already goes to the unchanged list.
    EXPECT_EQ(browse("key Alt+E\ntext \"" + longer + "\"\nkey Enter\nkey Space\nkey Enter\n"), "b.h");
    EXPECT_STREQ(defaultPattern, "*.h");
}

// Adds a second drive, D:, backed by a temporary host directory of its own.
class BrowserDrive : public Browser {
protected:
    fs::path other;
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/eddisp-drive-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        other = pattern;
        std::ofstream(other / "ondrive.txt") << "x";
        Browser::SetUp();
        pc::Profile p = pc::profile();
        p.drives.push_back({'D', other.string()});
        pc::setProfile(p);
        pc::resetMachine();
        // The machine is new: the editor's state that lives in it too.
        initEditor();
        initTextStore();
        loadCatalogue();
        setupScreenAndMouse(5, 10, true);
    }
    void TearDown() override {
        Browser::TearDown();
        // One test has already deleted this directory. With an error code remove_all reports
        // trouble there and does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(other, ec);
    }
};

TEST_F(BrowserDrive, PromptChangesDrive) {
    files({"onc.txt"});
    // A single letter, in either case, answers the drive prompt without Enter; the Enter here
    // picks the first file on the new drive. Drives are numbered from A as 0, so D is 3.
    EXPECT_EQ(browse("key Alt+D\n" + shot("ask.txt") + "text \"d\"\nkey Enter\n"), "ondrive.txt");
    EXPECT_EQ(snapLine("ask.txt", 24).substr(0, 21), " New drive letter: C ");
    EXPECT_EQ(getCurrentDrive(), 3);
}

TEST_F(BrowserDrive, UnmappedOrNotReady) {
    files({"onc.txt"});
    // A refused drive leaves the current one, C or 2, and its listing in place. The two failures
    // have different messages: Q: is not in the profile at all, whereas D: is there but its
    // directory is gone.
    EXPECT_EQ(browse("key Alt+D\ntext \"q\"\n" + shot("q.txt") + "key Space\nkey Enter\n"), "onc.txt");
    EXPECT_NE(snap("q.txt").find("There is no drive Q:"), std::string::npos);
    EXPECT_EQ(getCurrentDrive(), 2);
    // A drive whose directory is gone (the diskette taken out).
    fs::remove_all(other);
    EXPECT_EQ(browse("key Alt+D\ntext \"D\"\n" + shot("d.txt") + "key Space\nkey Enter\n"),
              "onc.txt");
    EXPECT_NE(snap("d.txt").find("Drive D: is not ready"), std::string::npos);
    EXPECT_EQ(getCurrentDrive(), 2);
}

}  // namespace
}  // namespace mvqn::test
