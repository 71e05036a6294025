// Console input and output through the BIOS keyboard and teletype, with a
// headless host supplying the keys.
#include <gtest/gtest.h>

#include <string>

#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace dos = pc::dos;

namespace {

class DosConsole : public ::testing::Test {
protected:
    pc::HeadlessHost* host = nullptr;

    void start(const std::string& script) {
        pc::Profile p;
        p.consoleFile = "/dev/null";  // the host keeps the text for console() too
        pc::setProfile(p);
        pc::resetMachine();
        delete host;
        host = new pc::HeadlessHost(script);
        pc::setHost(host);
    }
    void TearDown() override {
        pc::setHost(nullptr);
        delete host;
    }
    // Row 0 of the text page, trailing blanks dropped.
    static std::string row0() {
        std::string s;
        const uint8_t* p = pc::bios::page();
        for (int c = 0; c < 80; ++c) s += char(p[c * 2] ? p[c * 2] : ' ');
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    // Runs f, telling how it ended: its value, "break" or "exit N".
    template <class F>
    static std::string outcome(F f) {
        try {
            return std::to_string(f());
        } catch (const dos::CtrlBreak&) {
            return "break";
        } catch (const pc::ProgramExit& e) {
            return "exit " + std::to_string(e.status);
        }
    }
};

}  // namespace

TEST_F(DosConsole, CharacterServices) {
    const struct {
        const char* script;
        int (*call)();
        const char* results;  // two calls
        const char* echoed;   // what row 0 shows afterwards
    } cases[] = {
        {"key a b", dos::readCharEcho, "97 98", "ab"},
        {"key a b", dos::readChar, "97 98", ""},
        {"key a b", dos::readCharRaw, "97 98", ""},
        {"key F1", dos::readCharRaw, "0 59", ""},  // an extended key: 0, then its scan code
        {"key Up", dos::readChar, "0 72", ""},
        {"key Ctrl+c a", dos::readCharRaw, "3 97", ""},  // no check: Ctrl-C is a character
        {"key x", dos::directConsoleInput, "-1 120", ""},  // nothing typed ahead yet, then x
    };
    for (const auto& k : cases) {
        start(k.script);
        std::string got = outcome(k.call);
        got += " " + outcome(k.call);
        EXPECT_EQ(got, k.results) << k.script;
        EXPECT_EQ(row0(), k.echoed) << k.script;
    }
}

TEST_F(DosConsole, CtrlCAndCtrlBreakInTheCheckingServices) {
    const struct {
        const char* script;
        bool handler;
        int (*call)();
        const char* result;
    } cases[] = {
        // The first look for typed-ahead keys finds none; the second takes the line.
        {"key Ctrl+c", true, [] { return int(dos::inputStatus() + dos::inputStatus()); }, "break"},
        {"key Ctrl+c", false, [] { return int(dos::inputStatus() + dos::inputStatus()); }, "exit 130"},
        {"key a", true, [] { return int(dos::inputStatus() + dos::inputStatus()); }, "1"},
        {"key Ctrl+c", true, dos::readChar, "break"},
        {"key Ctrl+c", true, dos::readCharEcho, "break"},
        {"break\nkey a", true, dos::readChar, "break"},
        {"break\nkey a", true, dos::readCharRaw, "97"},
        {"key a", true, [] { return int(dos::inputStatus()); }, "0"},  // one look takes no line
    };
    for (const auto& k : cases) {
        start(k.script);
        dos::setCtrlBreakHandler(k.handler);
        EXPECT_EQ(outcome(k.call), k.result) << k.script << " handler " << k.handler;
    }
    // Without a handler DOS shows ^C and ends the program.
    start("key Ctrl+c");
    EXPECT_EQ(outcome([] { return dos::readChar(); }), "exit " + std::to_string(dos::kCtrlBreakExitStatus));
    EXPECT_EQ(host->console(), "^C\r\n");
    // The Ctrl-C is taken from the queue: after the handler the program goes on.
    start("key Ctrl+c a");
    dos::setCtrlBreakHandler(true);
    EXPECT_EQ(outcome(dos::readChar), "break");
    EXPECT_EQ(outcome(dos::readChar), "97");
}

TEST_F(DosConsole, StandardInputCookedAndRaw) {
    start("text \"ab\"\nkey Backspace\ntext \" c\\r\"");
    char buf[16] = {};
    EXPECT_EQ(dos::read(dos::kStdin, buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5), "a c\r\n");
    EXPECT_EQ(row0(), "a c");
    // Raw: exactly the bytes asked for, no echo, Ctrl-C a plain character.
    start("key x Ctrl+c y");
    dos::setCtrlBreakHandler(true);
    ASSERT_EQ(dos::setDeviceInfo(dos::kStdin, 0x20 | 0x80), 0);
    EXPECT_EQ(dos::read(dos::kStdin, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "x\003y");
    EXPECT_EQ(row0(), "");
    // Cooked again, a read split over two calls returns the rest of the line.
    start("text \"hello\\r\"");
    EXPECT_EQ(dos::read(dos::kStdin, buf, 3), 3);
    EXPECT_EQ(dos::read(dos::kStdin, buf + 3, 10), 4);
    EXPECT_EQ(std::string(buf, 7), "hello\r\n");
}

// A Ctrl-C while a line is being typed throws the line away: the next read
// is a new line, not the rest of the old one.
TEST_F(DosConsole, CtrlCInALineDiscardsIt) {
    for (const char* stop : {"key Ctrl+c", "break"}) {
        start(std::string("text \"ab\"\n") + stop + "\ntext \"xy\\r\"");
        dos::setCtrlBreakHandler(true);
        char buf[16] = {};
        EXPECT_EQ(outcome([&] { return int(dos::read(dos::kStdin, buf, sizeof buf)); }), "break") << stop;
        EXPECT_EQ(dos::read(dos::kStdin, buf, sizeof buf), 4) << stop;
        EXPECT_EQ(std::string(buf, 4), "xy\r\n") << stop;
    }
}

TEST_F(DosConsole, OutputGoesToThePageAndTheHost) {
    start("");
    dos::writeString("ab\tc");
    dos::writeChar('!');
    EXPECT_EQ(dos::write(dos::kStdout, "\r\nxy", 4), 4);
    EXPECT_EQ(dos::write(dos::kStderr, "z", 1), 1);
    EXPECT_EQ(row0(), "ab      c!");
    EXPECT_EQ(host->console(), "ab\tc!\r\nxyz");
    int row, col;
    pc::bios::getCursorPos(row, col);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 3);
}

// The system time runs on the host's clock: a headless run's virtual clock.
TEST_F(DosConsole, TimeFollowsTheHostClock) {
    start("wait 2000\nkey a");
    auto hundredths = [] {
        int h, m, s, c;
        dos::getTime(h, m, s, c);
        EXPECT_TRUE(h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60 && c >= 0 && c < 100);
        return ((h * 60 + m) * 60 + s) * 100 + c;
    };
    int before = hundredths();
    EXPECT_EQ(dos::readCharRaw(), 'a');
    int elapsed = (hundredths() - before + 8640000) % 8640000;
    EXPECT_GE(elapsed, 200);
    EXPECT_LT(elapsed, 260);
    int y, mo, d, wd;
    dos::getDate(y, mo, d, wd);
    EXPECT_TRUE(y >= 2024 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && wd >= 0 && wd <= 6);
}
