// mvqn-edit run as a user runs it, on the headless host: from a directory
// outside the suite, on a file of theirs, with the suite's settings.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <cstring>

#include "../support/fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::putFile;
using testsupport::readFile;

// Each test gets a scratch tree of its own: suite holds the program and its settings, work is the
// start directory, and home stands in for the user's. run() is synchronous, so the screen, stdout
// and stderr files can be read as soon as it returns.
class LauncherRun : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testsupport::makeScratchDir("launcher-run-");
        ASSERT_FALSE(root_.empty());
        // Resolves links, so paths built from root_ are absolute and direct. canonical throws on
        // an empty path, hence the assertion before it, which leaves SetUp on failure.
        root_ = fs::canonical(root_);
        // A suite directory of its own: the program finds its settings beside itself.
        fs::create_directories(suite());
        // copy_file carries the permission bits over, which the copy needs to be executable.
        fs::copy_file(MVQN_EDIT, suite() / "mvqn-edit");
        for (const char* f : {"mvqn.ini", "mvqn.err", "mvqn.msg"})
            fs::copy_file(fs::path(SOURCE_DIR) / "data" / f, suite() / f);
        fs::create_directories(root_ / "work");
        fs::create_directories(root_ / "home");
    }
    // googletest calls this even after a fatal failure in SetUp, so root_ can be empty here.
    void TearDown() override { testsupport::removeScratchDir(root_); }

    fs::path suite() const { return root_ / "suite"; }
    fs::path state() const { return root_ / "home" / ".local" / "state" / "mvqn"; }

    // Runs mvqn-edit in dir with these arguments and the script; its status.
    int run(const std::vector<std::string>& args, const std::string& script, const fs::path& dir,
            const std::vector<std::string>& env = {}) {
        // Written before the fork, so the child finds the script complete.
        putFile(root_ / "script", script);
        pid_t pid = fork();
        if (pid == 0) {
            // The child leaves through _exit, not exit, so the test program's exit handlers and
            // buffered output do not run a second time. 126 means the directory could not be
            // entered, 127 that the program could not be started.
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("HOME", (root_ / "home").c_str(), 1);
            // An inherited value would send the state files somewhere other than state(). A test
            // that wants the variable passes it in env, which is applied further down and
            // therefore wins.
            unsetenv("XDG_STATE_HOME");
            setenv("PC_HOST", "headless", 1);
            setenv("PC_SCRIPT", (root_ / "script").c_str(), 1);
            setenv("PC_SCREEN", (root_ / "screen").c_str(), 1);
            setenv("PC_CONSOLE", (root_ / "console").c_str(), 1);
            setenv("PC_DRIVES", "C=/nonexistent", 1);  // the user's own mapping is not used
            // putenv keeps the pointer it is given, so each string is copied first. The copies
            // last until execv replaces the process.
            for (const std::string& e : env) putenv(strdup(e.c_str()));
            // O_TRUNC empties both files for each run, so a test that runs the program several
            // times reads the output of the latest run only.
            int out = ::open((root_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = ::open((root_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            // argv holds bare pointers into this string and into args, so exe needs a name that
            // lives until execv.
            const std::string exe = (suite() / "mvqn-edit").string();
            argv.push_back(const_cast<char*>(exe.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        // A death by signal becomes 128 plus its number, as in a shell: SIGSEGV (11) gives 139,
        // which cannot be mistaken for the 0, 1 or 2 the tests expect.
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    std::string row(int r) { return testsupport::screenRow(root_ / "screen", r); }
    // Work files left anywhere.
    std::vector<std::string> spills() {
        std::vector<std::string> found;
        // rfind with position 0 can match only at the start of the name, so this is a prefix test.
        for (auto& e : fs::recursive_directory_iterator(root_))
            if (e.path().filename().string().rfind("qntemp.", 0) == 0) found.push_back(e.path().string());
        return found;
    }

    fs::path root_;
};

// The script takes its screen snapshot before typing, then inserts "new " at the start and saves.
// The path climbs out of the start directory, and the file has LF line ends, which must come back
// unchanged.
TEST_F(LauncherRun, EditsAFileOfTheUsersAndSavesItUnderItsOwnName) {
    const fs::path docs = root_ / "docs";
    putFile(docs / "Notes.Txt", "hello world\nsecond\n");
    const int status = run({"../docs/Notes.Txt"},
                           "screen " + (root_ / "first").string() + "\ntext \"new \"\nkey F2\nkey Enter\ntext \"y\"\n",
                           root_ / "work");
    EXPECT_EQ(status, 0) << readFile(root_ / "stderr");
    const std::string first = testsupport::screenRow(root_ / "first", 1);
    EXPECT_NE(first.find("D:\\Notes.Txt"), std::string::npos) << first;
    EXPECT_EQ(readFile(docs / "Notes.Txt"), "new hello world\nsecond\n");
    // Its own host name, and nothing else left beside it.
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(docs)) names.push_back(e.path().filename().string());
    // Comparing the whole listing catches a backup or a temporary file left beside the document,
    // and a change in the case of its name.
    EXPECT_EQ(names, std::vector<std::string>{"Notes.Txt"});
    // The state file holds the DOS name, D: being the document's directory, with a space on each
    // side and CR LF at the end.
    EXPECT_EQ(readFile(state() / "mvqn.las"), " D:\\Notes.Txt \r\n");
    // The streamed part is evaluated only when the expectation fails, so spills()[0] is not
    // reached on an empty list.
    EXPECT_TRUE(spills().empty()) << spills()[0];
    EXPECT_TRUE(fs::is_empty(root_ / "work"));
    EXPECT_FALSE(fs::exists(suite() / "mvqn.las"));
}

// The final "y" answers the question that follows Ctrl+Q on a changed text. The file was still
// opened, so mvqn.las names it.
TEST_F(LauncherRun, QuitWithoutSavingLeavesTheFile) {
    putFile(root_ / "work" / "a.txt", "text\r\n");
    EXPECT_EQ(run({"a.txt"}, "text \"x\"\nkey Ctrl+Q\ntext \"y\"\n", root_ / "work"), 0);
    EXPECT_EQ(readFile(root_ / "work" / "a.txt"), "text\r\n");
    EXPECT_TRUE(spills().empty());
    EXPECT_EQ(readFile(state() / "mvqn.las"), " D:\\a.txt \r\n");
}

// The result tells which settings were read: typing XY over abcd gives XYcd, where inserting would
// give XYabcd. The two files in work are decoys.
TEST_F(LauncherRun, SettingsComeFromTheSuiteDirectory) {
    // The suite's qnlocal.ini, and not one in the user's directories.
    putFile(suite() / "qnlocal.ini", "overType=1\r\n");
    putFile(root_ / "work" / "qnlocal.ini", "overType=0\r\n");
    putFile(root_ / "work" / "mvqn.ini", "broken=\r\n");
    putFile(root_ / "work" / "b.txt", "abcd\r\n");
    EXPECT_EQ(run({"b.txt"}, "text \"XY\"\nkey F2\nkey Enter\ntext \"y\"\n", root_ / "work"), 0);
    EXPECT_EQ(readFile(root_ / "work" / "b.txt"), "XYcd\r\n");
}

// Accepting the offer leads into the editor, and the saved file holds just the typed characters,
// with no line end added. Declining ends with status 1, unlike the 2 of a refused command line.
TEST_F(LauncherRun, MissingFileIsOfferedForCreation) {
    EXPECT_EQ(run({"new.txt"}, "screen " + (root_ / "ask").string() + "\ntext \"y\"\ntext \"typed\"\nkey F2\nkey Enter\ntext \"y\"\n",
                  root_ / "work"),
              0);
    EXPECT_NE(testsupport::screenRow(root_ / "ask", 24).find("y to create"), std::string::npos)
        << testsupport::screenRow(root_ / "ask", 24);
    EXPECT_EQ(readFile(root_ / "work" / "new.txt"), "typed");
    // Declined: nothing is made and nothing is edited.
    EXPECT_EQ(run({"other.txt"}, "text \"n\"\n", root_ / "work"), 1);
    EXPECT_FALSE(fs::exists(root_ / "work" / "other.txt"));
    EXPECT_TRUE(spills().empty());
}

TEST_F(LauncherRun, StateGoesToXdgStateHome) {
    putFile(root_ / "work" / "c.txt", "c\r\n");
    EXPECT_EQ(run({"c.txt"}, "key Ctrl+Q\n", root_ / "work", {"XDG_STATE_HOME=" + (root_ / "xdg").string()}), 0);
    EXPECT_EQ(readFile(root_ / "xdg" / "mvqn" / "mvqn.las"), " D:\\c.txt \r\n");
    EXPECT_FALSE(fs::exists(state()));
}

// The editor's screen file serves as the witness: as long as it does not exist, the editor has not
// drawn. The cases share one tree, so a screen left by one would fail those after it as well.
TEST_F(LauncherRun, HelpAndRefusalsNeverStartTheEditor) {
    EXPECT_EQ(run({"--help"}, "", root_ / "work"), 0);
    EXPECT_NE(readFile(root_ / "stdout").find("Usage: mvqn-edit FILE"), std::string::npos);
    EXPECT_FALSE(fs::exists(root_ / "screen"));
    // The file exists on the host, so the refusal must come from its name and not from its
    // absence.
    putFile(root_ / "work" / "aux.c", "x");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "no file named"},
        {{"a", "b"}, "one file at a time"},
        {{"aux.c"}, "DOS cannot hold"},
        {{"."}, "is a directory"},
        {{"nowhere/x.txt"}, "no directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args, "", root_ / "work"), 2) << c.says;
        EXPECT_NE(readFile(root_ / "stderr").find(c.says), std::string::npos) << readFile(root_ / "stderr");
        EXPECT_FALSE(fs::exists(root_ / "screen")) << c.says;
    }
    EXPECT_FALSE(fs::exists(state()));
}

// With the settings file gone the program must stop with status 2, naming what it misses, before
// it takes up the document.
TEST_F(LauncherRun, WithoutTheSuiteBesideIt) {
    fs::remove(suite() / "mvqn.ini");
    putFile(root_ / "work" / "d.txt", "d");
    EXPECT_EQ(run({"d.txt"}, "", root_ / "work"), 2);
    EXPECT_NE(readFile(root_ / "stderr").find("no mvqn.ini"), std::string::npos);
}

}  // namespace
