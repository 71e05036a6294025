// mvqn-edit's planning: the command line, the state directory, and which
// host files the editor can take under their own names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../support/fixture.h"
#include "launcher/plan.h"

namespace {

namespace fs = std::filesystem;
using testsupport::putFile;

// A help option counts even after a path, but "--" ends the options, so "--help" behind it is a
// file name. A lone "-" is a path too, while an unknown option, a second path or a missing one is
// bad.
TEST(LauncherArgs, OnePathOrHelp) {
    struct Case {
        std::vector<const char*> argv;
        launcher::Args result;
        const char* path;
    } cases[] = {
        {{"mvqn-edit", "notes.txt"}, launcher::Args::edit, "notes.txt"},
        {{"mvqn-edit", "--help"}, launcher::Args::help, ""},
        {{"mvqn-edit", "-h"}, launcher::Args::help, ""},
        {{"mvqn-edit", "a.txt", "--help"}, launcher::Args::help, ""},
        {{"mvqn-edit", "--", "-dash.txt"}, launcher::Args::edit, "-dash.txt"},
        {{"mvqn-edit", "--", "--help"}, launcher::Args::edit, "--help"},
        {{"mvqn-edit"}, launcher::Args::bad, ""},
        {{"mvqn-edit", ""}, launcher::Args::bad, ""},
        {{"mvqn-edit", "a.txt", "b.txt"}, launcher::Args::bad, ""},
        {{"mvqn-edit", "-x", "a.txt"}, launcher::Args::bad, ""},
        {{"mvqn-edit", "-"}, launcher::Args::edit, "-"},
    };
    for (const Case& c : cases) {
        std::string path, why;
        // The vectors do not end with the null pointer a real argv has, so parseArgs must stop at
        // the count it is given.
        const launcher::Args got = launcher::parseArgs(int(c.argv.size()), c.argv.data(), path, why);
        EXPECT_EQ(int(got), int(c.result)) << c.argv.back();
        // The path is compared only for edit; for the other results the test says nothing about
        // it.
        if (got == launcher::Args::edit) {
            EXPECT_EQ(path, c.path);
        }
        // A bad command line must come with a reason for the user.
        if (got == launcher::Args::bad) {
            EXPECT_FALSE(why.empty()) << c.argv.back();
        }
    }
}

TEST(LauncherArgs, HelpIsOneScreen) {
    const std::string text = launcher::usage();
    int lines = 0;
    size_t start = 0;
    // Each pass takes one line, from start up to the newline. Text behind the last newline would
    // not be counted, so the usage text should end with one.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        // 79 columns and 24 lines leave one column and one row free on an 80 by 25 screen.
        EXPECT_LE(nl - start, 79u) << text.substr(start, nl - start);
        ++lines;
    }
    EXPECT_LE(lines, 24);
    EXPECT_NE(text.find("mvqn-edit FILE"), std::string::npos);
}

// An absolute XDG_STATE_HOME wins and gets /mvqn appended; otherwise the directory lies under
// HOME, which must be absolute as well.
TEST(LauncherState, XdgStateHomeThenHome) {
    EXPECT_EQ(launcher::stateDirectory("/x/state", "/home/u"), "/x/state/mvqn");
    EXPECT_EQ(launcher::stateDirectory(nullptr, "/home/u"), "/home/u/.local/state/mvqn");
    // The XDG rule: a relative value is ignored.
    EXPECT_EQ(launcher::stateDirectory("rel/state", "/home/u"), "/home/u/.local/state/mvqn");
    EXPECT_EQ(launcher::stateDirectory("", "/home/u"), "/home/u/.local/state/mvqn");
    EXPECT_EQ(launcher::stateDirectory(nullptr, nullptr), "");
    EXPECT_EQ(launcher::stateDirectory(nullptr, "relative"), "");
}

TEST(LauncherNames, WhatDosCannotHold) {
    struct Case {
        std::string name;
        bool ok;
    } cases[] = {
        {"notes.txt", true},
        {"Mixed Case Name.Txt", true},
        {"caf\xC3\xA9.txt", true},  // UTF-8 bytes are characters of the code page
        {"no-extension", true},
        {".hidden", true},
        {"con", false},
        {"AUX.TXT", false},
        {"lpt1.log", false},
        {"a:b", false},
        {"a\\b", false},
        {"what?.txt", false},
        {"star*", false},
        {"pipe|", false},
        {"quote\"", false},
        {"tab\tname", false},
        {"trailing.", false},
        {" leading", false},
        {"trailing ", false},
        {std::string(76, 'a'), true},
        {std::string(77, 'a'), false},
    };
    // unnameable returns the reason for refusing, so an empty string means the name can be used.
    for (const Case& c : cases) EXPECT_EQ(launcher::unnameable(c.name).empty(), c.ok) << c.name;
}

// Plans against real files in a scratch directory. The tests create files through dir_ and compare
// results with real_, the same directory with its links resolved.
class LauncherPlan : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testsupport::makeScratchDir("launcher-plan-");
        ASSERT_FALSE(dir_.empty());
        // planFile reports resolved directories, so comparing with dir_ would fail where the
        // temporary directory itself is reached through a link.
        real_ = fs::canonical(dir_).string();
    }
    void TearDown() override { testsupport::removeScratchDir(dir_); }
    // Both results are cleared first, so a second call in one test is not judged by what the first
    // left behind.
    bool plan(const std::string& given, const std::string& cwd) {
        plan_ = {};
        why_.clear();
        return launcher::planFile(given, cwd, plan_, why_);
    }
    fs::path dir_;
    std::string real_;
    launcher::Plan plan_;
    std::string why_;
};

