/*
 * Runs short scripts through a headless host and checks what reaches the emulated machine: BIOS
 * key pairs, shift flags, Ctrl+Break, the clock and the screen dumps. A test registers its host
 * with setHost, then polls it or queries the BIOS, which makes the host carry out script lines;
 * the results are read back through pc::bios and pc::machine. The host ends a run by throwing
 * ProgramExit, with status 124 when the script is used up and 2 when a line is bad or fails.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "pc/bios.h"
#include "pc/host/headless.h"
#include "pc/memory.h"
#include "pc/mouse.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace {

// The profile, the machine and the host pointer are shared by the whole process, so each test
// starts from a default profile and a reset machine.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::setProfile(pc::Profile{});
        pc::resetMachine();
    }
    // The hosts are locals of the test bodies and already destroyed here, so the pointer must be
    // cleared before anything polls through it.
    void TearDown() override { pc::setHost(nullptr); }

    // Runs every line of the script (as blocking waits would) and returns
    // the keys that arrived as "AA/SS:FF" (ascii/scan:shift).
    static std::string keysOf(const std::string& script) {
        // The tables call this once per row within one test, so SetUp alone is not enough: the
        // Shift held by "hold shift" would otherwise still be down for the next row.
        pc::resetMachine();
        pc::HeadlessHost host(script);
        pc::setHost(&host);
        std::string out;
        char buf[16];
        for (;;) {
            try {
                // The loop has no other way out than the exception thrown once the script is used
                // up. A different status fails the check but still ends the loop.
                host.pollInput(pc::InputWait::block);
            } catch (const pc::ProgramExit& e) {
                EXPECT_EQ(e.status, 124);
                break;
            }
            uint16_t k;
            // Read once per poll, before the queue is drained, so keys queued together are all
            // printed with the final state: "key 1 !" gives 02 for the unshifted 1 as well.
            uint8_t shift = pc::bios::shiftFlags();
            // peekKey leaves the key in the queue and readKey removes it. Peeking first matters
            // because readKey on an empty queue would go on to the script.
            while (pc::bios::peekKey(k)) {
                pc::bios::readKey();
                // The low byte is the ASCII code and the high byte the scan code, so 1E61h prints
                // as 61/1E.
                std::snprintf(buf, sizeof buf, "%s%02X/%02X:%02X", out.empty() ? "" : " ", k & 0xFF,
                              k >> 8, shift);
                out += buf;
            }
        }
        // The host dies when this function returns, so it is unregistered first.
        pc::setHost(nullptr);
        return out;
    }
};

// An empty expected string still demands a valid script: a rejected name would end with 2 instead
// of 124 and fail inside keysOf.
TEST_F(HeadlessTest, KeyNamesBecomeBiosPairsAndShiftState) {
    struct Case {
        const char* script;
        const char* keys;
    } cases[] = {
        {"key a", "61/1E:00"},
        {"key A", "41/1E:02"},
        {"key 1 !", "31/02:02 21/02:02"},  // shift state as of the line's last key
        {"key Enter", "0D/1C:00"},
        {"key Esc", "1B/01:00"},
        {"key Tab", "09/0F:00"},
        {"key Shift+Tab", "00/0F:02"},
        {"key Backspace", "08/0E:00"},
        {"key Ctrl+Backspace", "7F/0E:04"},
        {"key Space", "20/39:00"},
        {"key Up", "00/48:00"},
        {"key Shift+Up", "00/48:02"},
        {"key Ctrl+Left", "00/73:04"},
        {"key PgDn", "00/51:00"},
        {"key Ctrl+PgUp", "00/84:04"},
        {"key Del", "00/53:00"},
        {"key F1", "00/3B:00"},
        {"key F10", "00/44:00"},
        {"key Shift+F1", "00/54:02"},
        {"key Alt+F5", "00/6C:08"},
        {"key Ctrl+F10", "00/67:04"},
        {"key Alt+R", "00/13:08"},
        {"key Ctrl+Alt+r", "00/13:0C"},  // Alt wins over Ctrl
        {"key Ctrl+c", "03/2E:04"},
        {"key Ctrl+Shift+Left", "00/73:06"},
        {"key KP+ KP-", "2B/4E:00 2D/4A:00"},
        {"key F11", ""},       // service 0 never returns it
        {"key Ctrl+Up", ""},
        {"key alt+shift+a", "00/1E:0A"},
        {"key Ctrl+A Shift+Alt+A", "01/1E:0A 00/1E:0A"},
        {"hold shift\nkey Left", "00/4B:02"},
        {"hold ctrl+alt\nhold none\nkey x", "78/2D:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(keysOf(c.script), c.keys) << c.script;
}

// Two layers of escapes are at work. "\\xe9" reaches the script as a backslash escape and types
// the raw byte E9h, while "\xc3\xa9" puts real UTF-8 bytes in the script, which are converted to
// the PC character 82h.
TEST_F(HeadlessTest, TextTypesEachCharacterAsItsKey) {
    struct Case {
        const char* script;
        const char* keys;
    } cases[] = {
        {"text \"aZ\"", "61/1E:02 5A/2C:02"},
        {"text \"\\r\\n\\t\"", "0D/1C:00 0A/24:00 09/0F:00"},
        {"text \"\\\\\\\"\"", "5C/2B:02 22/28:02"},
        {"text \"\\x01\\x1b\\xe9\"", "01/1E:00 1B/01:00 E9/00:00"},
        {"text \"\xc3\xa9 \"", "82/00:00 20/39:00"},  // UTF-8 e-acute is 82h
        {"# comment\n\n  text \"#\"", "23/04:02"},
        // More than the BIOS queue's 16 keys: the rest follow as it empties.
        {"text \"abcdefghijklmnopqrs\"\nkey 1",
         "61/1E:00 62/30:00 63/2E:00 64/20:00 65/12:00 66/21:00 67/22:00 68/23:00 69/17:00 6A/24:00 "
         "6B/25:00 6C/26:00 6D/32:00 6E/31:00 6F/18:00 70/19:00 71/10:00 72/13:00 73/1F:00 31/02:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(keysOf(c.script), c.keys) << c.script;
}

TEST_F(HeadlessTest, BadLinesAreReportedWithTheirNumber) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"key a\nkey Fn", "script:2: unknown key name 'Fn'"},
        {"key", "script:1: key needs at least one key name"},
        {"jump 3", "script:1: unknown command 'jump'"},
        {"\n\ntext abc", "script:3: text needs one \"quoted string\""},
        {"text \"abc", "script:1: unterminated string"},
        {"text \"\\q\"", "script:1: unknown escape '\\q'"},
        {"mouse move 50 0", "script:1: bad cell '50 0' (row 0-49, column 0-79)"},
        {"mouse press 1 2", "script:1: usage: mouse press ROW COL BUTTONS (buttons: left, right, middle joined by +)"},
        {"mouse click 1 2 thumb", "script:1: usage: mouse click ROW COL BUTTONS (buttons: left, right, middle joined by +)"},
        {"mouse wiggle", "script:1: unknown mouse action 'wiggle'"},
        {"mouse wheel 1 2 0", "script:1: usage: mouse wheel ROW COL N (notches -127..127, not 0; negative is up)"},
        {"mouse wheel 1 2 +3", "script:1: usage: mouse wheel ROW COL N (notches -127..127, not 0; negative is up)"},
        {"mouse wheel 1 2 -128", "script:1: usage: mouse wheel ROW COL N (notches -127..127, not 0; negative is up)"},
        {"hold meta", "script:1: hold needs none, or shift, ctrl, alt joined by +"},
        {"break now", "script:1: break takes no arguments"},
        {"screen", "script:1: screen needs one file name"},
        {"wait soon", "script:1: wait needs a number of milliseconds"},
    };
    for (const Case& c : cases) {
        pc::HeadlessHost host(c.script);
        EXPECT_EQ(host.error(), c.error) << c.script;
        pc::setHost(&host);
        // Stays -1 if the poll returns normally, so a missing exception fails the status check.
        int status = -1;
        testing::internal::CaptureStderr();
        try {
            // Even a check, which takes no line from a good script, must stop on a bad one.
            host.pollInput(pc::InputWait::check);
        } catch (const pc::ProgramExit& e) {
            status = e.status;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.error) + "\n");
        EXPECT_EQ(status, 2) << c.script;
    }
}

// A screen file that cannot be written stops the run at that line.
TEST_F(HeadlessTest, AnUnwritableScreenFileNamesItsLine) {
    pc::HeadlessHost host("key a\nscreen /nonexistent-dir/s.txt\nkey b");
    pc::setHost(&host);
    // Takes "key a" and must not throw: the path is only found unwritable when its own line runs.
    host.pollInput(pc::InputWait::idle);
    testing::internal::CaptureStderr();
    int status = -1;
    try {
        host.pollInput(pc::InputWait::idle);
    } catch (const pc::ProgramExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "script:2: cannot write '/nonexistent-dir/s.txt'\n");
}

TEST_F(HeadlessTest, ChecksTakeNoLineAndAnExhaustedScriptEnds124) {
    pc::HeadlessHost host("key a");
    pc::setHost(&host);
    host.pollInput(pc::InputWait::check);
    uint16_t k = 0;
    EXPECT_FALSE(pc::bios::peekKey(k)) << "one empty query only checks";
    EXPECT_TRUE(pc::bios::peekKey(k)) << "the second empty query takes the line";
    EXPECT_EQ(k, 0x1E61);
    EXPECT_EQ(pc::bios::readKey(), 0x1E61);
    // With the queue empty and no lines left, a blocking read must end the program rather than
    // wait forever.
    EXPECT_THROW(pc::bios::readKey(), pc::ProgramExit);
}

// Each idle poll takes one line, so the four polls step through the script. 0Ah is Alt (08h) plus
// Shift (02h).
TEST_F(HeadlessTest, BreakAndHoldReachTheMachine) {
    pc::HeadlessHost host("break\nhold alt+shift\nmouse move 1 1\nhold none");
    pc::setHost(&host);
    EXPECT_FALSE(pc::machine::takeCtrlBreak());
    host.pollInput(pc::InputWait::idle);
    EXPECT_TRUE(pc::machine::takeCtrlBreak());
    EXPECT_FALSE(pc::machine::takeCtrlBreak()) << "taking clears it";
    host.pollInput(pc::InputWait::idle);
    EXPECT_EQ(pc::bios::shiftFlags(), 0x0A);
    host.pollInput(pc::InputWait::idle);
    EXPECT_EQ(pc::bios::shiftFlags(), 0x0A) << "held for what follows";
    host.pollInput(pc::InputWait::idle);
    EXPECT_EQ(pc::bios::shiftFlags(), 0x00);
}

TEST_F(HeadlessTest, ScreenAndAttrsFiles) {
    std::string dir = ::testing::TempDir();
    // Set only while the host is constructed, yet the files written by later polls must land in
    // this directory. Unsetting it keeps it from reaching other tests.
    setenv("PC_OUTDIR", dir.c_str(), 1);
    pc::HeadlessHost host("screen s.txt\nattrs a.txt\nwait 5000");
    unsetenv("PC_OUTDIR");
    pc::setHost(&host);
    uint8_t cells[] = {'A', 0x1F, 0xC9, 0x70, 0x00, 0x07};
    // A row is 80 cells of character and attribute, 160 bytes, so this offset is row 1, column 1,
    // and the six bytes fill columns 1 to 3.
    pc::bios::writePage(160 + 2, cells, sizeof cells);
    uint64_t before = host.clockMs();
    host.pollInput(pc::InputWait::idle);
    host.pollInput(pc::InputWait::idle);
    host.pollInput(pc::InputWait::idle);
    EXPECT_GE(host.clockMs(), before + 5000);
    auto slurp = [](const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    };
    std::string screen = slurp(dir + "/s.txt"), attrs = slurp(dir + "/a.txt");
    EXPECT_EQ(screen, host.screenText());
    EXPECT_EQ(attrs, host.attrText());
    std::string blank(80, ' ');
    // 80 columns but 82 bytes, since the corner takes three bytes in UTF-8. The 00h cell in column
    // 3 is among the spaces.
    std::string row1 = " A\xE2\x95\x94" + std::string(77, ' ');  // C9h is the double top-left corner
    EXPECT_EQ(screen.substr(0, 81), blank + "\n");
    // Row 0 takes 80 bytes and a newline, so row 1 starts at 81.
    EXPECT_EQ(screen.substr(81, row1.size() + 1), row1 + "\n");
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 25);
    EXPECT_EQ(host.rowText(1), row1);
    EXPECT_EQ(host.charAt(1, 2), 0xC9);
    EXPECT_EQ(host.attrAt(1, 1), 0x1F);
    std::string arow1 = "07" "1F" "70" "07";
    EXPECT_EQ(attrs.substr(161, 8), arow1);
    EXPECT_EQ(attrs.size(), 25u * 161);
}

}  // namespace
