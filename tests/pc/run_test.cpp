#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace {

std::string gSeen;

// Only q returns, with status 7, and it does so before the echo, so it reaches neither the screen
// nor gSeen. When the script runs out first, the run is ended from inside readKey() with status
// 124.
int echoKeys(int, char**) {
    pc::bios::setVideoMode(3);
    for (;;) {
        uint16_t k = pc::bios::readKey();
        if ((k & 0xFF) == 'q') return 7;
        pc::bios::teletype(uint8_t(k));
        gSeen += char(k);
    }
}

int exitsThroughTerminate(int, char**) { throw pc::ProgramExit{42}; }
// A break that the program doesn't catch ends the run with status 130.
int breaksOut(int, char**) { throw pc::dos::CtrlBreak{}; }

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::setProfile(pc::Profile{});
        gSeen.clear();
    }
};

TEST_F(RunTest, StatusComesFromReturnExitOrExhaustedScript) {
    struct Case {
        const char* script;
        pc::ProgramMain program;
        int status;
        const char* seen;
    } cases[] = {
        {"text \"ab\"\nkey q\n", echoKeys, 7, "ab"},
        {"text \"ab\"\n", echoKeys, 124, "ab"},
        {"", exitsThroughTerminate, 42, ""},
        {"", breaksOut, 130, ""},
    };
    for (const Case& c : cases) {
        // The programs append to gSeen, so it is emptied for each case.
        gSeen.clear();
        pc::HeadlessHost host(c.script);
        char name[] = "prog";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(pc::runHosted(1, argv, c.program, host), c.status) << c.script;
        EXPECT_EQ(host.status(), c.status) << "shutdown got the status";
        EXPECT_EQ(gSeen, c.seen);
    }
}

TEST_F(RunTest, ScreenAtShutdownShowsWhatTheProgramTyped) {
    pc::HeadlessHost host("text \"hi\"\nkey q\n");
    char name[] = "prog";
    char* argv[] = {name, nullptr};
    pc::runHosted(1, argv, echoKeys, host);
    std::string screen = host.screenText();
    // A row is 80 columns and a newline, so 81 characters is the least that holds the first row
    // whole.
    ASSERT_GE(screen.size(), 81u);
    EXPECT_EQ(screen.substr(0, 3), "hi ");
}

}  // namespace

