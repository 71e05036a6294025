#include <gtest/gtest.h>

#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace {

std::string gSeen;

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
    ASSERT_GE(screen.size(), 81u);
    EXPECT_EQ(screen.substr(0, 3), "hi ");
}

}  // namespace