// Three spellings of one file must give the same plan: relative to the directory, absolute, and
// through "..". For the absolute one the current directory is "/", which shows that it plays no
// part.
TEST_F(LauncherPlan, ExistingFileRelativeOrAbsolute) {
    putFile(dir_ / "sub" / "Notes.Txt", "x");
    ASSERT_TRUE(plan("sub/Notes.Txt", real_)) << why_;
    EXPECT_EQ(plan_.fileDir, real_ + "/sub");
    EXPECT_EQ(plan_.fileName, "Notes.Txt");
    EXPECT_TRUE(plan_.exists);
    EXPECT_EQ(plan_.dosFile(), "D:\\Notes.Txt");
    ASSERT_TRUE(plan(real_ + "/sub/./Notes.Txt", "/")) << why_;
    EXPECT_EQ(plan_.fileDir, real_ + "/sub");
    ASSERT_TRUE(plan("../sub/Notes.Txt", real_ + "/sub")) << why_;
    EXPECT_EQ(plan_.fileName, "Notes.Txt");
}

// The plan names the link's target, so the editor works on the real file in its own directory and
// does not replace the link.
TEST_F(LauncherPlan, LinkLeadsToTheFileItself) {
    putFile(dir_ / "real" / "target.txt", "x");
    fs::create_directories(dir_ / "links");
    fs::create_symlink(dir_ / "real" / "target.txt", dir_ / "links" / "link.txt");
    ASSERT_TRUE(plan("links/link.txt", real_)) << why_;
    EXPECT_EQ(plan_.fileDir, real_ + "/real");
    EXPECT_EQ(plan_.fileName, "target.txt");
    // gone.txt was not created. A link to nothing is refused, not taken as a new file.
    fs::create_symlink(dir_ / "real" / "gone.txt", dir_ / "links" / "dangling.txt");
    EXPECT_FALSE(plan("links/dangling.txt", real_));
    EXPECT_NE(why_.find("leads nowhere"), std::string::npos) << why_;
}

// A missing file is no error as long as its directory exists: the plan succeeds with exists false,
// and planning itself creates nothing.
TEST_F(LauncherPlan, NewFileInAnExistingDirectory) {
    fs::create_directories(dir_ / "sub");
    ASSERT_TRUE(plan("sub/new.txt", real_)) << why_;
    EXPECT_FALSE(plan_.exists);
    EXPECT_EQ(plan_.fileDir, real_ + "/sub");
    EXPECT_EQ(plan_.fileName, "new.txt");
    EXPECT_FALSE(fs::exists(dir_ / "sub" / "new.txt"));  // only the editor creates it, when asked
}

TEST_F(LauncherPlan, Refused) {
    // These files exist so that the cases reach the intended reason: con.txt is refused for its
    // name though it can be found, and notes.txt differs from NOTES.TXT only in case, which DOS
    // ignores.
    putFile(dir_ / "NOTES.TXT", "x");
    putFile(dir_ / "con.txt", "x");
    fs::create_directories(dir_ / "adir");
    struct Case {
        const char* given;
        const char* reason;
    } cases[] = {
        {"adir", "is a directory"},
        {"adir/", "is a directory"},
        {"adir/..", "is a directory"},
        {"missing/new.txt", "no directory"},
        {"con.txt", "DOS cannot hold"},
        {"notes.txt", "cannot tell it from NOTES.TXT"},  // a new name DOS would take for another file
        {"x.", "ends with a dot"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(plan(c.given, real_)) << c.given;
        EXPECT_NE(why_.find(c.reason), std::string::npos) << c.given << ": " << why_;
    }
    // Opened by its own spelling, the existing file is fine.
    EXPECT_TRUE(plan("NOTES.TXT", real_)) << why_;
}

// C: is the suite, D: the document's directory, and E: a third drive. The DOS path points at C:\,
// where the program's own files are.
TEST_F(LauncherPlan, ProfileMapsTheThreeDrives) {
    launcher::Plan p;
    p.suiteDir = "/suite";
    p.fileDir = "/home/u/docs";
    p.stateDir = "/home/u/.local/state/mvqn";
    pc::Profile profile;
    // Too low for the drives to come: E is the fifth letter, so applyPlan must raise 3 to 5.
    profile.lastDrive = 3;
    profile.adapter = pc::Adapter::cga;
    launcher::applyPlan(p, profile, false);
    ASSERT_EQ(profile.drives.size(), 3u);
    EXPECT_EQ(profile.drives[0].letter, 'C');
    EXPECT_EQ(profile.drives[0].root, "/suite");
    EXPECT_EQ(profile.drives[1].letter, 'D');
    EXPECT_EQ(profile.drives[1].root, "/home/u/docs");
    EXPECT_EQ(profile.drives[2].letter, 'E');
    EXPECT_EQ(profile.dosPath, "C:\\");
    EXPECT_EQ(profile.lastDrive, 5);
    EXPECT_EQ(profile.adapter, pc::Adapter::cga);  // the rest stays as the environment said
    // A value that is already high enough stays: 8 is not lowered to 5. The limit is only ever
    // raised.
    profile.lastDrive = 8;
    launcher::applyPlan(p, profile, true);
    EXPECT_EQ(profile.lastDrive, 8);
}

}  // namespace
