/*
 * Exercises the editor from its command line to its shutdown on a simulated DOS machine whose
 * drives are temporary host directories. Tests that need the machine first set a profile, then
 * reset the machine. Some then run editorMain with a key script, while others build an editor by
 * hand and call quitCommand directly. Results are read from the status, the console text, the
 * screen and the files left behind, above all mvqn.las, which names a file when a quit is tried.
 * Editor state is global, so each fixture sets it up again for every test.
 */
#include "editor/core/quit.h"
#include "editor/core/session.h"
#include "editor/core/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editor/common/loopstate.h"
#include "editor/display/lowlevel.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/windows.h"
#include "editor/text/changelog.h"
#include "editor/text/edits.h"
#include "editor/text/filetable.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace mvqn {
namespace {

namespace fs = std::filesystem;

TEST(StartupArgs, TextTmpAndFileChoiceAreRecognised) {
    // The whole name must match and only its case is ignored: one character more, one fewer or a
    // prefix such as X makes it an ordinary file name.
    const struct { const char* name; bool textTmp; } names[] = {
        {"TEXT.TMP", true}, {"text.tmp", true}, {"Text.Tmp", true},
        {"TEXT.TMPX", false}, {"TEXT.TM", false}, {"", false}, {"XTEXT.TMP", false},
    };
    for (const auto& c : names) EXPECT_EQ(isTextTmp(c.name), c.textTmp) << c.name;
    // Unlike the file name, the option letter is case-sensitive: a capital Z counts anywhere in
    // the string, as in "abZc", while a lower-case z does not.
    const struct { const char* options; bool choice; } options[] = {
        {"Z", true}, {"abZc", true}, {"z", false}, {"", false}, {"xyz", false},
    };
    for (const auto& c : options) EXPECT_EQ(isFileChoice(c.options), c.choice) << c.options;
}

TEST(StartupVideo, ProbeCorrectsTheModeAndClassifiesTheAdapter) {
    // The CGA graphics modes are replaced by text modes, 4 by 3 and both 5 and 6 by 2, while modes
    // 3 and 7 are kept. The expected segment follows the adapter rather than the mode: VGA in mode
    // 7 still gives B800, while the MDA and the monochrome EGA give B000.
    const struct {
        pc::Adapter adapter;
        int mode;
        int initialMode, type;
        uint16_t seg;
    } cases[] = {
        {pc::Adapter::vga, 3, 3, 3, 0xB800},
        {pc::Adapter::vga, 7, 7, 3, 0xB800},
        {pc::Adapter::cga, 4, 3, 1, 0xB800},
        {pc::Adapter::cga, 5, 2, 1, 0xB800},
        {pc::Adapter::cga, 6, 2, 1, 0xB800},
        {pc::Adapter::ega, 3, 3, 2, 0xB800},
        {pc::Adapter::egaMono, 7, 7, 0, 0xB000},
        {pc::Adapter::mda, 7, 7, 1, 0xB000},
    };
    for (const auto& c : cases) {
        pc::Profile p;
        p.adapter = c.adapter;
        p.initialMode = c.mode;
        p.headless = true;
        pc::setProfile(p);
        pc::resetMachine();
        initSession();
        probeVideo();
        EXPECT_EQ(initialVideoMode, c.initialMode) << c.mode;
        EXPECT_EQ(videoType, c.type) << c.mode;
        EXPECT_EQ(screenSeg, c.seg) << c.mode;
    }
}

// Runs the editor in a fresh C: holding the suite's message files, a small
// settings file and the case's files; returns the status.
class StartupRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's directories. A directory left under the same name by an earlier run is removed
        // first, so no old mvqn.las or qntemp.add can affect a result.
        dir_ = fs::temp_directory_path() /
               ("edcore-start-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const char* f : {"mvqn.err", "mvqn.msg"})
            fs::copy_file(fs::path(SOURCE_DIR) / "data" / f, dir_ / f);
        // The key scripts depend on this binding: Ctrl+Q has character code 17, and k17=49 ties it
        // to command 49, the quit. Without it the scripts that end in "key Ctrl+Q" would not end
        // the run.
        put("mvqn.ini", "k17=49 -Ctrl+Q quits\r\nk12=10\r\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps each \r\n as written. The stream is a temporary, so the file is flushed
    // and closed before the function returns and the editor can open it at once.
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    // A missing file gives nullopt and an empty one gives an empty string, so
    // EXPECT_FALSE(get(name)) checks that the file does not exist, not that it has no bytes.
    std::optional<std::string> get(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Runs the whole editor once and returns its exit status. In args the options come first and
    // the file name second; the program name is added here. The machine is rebuilt on each call
    // but the directory is not, so a test that calls this in a loop sees the files left by earlier
    // rounds.
    int run(std::vector<std::string> args, const std::string& script, const std::string& faults = "") {
        pc::Profile p;
        p.drives = {{'C', dir_.string()}};
        p.headless = true;
        p.faults = faults;
        pc::setProfile(p);
        pc::resetMachine();
        pc::HeadlessHost host(script);
        std::vector<char*> argv;
        // The insertion has to come before the pointers are collected, since it can move the
        // strings and leave earlier data() pointers dangling.
        args.insert(args.begin(), "mvqn");
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The count leaves out the closing null pointer, as for a normal main: two arguments give
        // argc 3 and an argv of four entries.
        int status = pc::runHosted(int(args.size()), argv.data(), editorMain, host);
        // The host is local to this call, so the console and screen text are copied out for the
        // test to examine after it is gone.
        console_ = host.console();
        screen_ = host.screenText();
        return status;
    }
    fs::path dir_;
    std::string console_, screen_;
};

TEST_F(StartupRun, MissingSettingsFileEndsWithStatus1AndTheConsoleMessage) {
    fs::remove(dir_ / "mvqn.ini");
    EXPECT_EQ(run({"", "TEXT.TMP"}, ""), 1);
    EXPECT_NE(console_.find("Cannot find \"mvqn.ini\" in this directory or the PATH.\r\nExiting.\r\n"),
              std::string::npos);
    // The settings file is looked for before the video mode is set or the work file created, so a
    // failed start leaves the user's screen and directory as they were.
    EXPECT_FALSE(pc::machine::videoModeSet());
    EXPECT_FALSE(get("qntemp.add"));
}

TEST_F(StartupRun, QuitByCommand49EndsWith5NamesTheFileAndRemovesTheSpillFile) {
    put("TEXT.TMP", "hello\r\nworld\r\n");
    // The argument is lower case and the file on disk upper case, so this also needs a lookup that
    // ignores case. Status 5 marks a start that reached the loop and was quit, against 1 for one
    // that never got there.
    EXPECT_EQ(run({"", "text.tmp"}, "key Ctrl+Q\n"), 5);
    // The name as the open-file table holds it: the case as given.
    EXPECT_EQ(get("mvqn.las"), std::string(" C:\\text.tmp \r\n"));
    EXPECT_FALSE(get("qntemp.add"));
    EXPECT_EQ(get("TEXT.TMP"), std::string("hello\r\nworld\r\n"));
}

TEST_F(StartupRun, AnExistingWorkFileBumpsTheSpillNameAndIsLeftAlone) {
    put("TEXT.TMP", "x");
    // The work file's usual name is taken. Its three bytes must survive both the start and the
    // clean-up at quit, and the next name, with the last letter stepped from d to e, must not
    // remain afterwards.
    put("qntemp.add", "old");
    EXPECT_EQ(run({"", "TEXT.TMP"}, "key Ctrl+Q\n"), 5);
    EXPECT_EQ(get("qntemp.add"), std::string("old"));
    EXPECT_FALSE(get("qntemp.ade"));
}

// A work file that cannot be created ends the start with status 1, as
// before, but first the console names the file, its directory and the
// reason, and holds the message until a key.
TEST_F(StartupRun, AWorkFileThatCannotBeCreatedIsNamedWithTheReason) {
    put("TEXT.TMP", "x");
    fs::create_directories(dir_ / "SUB");
    // The number after the equals sign is the DOS error that the create reports. Errors 5, 3 and 4
    // have wording of their own; 29 has none, so the message falls back to the bare number.
    const struct {
        const char* faults;
        const char* reason;
    } cases[] = {
        {"create#1=5", "access denied: the directory may not be written"},
        {"create#1=3", "the directory cannot be found"},
        {"create#1=4", "too many files are open"},
        {"create#1=29", "DOS error 29"},
    };
    for (const auto& c : cases) {
        // The order in the script matters: the screen is captured before Enter is sent, so
        // held.txt shows what the user sees while the program waits for a key. A message that was
        // printed and wiped at once would fail the check on held.
        EXPECT_EQ(run({"", "TEXT.TMP"}, "screen " + (dir_ / "held.txt").string() + "\nkey Enter\n", c.faults), 1)
            << c.faults;
        const std::string expected =
            std::string("Cannot create the work file \"qntemp.add\" in C:\\:\r\n") + c.reason + ".\r\nExiting.\r\n";
        EXPECT_NE(console_.find(expected + "Press any key to continue\r\n"), std::string::npos) << console_;
        std::ifstream in(dir_ / "held.txt");
        const std::string held((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(held.find("Cannot create the work file"), std::string::npos) << "shown until the key";
        EXPECT_FALSE(get("qntemp.add"));
        EXPECT_EQ(get("TEXT.TMP"), std::string("x"));
    }
}

TEST_F(StartupRun, CtrlBreakReturnsToTheLoopWithMessage64) {
    put("TEXT.TMP", "text\r\n");
    std::string shot = (dir_ / "after-break.txt").string();
    // The capture sits between the break and the quit key, while the message is still up. Status 5
    // then shows that the loop went on reading keys after the break.
    EXPECT_EQ(run({"", "TEXT.TMP"}, "break\nscreen " + shot + "\nkey Ctrl+Q\n"), 5);
    std::ifstream in(shot);
    std::string screen((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(screen.find("Interrupted"), std::string::npos) << screen;
}

TEST_F(StartupRun, WithoutAStartWindowTheLoopIsNotEntered) {
    // The paths through the file browser, the browser given up (Escape).
    const struct { const char* options; const char* name; } cases[] = {
        {"Z", "TEXT.TMP"}, {"", "OTHER.TXT"}, {"", ""},
    };
    // Each row reaches the browser by another route: a capital Z overrides even TEXT.TMP, a name
    // other than TEXT.TMP is not opened directly, and an empty name leaves nothing to open. Giving
    // up must create none of the files checked here.
    for (const auto& c : cases) {
        EXPECT_EQ(run({c.options, c.name}, "key Esc\n"), 1) << c.options << " " << c.name;
        EXPECT_FALSE(get("OTHER.TXT"));
        EXPECT_FALSE(get("mvqn.las"));
        EXPECT_FALSE(get("qntemp.add"));
    }
    // A lower-case z edits TEXT.TMP directly.
    put("TEXT.TMP", "");
    EXPECT_EQ(run({"z", "TEXT.TMP"}, "key Ctrl+Q\n"), 5);
}

}  // namespace
}  // namespace mvqn

namespace mvqn {
namespace {

// The quit command on a hand-made editor: windows on files of C:, the suite's
// catalogue loaded, start directory the root.
class QuitCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("edcore-quit-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy_file(fs::path(SOURCE_DIR) / "data" / "mvqn.err", dir_ / "mvqn.err");
        for (const char* f : {"A.TXT", "B.TXT"}) std::ofstream(dir_ / f) << "text of " << f << "\r\n";
        pc::Profile p;
        p.drives = {{'C', dir_.string()}};
        p.headless = true;
        pc::setProfile(p);
        pc::resetMachine();
        // quitCommand is called directly here, without runHosted, so the host has to be installed
        // by hand. TearDown takes it out again before the member is destroyed, or the global
        // pointer would dangle.
        pc::setHost(&host_);
        initEditor();
        std::strcpy(startDirectory, "C:\\");
        initFileio();
        initChangeLog();
        loadMessageCatalogue();
        // A fatal failure in SetUp keeps the test body from running, so no test edits text without
        // a work file.
        ASSERT_EQ(createSpillFile(), 0);
    }
    void TearDown() override {
        // The work file goes first, while the host is installed and the directory behind C: still
        // exists.
        deleteSpillFile();
        pc::setHost(nullptr);
        fs::remove_all(dir_);
    }
    // Returns an empty string when mvqn.las is missing, so unlike StartupRun::get it cannot tell a
    // missing file from an empty one.
    std::string las() {
        std::ifstream in(dir_ / "mvqn.las", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Changes the window's text.
    static void touch(Window* w) { typeInto(w->fileId, 0, 'x'); }

    fs::path dir_;
    pc::HeadlessHost host_{""};
};

TEST_F(QuitCommand, RefusedAnswerKeepsTheEditorAndNamesTheChangedFile) {
    Window* a = createWindow("A.TXT", 0, 0, 24, 79, placeAtBack, drawWindowNow);
    Window* b = createWindow("B.TXT", 0, 0, 24, 79, placeAtFront, drawWindowNow);  // at the head
    ASSERT_TRUE(a && b);
    ASSERT_EQ(windowList, b);
    // Only the window at the back is changed, so the question and mvqn.las must name A.TXT
    // although B.TXT is in front.
    touch(a);
    pc::machine::pushKey('n', 0x31);
    EXPECT_EQ(quitCommand(49, 1), 0);
    EXPECT_EQ(las(), " C:\\A.TXT \r\n");
    EXPECT_EQ(windowCount(), 2);
    std::string row;
    // The comparison starts at column 1, as column 0 of the message line holds a marker and not
    // text. Element 0 of a cell is its character byte.
    for (size_t c = 1; c <= std::strlen(catalogueMessage(44)); ++c) row += char(shadowCell(screenRows - 1, int(c))[0]);
    EXPECT_EQ(row, catalogueMessage(44));

    // Escape refuses too; a yes closes the front window and names it.
    pc::machine::pushKey(27, 0x01);
    EXPECT_EQ(quitCommand(49, 1), 0);
    pc::machine::pushKey('y', 0x15);
    EXPECT_EQ(quitCommand(49, 1), 1);
    EXPECT_EQ(las(), " C:\\B.TXT \r\n");
    EXPECT_EQ(windowList, a);
}

TEST_F(QuitCommand, SaveAndQuitAsksAboutOtherChangedTexts) {
    Window* a = createWindow("A.TXT", 0, 0, 24, 79, placeAtBack, drawWindowNow);
    Window* b = createWindow("B.TXT", 0, 0, 24, 79, placeAtFront, drawWindowNow);  // at the head
    ASSERT_TRUE(a && b);
    touch(a);
    // The question about A comes first; refusing it saves nothing.
    pc::machine::pushKey('n', 0x31);
    // Command 48 saves the front text before quitting. With the question about A refused it must
    // stop before the save, so B.TXT keeps its bytes on disk and both windows stay.
    EXPECT_EQ(quitCommand(48, 0), 0);
    EXPECT_EQ(las(), " C:\\A.TXT \r\n");
    std::ifstream before(dir_ / "B.TXT", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "text of B.TXT\r\n");
    // A changed front text alone is not asked about: it is the one saved.
    ASSERT_EQ(closeWindow(a, closeDiscard, 0), 0);
    touch(b);
    // The four backslashes in the source reach the script as two, and the name recorded in
    // mvqn.las has one. The text is saved under the name typed here, so mvqn.las must give OUT.TXT
    // and not B.TXT.
    ASSERT_TRUE(host_.queue("text \"C:\\\\OUT.TXT\"\nkey Enter\n"));
    EXPECT_EQ(quitCommand(48, 0), 1);
    std::ifstream out(dir_ / "OUT.TXT", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), {}), "xtext of B.TXT\r\n");
    EXPECT_EQ(las(), " C:\\OUT.TXT \r\n");
}

TEST_F(QuitCommand, ClosingTheLastWindowStillNamesItsFile) {
    ASSERT_TRUE(createWindow("A.TXT", 0, 0, 24, 79, placeAtBack, drawWindowNow));
    // No key is queued because an unchanged text raises no question. The list is empty afterwards,
    // yet mvqn.las still has the name, so it cannot be looked up from windowList once the window
    // is closed.
    EXPECT_EQ(quitCommand(49, 1), 1);
    EXPECT_EQ(windowList, nullptr);
    EXPECT_EQ(las(), " C:\\A.TXT \r\n");
}

TEST(Shutdown, RestoresModeCursorDirectoryAndDrive) {
    // The cursor lines follow the mode being restored: 6 to 7 for the colour text modes and 12 to
    // 13 for mode 7. The CGA row starts in mode 5, which probeVideo turns into 2, so 2 is the mode
    // expected back.
    const struct { pc::Adapter adapter; int mode; uint8_t start, end; } cases[] = {
        {pc::Adapter::vga, 3, 6, 7},
        {pc::Adapter::vga, 7, 12, 13},
        {pc::Adapter::mda, 7, 12, 13},
        {pc::Adapter::cga, 5, 6, 7},
    };
    fs::path dir = fs::temp_directory_path() / ("edcore-shut-" + std::to_string(::getpid()));
    fs::create_directories(dir / "SUB");
    for (const auto& c : cases) {
        pc::Profile p;
        p.drives = {{'C', dir.string()}, {'D', dir.string()}};
        p.adapter = c.adapter;
        p.initialMode = c.mode;
        p.headless = true;
        pc::setProfile(p);
        pc::resetMachine();
        initEditor();
        probeVideo();
        std::strcpy(startDirectory, "C:\\SUB");
        // Drives are counted from 0 here and in selectDrive, so 2 is C and 3 is D.
        // getCurrentDirectory below counts from 1, where 3 is C.
        startDrive = 2;
        // Moves the machine away from the state to be restored: another mode, except where 3 is
        // already the initial one, and another drive.
        pc::bios::setVideoMode(3);
        pc::dos::selectDrive(3);
        shutdownEditor();
        uint8_t start = 0, end = 0;
        pc::bios::getCursorShape(start, end);
        EXPECT_EQ(pc::bios::getVideoMode(), initialVideoMode) << c.mode;
        EXPECT_EQ(start, c.start) << c.mode;
        EXPECT_EQ(end, c.end) << c.mode;
        EXPECT_EQ(pc::dos::getCurrentDrive(), 2);
        char cwd[80];
        pc::dos::getCurrentDirectory(3, cwd, sizeof cwd);
        // DOS reports the directory without the drive letter or the leading backslash, so C:\SUB
        // comes back as SUB.
        EXPECT_STREQ(cwd, "SUB");
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace mvqn

namespace mvqn {
namespace {

TEST_F(QuitCommand, TheNamedFileIsEmptiedUnlessItIsTheEditedOne) {
    ASSERT_TRUE(createWindow("A.TXT", 0, 0, 24, 79, placeAtBack, drawWindowNow));
    // The name is compared with the open file without regard to case, so a.txt is recognised as
    // the edited A.TXT and keeps its 15 bytes: 13 characters of text and the CR LF.
    emptyNamedFile("a.txt");
    EXPECT_EQ(fs::file_size(dir_ / "A.TXT"), 15u);
    emptyNamedFile("B.TXT");
    EXPECT_EQ(fs::file_size(dir_ / "B.TXT"), 0u);
    emptyNamedFile("");  // no valid name: nothing is created
    // The four entries are the catalogue, A.TXT, B.TXT and the work file made in SetUp. Emptying a
    // file cuts it to 0 bytes but does not delete it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 4);
}

TEST(StartupDirectory, AStartDirectoryLongerThanItsFieldIsRefused) {
    fs::path dir = fs::temp_directory_path() / ("edcore-deep-" + std::to_string(::getpid()));
    fs::path deep = dir;
    std::string dosPath = "\\";
    // Nine names of 8 characters with a backslash before each make a path of 9 * 9 = 81
    // characters, before any drive letter is added.
    for (int i = 0; i < 9; ++i) {
        deep /= "ABCDEFGH";
        dosPath += i ? "\\ABCDEFGH" : "ABCDEFGH";
    }
    fs::create_directories(deep);
    // The settings file is placed in the deep directory so that its absence cannot be the cause of
    // status 1. The text "too long" on the console confirms which check refused the start.
    std::ofstream(deep / "mvqn.ini") << "k17=49\r\n";
    pc::Profile p;
    p.drives = {{'C', dir.string()}};
    p.headless = true;
    pc::setProfile(p);
    pc::resetMachine();
    pc::HeadlessHost host("");
    pc::setHost(&host);
    ASSERT_EQ(pc::dos::setCurrentDirectory(dosPath.c_str()), 0);
    std::string a0 = "mvqn", a1 = "", a2 = "TEXT.TMP";
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    EXPECT_EQ(editorMain(3, argv), 1);
    EXPECT_NE(host.console().find("too long"), std::string::npos);
    EXPECT_FALSE(pc::machine::videoModeSet());
    EXPECT_FALSE(fs::exists(deep / "qntemp.add"));
    pc::setHost(nullptr);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace mvqn

namespace mvqn {
namespace {

TEST_F(QuitCommand, TheQuestionTakesOneAnswer) {
    struct Key { uint8_t ascii, scan; };
    const Key n{'n', 0x31}, y{'y', 0x15}, Y{'Y', 0x15}, esc{27, 0x01}, f1{0, 0x3B},
        enter{'\r', 0x1C}, bs{8, 0x0E};
    // The question offers yes, so Enter alone accepts. Backspace removes the offered letter, after
    // which Enter gives an empty answer, which refuses. Escape, a function key, the right button
    // or both buttons together refuse as well.
    const struct {
        std::vector<Key> keys;
        const char* click;  // a click on the prompt row instead
        int result;
    } cases[] = {
        {{n}, nullptr, 0},     {{esc}, nullptr, 0}, {{f1}, nullptr, 0},
        {{enter}, nullptr, 1}, {{Y}, nullptr, 1},   {{bs, enter}, nullptr, 0},
        {{bs, y}, nullptr, 1}, {{}, "left", 1},     {{}, "right", 0},
        {{}, "left+right", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, click " << (c.click ? c.click : "none"));
        // An accepted round closed the window and a refused one kept it, so the window is made
        // only when missing and changed only when unmodified. Without a change there would be no
        // question to answer.
        if (!windowList) { ASSERT_TRUE(createWindow("A.TXT", 0, 0, 24, 79, placeAtBack, drawWindowNow)); }
        if (!isModified(windowList->fileId)) touch(windowList);
        for (const Key& k : c.keys) pc::machine::pushKey(k.ascii, k.scan);
        setupScreenAndMouse(5, 10, true);  // a successful quit reset the mouse
        if (c.click) { ASSERT_TRUE(host_.queue(std::string("mouse click 24 3 ") + c.click + "\n")); }
        EXPECT_EQ(quitCommand(49, 1), c.result);
        // The window is gone exactly when the quit was accepted; a refusal must not close it.
        EXPECT_EQ(windowList == nullptr, c.result == 1);
        uint16_t left = 0;
        EXPECT_FALSE(pc::bios::peekKey(left)) << "one answer takes its keys and no more";
    }
}

}  // namespace
}  // namespace mvqn

namespace mvqn {
namespace {

TEST_F(QuitCommand, WithoutACatalogueTheAnswersAreYAndN) {
    // A zero first byte makes the entry an empty string. Entries 66 and 67 supply the yes and no
    // answers, and the built-in letters stand in when they are empty.
    messageCatalogue[66][0] = 0;
    messageCatalogue[67][0] = 0;
    EXPECT_EQ(yesLetter(), 'y');
    EXPECT_EQ(noLetter(), 'n');
    ASSERT_TRUE(createWindow("A.TXT", 0, 0, 24, 79, placeAtBack, drawWindowNow));
    touch(windowList);
    pc::machine::pushKey('y', 0x15);
    EXPECT_EQ(quitCommand(49, 1), 1) << "an empty entry 66 must not make every answer a refusal";
}

TEST_F(QuitCommand, TheAnswerLettersComeFromTheCatalogue) {
    // Only the first letter of an entry counts, so "ja" is answered by j. The y pushed below is
    // then a refusal, and the capital J shows that case is ignored.
    std::strcpy(messageCatalogue[66], "ja");
    std::strcpy(messageCatalogue[67], "nein");
    EXPECT_EQ(yesLetter(), 'j');
    EXPECT_EQ(noLetter(), 'n');
    ASSERT_TRUE(createWindow("A.TXT", 0, 0, 24, 79, placeAtBack, drawWindowNow));
    touch(windowList);
    pc::machine::pushKey('y', 0x15);
    EXPECT_EQ(quitCommand(49, 1), 0);
    pc::machine::pushKey('J', 0x24);
    EXPECT_EQ(quitCommand(49, 1), 1);
}

TEST_F(QuitCommand, QuestionOffersTheYesLetter) {
    std::strcpy(messageCatalogue[43], "%s changed. Quit? ");
    std::strcpy(messageCatalogue[66], "ja");
    ASSERT_TRUE(createWindow("A.TXT", 0, 0, 24, 79, placeAtBack, drawWindowNow));
    touch(windowList);
    const std::string shot = (dir_ / "asked.txt").string();
    // The screen is captured while the question waits, before j answers it.
    ASSERT_TRUE(host_.queue("screen " + shot + "\nkey j\n"));
    EXPECT_EQ(quitCommand(49, 1), 1) << "the yes letter in lower case";
    std::ifstream in(shot, std::ios::binary);
    std::string row;
    // Reads on to the 25th line, so row ends up holding the last screen row, number 24.
    for (int r = 0; r < 25; ++r) std::getline(in, row);
    // The length is in bytes, not columns: the square takes 3 bytes in UTF-8 and the other 26
    // characters one each, which makes 29. The literal is split because the C after \xA0 would
    // otherwise be read as another hex digit.
    EXPECT_EQ(row.substr(0, 29), "\xE2\x96\xA0" "C:\\A.TXT changed. Quit? j ")
        << "on the message line, with the answer offered";
}

}  // namespace
}  // namespace mvqn
