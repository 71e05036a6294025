// The start-up paths through the file browser: another name than TEXT.TMP,
// no arguments, and file-choice mode with its last-state file; the start
// drive and directory put back at the end.
#include "editor/core/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace mvqn {
namespace {

namespace fs = std::filesystem;

// Gives each test its own pair of directories standing in for drives C: and D:, and runs whole
// editor sessions against them from a key script. Results are judged by exit status, by the files
// left on disk and by the DOS current directory. The process id and test name in the path keep
// parallel runs apart.
class StartBrowse : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("edcore-browse-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "C" / "WORK");
        fs::create_directories(dir_ / "D" / "DATA");
        for (const char* f : {"mvqn.err", "mvqn.msg"})
            fs::copy_file(fs::path(SOURCE_DIR) / "data" / f, dir_ / "C" / "WORK" / f);
        // Files put in WORK also appear in the browser's listing, so adding or renaming one
        // changes how many Down keys the scripts need.
        put("mvqn.ini", "k17=49 -Ctrl+Q quits\r\nfileSort=1\r\n");
        put("notes.txt", "chosen\r\n");
        put("OTHER.TXT", "old contents\r\n");
        std::ofstream(dir_ / "D" / "DATA" / "scan.txt") << "on d\r\n";
        // run() changes the working directory of the whole process, so the original is kept for
        // TearDown to restore before the tree is removed.
        char here[4096];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        cwd_ = here;
    }
    void TearDown() override {
        EXPECT_EQ(::chdir(cwd_.c_str()), 0);
        fs::remove_all(dir_);
    }
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / "C" / "WORK" / name, std::ios::binary) << bytes;
    }
    // A missing file gives nullopt and an empty one an empty string; the tests rely on this to
    // tell "never created" from "created or emptied".
    std::optional<std::string> get(const std::string& name) {
        std::ifstream in(dir_ / "C" / "WORK" / name, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Runs the editor started in C:\WORK, with D: mapped too.
    int run(std::vector<std::string> args, const std::string& script) {
        EXPECT_EQ(::chdir((dir_ / "C" / "WORK").c_str()), 0);
        // A last-state file of an earlier run would shift the listing.
        fs::remove(dir_ / "C" / "WORK" / "mvqn.las");
        // The profile is installed before the reset so that the machine starts with both drives
        // mapped.
        pc::Profile p;
        p.drives = {{'C', (dir_ / "C").string()}, {'D', (dir_ / "D").string()}};
        p.headless = true;
        pc::setProfile(p);
        pc::resetMachine();
        pc::HeadlessHost host(script);
        std::vector<char*> argv;
        // The program name takes slot 0, which makes the caller's first string the options and the
        // second the file name. Pointers are collected only after this insert, as it may move the
        // strings.
        args.insert(args.begin(), "mvqn");
        for (auto& a : args) argv.push_back(a.data());
        // argv ends with a null pointer that is not counted in argc.
        argv.push_back(nullptr);
        const int status = pc::runHosted(int(args.size()), argv.data(), editorMain, host);
        screen_ = host.screenText();
        return status;
    }
    // DOS returns the directory without drive or leading backslash, and numbers drives from 0 for
    // A, so drive 2 with "WORK" becomes C:\WORK. The machine is reset only at the start of run(),
    // so this still shows where the last session ended.
    std::string currentPlace() {
        char d[128];
        pc::dos::getCurrentDirectory(0, d, sizeof d);
        return std::string(1, char('A' + pc::dos::getCurrentDrive())) + ":\\" + d;
    }
    fs::path dir_;
    std::string cwd_, screen_;
};

// The listing of C:\WORK: ..\, mvqn.err, mvqn.ini, mvqn.msg, notes.txt, other.txt.
TEST_F(StartBrowse, ZWritesChoiceEnds1) {
    const struct {
        const char* script;
        const char* las;
    } cases[] = {
        {"key Down Down Down Down\nkey Enter\n", " C:\\WORK\\notes.txt \r\n"},
        {"mouse click 7 1 left\n", " C:\\WORK\\notes.txt \r\n"},
        {"key Alt+D\ntext \"d\"\nkey Enter\nkey Down\nkey Enter\n", " D:\\DATA\\scan.txt \r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run({"Z", "ANY"}, c.script), 1) << c.script;
        // The last-state file belongs in the start directory even when the choice was made on D:.
        // The name given on the command line is not created in this mode.
        EXPECT_EQ(get("mvqn.las"), std::string(c.las)) << c.script;
        EXPECT_FALSE(get("ANY"));
        EXPECT_FALSE(get("qntemp.add"));
        EXPECT_FALSE(fs::exists(dir_ / "D" / "DATA" / "mvqn.las"));
        EXPECT_EQ(currentPlace(), "C:\\WORK") << c.script;
    }
}

// Exit status is 1 for a choice and a cancel alike, so the absence of mvqn.las is what tells the
// caller nothing was chosen. Answering n to the create question counts as a cancel too. The
// options abZ show that Z need not come first.
TEST_F(StartBrowse, ZCancelledWritesNothing) {
    for (const char* script : {"key Esc\n", "key Alt+C\n", "text \"new.txt\"\nkey Enter\ntext \"n\"\n"}) {
        EXPECT_EQ(run({"abZ", "TEXT.TMP"}, script), 1) << script;
        EXPECT_FALSE(get("mvqn.las")) << script;
        EXPECT_FALSE(get("new.txt")) << script;
        EXPECT_FALSE(get("qntemp.add")) << script;
    }
}

TEST_F(StartBrowse, ZCreatesTypedNameOnYes) {
    EXPECT_EQ(run({"Z", "ANY"}, "text \"new.txt\"\nkey Enter\ntext \"Y\"\n"), 1);
    EXPECT_EQ(get("new.txt"), std::string());
    EXPECT_EQ(get("mvqn.las"), std::string(" C:\\WORK\\new.txt \r\n"));
}

// A session that reached editing ends with 5. Editing a different file empties the one named on
// the command line and leaves the chosen file's content alone.
TEST_F(StartBrowse, OtherNameEditsChoice) {
    EXPECT_EQ(run({"", "OTHER.TXT"}, "key Down Down Down Down\nkey Enter\nkey Ctrl+Q\n"), 5);
    EXPECT_EQ(get("OTHER.TXT"), std::string());
    EXPECT_EQ(get("notes.txt"), std::string("chosen\r\n"));
    EXPECT_EQ(get("mvqn.las"), std::string(" C:\\WORK\\notes.txt \r\n"));
    // Choosing the named file itself edits it; it is not emptied under the window.
    EXPECT_EQ(run({"", "OTHER.TXT"}, "key Down Down Down Down Down\nkey Enter\nkey Ctrl+Q\n"), 5);
    EXPECT_EQ(get("OTHER.TXT"), std::string());
    // The first session already emptied this file, so it needs content again before the last run
    // can prove that choosing it preserves it.
    put("OTHER.TXT", "kept\r\n");
    EXPECT_EQ(run({"", "OTHER.TXT"}, "key Down Down Down Down Down\nkey Enter\nkey Ctrl+Q\n"), 5);
    EXPECT_EQ(get("OTHER.TXT"), std::string("kept\r\n"));
}

TEST_F(StartBrowse, EndsWhereItStarted) {
    EXPECT_EQ(run({"", "OTHER.TXT"}, "key Alt+D\ntext \"d\"\nkey Enter\nkey Down\nkey Enter\nkey Ctrl+Q\n"), 5);
    EXPECT_EQ(get("mvqn.las"), std::string(" D:\\DATA\\scan.txt \r\n"));
    EXPECT_EQ(currentPlace(), "C:\\WORK");
}

TEST_F(StartBrowse, EmptiesNamedFileWhereStarted) {
    // The browser may leave another directory current; a file of that name
    // there is someone else's and stays as it is.
    std::ofstream(dir_ / "D" / "DATA" / "OTHER.TXT", std::ios::binary) << "theirs\r\n";
    fs::create_directories(dir_ / "C" / "WORK" / "SUB");
    std::ofstream(dir_ / "C" / "WORK" / "SUB" / "in.txt") << "sub\r\n";
    // On D: two Downs are needed because OTHER.TXT sorts before scan.txt. The typed path passes
    // through both C++ and script escaping, so four backslashes reach the browser as the single
    // one in sub\.
    const struct {
        const char* script;
        const char* las;
    } cases[] = {
        {"key Alt+D\ntext \"d\"\nkey Enter\nkey Down Down\nkey Enter\nkey Ctrl+Q\n", " D:\\DATA\\scan.txt \r\n"},
        {"text \"sub\\\\\"\nkey Enter\nkey Down\nkey Enter\nkey Ctrl+Q\n", " C:\\WORK\\SUB\\in.txt \r\n"},
    };
    for (const auto& c : cases) {
        // Each session empties the file, so it is refilled for the next case.
        put("OTHER.TXT", "old contents\r\n");
        EXPECT_EQ(run({"", "OTHER.TXT"}, c.script), 5) << c.script;
        EXPECT_EQ(get("mvqn.las"), std::string(c.las)) << c.script;
        EXPECT_EQ(get("OTHER.TXT"), std::string()) << c.script;
        // Read directly because get() looks only in C:\WORK.
        std::ifstream theirs(dir_ / "D" / "DATA" / "OTHER.TXT", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(theirs), {}), "theirs\r\n") << c.script;
        EXPECT_FALSE(fs::exists(dir_ / "C" / "WORK" / "SUB" / "OTHER.TXT")) << c.script;
    }
}

TEST_F(StartBrowse, BreakInBrowserGivesUp) {
    // Ctrl-Break while the start-up file is chosen ends as Escape does: no
    // work file is left behind to warn the next start.
    for (const char* options : {"", "Z"}) {
        // The named file keeps its content in both modes, which shows that it is emptied only once
        // a choice has been made.
        EXPECT_EQ(run({options, "OTHER.TXT"}, "key Down\nbreak\n"), 1) << options;
        EXPECT_FALSE(get("qntemp.add")) << options;
        EXPECT_FALSE(get("mvqn.las")) << options;
        EXPECT_EQ(get("OTHER.TXT"), std::string("old contents\r\n")) << options;
        EXPECT_EQ(currentPlace(), "C:\\WORK") << options;
    }
}

TEST_F(StartBrowse, CancelledNoEditing) {
    // Another name, no arguments at all and an empty name all open the browser, and Escape must
    // leave each without a trace.
    const std::vector<std::vector<std::string>> args = {{"", "OTHER.TXT"}, {}, {"", ""}};
    for (const auto& a : args) {
        EXPECT_EQ(run(a, "key Esc\n"), 1);
        EXPECT_EQ(get("OTHER.TXT"), std::string("old contents\r\n"));
        EXPECT_FALSE(get("mvqn.las"));
        EXPECT_FALSE(get("qntemp.add"));
    }
    // With no arguments a chosen file is edited; the empty name creates nothing.
    EXPECT_EQ(run({}, "key Down Down Down Down\nkey Enter\nkey Ctrl+Q\n"), 5);
    EXPECT_EQ(get("mvqn.las"), std::string(" C:\\WORK\\notes.txt \r\n"));
    EXPECT_EQ(get("OTHER.TXT"), std::string("old contents\r\n"));
}

}  // namespace
}  // namespace mvqn