namespace {

int writesToTheConsole(int, char**) {
    pc::dos::writeString("hello\r\n");
    return 0;
}

std::string fileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "<none>";
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// pc::run in a child process, as a program's main calls it, on the headless host.
TEST(RunProcess, EveryEndLeavesTheScreenAndTheConsoleFiles) {
    const std::string dir = ::testing::TempDir() + "/run_process";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The script with jump 3 expects an empty first row although key a stands before the bad line:
    // it is refused before the program can echo anything.
    const struct {
        const char* script;  // nullptr: the script file does not exist
        pc::ProgramMain program;
        int status;
        const char* row0;     // the screen's first row, blanks dropped
        const char* console;
        const char* stderrText;
    } cases[] = {
        {"text \"ab\"\nkey q\n", echoKeys, 7, "ab", "", ""},
        {"text \"ab\"\n", echoKeys, 124, "ab", "", ""},
        {"", writesToTheConsole, 0, "hello", "hello\r\n", ""},
        {"key a\njump 3\n", echoKeys, 2, "", "", "script:2: unknown command 'jump'\n"},
        {nullptr, echoKeys, 2, "", "", "script: cannot read '" },
    };
    for (const auto& c : cases) {
        std::string script = dir + "/script", screen = dir + "/screen", console = dir + "/console",
                    err = dir + "/stderr";
        // Files left by the previous case would otherwise pass for this one's output.
        for (const std::string& f : {script, screen, console, err}) std::filesystem::remove(f);
        if (c.script) std::ofstream(script, std::ios::binary) << c.script;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child alone changes its environment and stderr, so the parent's stay as they were.
        // It has to end inside pc::run(); a return would carry it on into the parent's checks.
        if (pid == 0) {
            int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Descriptor 2 now leads to the file, so messages written to stderr can be compared
            // later.
            dup2(fd, 2);
            for (const char* v : {"PC_DRIVES", "PC_FAULTS", "PC_OUTDIR", "PC_MEMORY"}) unsetenv(v);
            setenv("PC_HOST", "headless", 1);
            setenv("PC_SCRIPT", script.c_str(), 1);
            setenv("PC_SCREEN", screen.c_str(), 1);
            setenv("PC_CONSOLE", console.c_str(), 1);
            char name[] = "prog";
            char* argv[] = {name, nullptr};
            pc::run(1, argv, c.program);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const char* what = c.script ? c.script : "(no script file)";
        // Exit status means something only after a normal exit; a child killed by a signal stops
        // the test here.
        ASSERT_TRUE(WIFEXITED(status)) << what;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << what;
        std::string s = fileText(screen);
        // All 25 rows are expected even when the script was refused or could not be read.
        EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 25) << what;
        std::string first = s.substr(0, s.find('\n'));
        EXPECT_EQ(first.substr(0, first.find_last_not_of(' ') + 1), c.row0) << what;
        EXPECT_EQ(fileText(console), c.console) << what;
        // Only as many characters as stderrText has are compared, which lets the last case leave
        // out the path that depends on the temporary directory.
        EXPECT_EQ(fileText(err).substr(0, std::strlen(c.stderrText)), c.stderrText) << what;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

int gWoundUp = 0;  // the signal a program that winds up by itself was told to end by

// Reads keys until told to end, winds up, and ends as a hang-up would have it;
// with again set it waits for input once more while winding up.
template <bool again>
int windsUpByItself(int, char**) {
    pc::dos::setTerminationHandler(true);
    try {
        for (;;) gSeen += char(pc::bios::readKey());
    } catch (const pc::dos::Termination& t) {
        gWoundUp = t.signal;
        if (again) pc::bios::readKey();
        return 128 + t.signal;
    }
}

// A used-up script ends a program that takes terminations itself as a
// hang-up does: it is told to end, winds up, and the run ends with 124, as
// every used-up script ends. One that waits for input while winding up is
// ended there, with 124 too.
TEST(RunUsedUp, AProgramThatWindsUpByItselfIsToldToEnd) {
    const struct {
        const char* script;
        pc::ProgramMain program;
        int status;
        int woundUp;
        const char* seen;
    } cases[] = {
        {"text \"ab\"\n", windsUpByItself<false>, 124, 1, "ab"},
        {"text \"ab\"\n", windsUpByItself<true>, 124, 1, "ab"},
        {"", windsUpByItself<false>, 124, 1, ""},
        // A hang-up from the script itself keeps its own status.
        {"text \"ab\"\nterminate HUP\n", windsUpByItself<false>, 129, 1, "ab"},
        {"terminate TERM\n", windsUpByItself<false>, 143, 15, ""},
    };
    for (const auto& c : cases) {
        pc::setProfile(pc::Profile{});
        gSeen.clear();
        gWoundUp = 0;
        pc::HeadlessHost host(c.script);
        char name[] = "prog";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(pc::runHosted(1, argv, c.program, host), c.status) << c.script;
        EXPECT_EQ(host.status(), c.status) << c.script;
        EXPECT_EQ(gWoundUp, c.woundUp) << c.script;
        EXPECT_EQ(gSeen, c.seen) << c.script;
    }
}

// Without a terminal and without PC_HOST the program is not started: the
// message says why and how to run it headless, the status is its own, and
// no file is written (not even the last screen PC_SCREEN names).
TEST(RunProcess, WithoutATerminalOrPcHostTheProgramIsNotStarted) {
    const std::string dir = ::testing::TempDir() + "/run_no_terminal";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string err = dir + "/stderr", screen = dir + "/screen", made = dir + "/made";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        unsetenv("PC_HOST");
        setenv("PC_SCREEN", screen.c_str(), 1);
        char name[] = "/some/where/prog";
        char* argv[] = {name, nullptr};
        pc::run(1, argv, [](int, char**) {
            std::ofstream(::testing::TempDir() + "/run_no_terminal/made") << "x";
            return 0;
        });
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), pc::kNoTerminalStatus);
    const std::string text = fileText(err);
    EXPECT_EQ(text.rfind("prog needs a terminal", 0), 0u) << text;
    EXPECT_NE(text.find("PC_HOST=headless"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(made)) << "the program did not run";
    EXPECT_FALSE(std::filesystem::exists(screen)) << "no screen file";
    std::filesystem::remove_all(dir);
}

}  // namespace
