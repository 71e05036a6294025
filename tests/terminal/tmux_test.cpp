// keytest in real tmux panes: every key of the terminal key table typed and
// read back from the screen, and the terminal put back after every way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "keydecode_table.h"
#include "pc/host/render.h"
#include "../support/textpage.h"

namespace {

// Runs a program with these arguments; returns its standard output.
std::string run(const std::vector<std::string>& args, int* status = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    if (status) *status = st;
    return out;
}

bool haveTmux() {
    int st = 0;
    run({"sh", "-c", "command -v tmux >/dev/null"}, &st);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A fresh directory /tmp/mvqn-NAME-XXXXXX with the editor's data files in it
// (in its subdirectory `suite` when asked); empty when it cannot be made.
std::string dataDirectory(const std::string& name, const std::string& suite = "") {
    std::string tmpl = "/tmp/mvqn-" + name + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) return "";
    const std::string to = suite.empty() ? tmpl : tmpl + "/" + suite;
    if (!suite.empty()) run({"mkdir", "-p", to});
    for (const char* f : {"mvqn.ini", "mvqn.err", "mvqn.msg"})
        run({"cp", std::string(SOURCE_DIR) + "/data/" + f, to + "/" + f});
    return tmpl;
}

// Writes lines "line 0 of the text" ... with CR LF ends to path; its bytes.
std::string writeNumberedLines(const std::string& path, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + " of the text\r\n";
    std::ofstream(path, std::ios::binary) << text;
    return text;
}

// A tmux server of our own (its own socket), with one 80 x 25 session.
class Tmux {
public:
    explicit Tmux(const std::string& command) {
        unsetenv("TMUX");  // run from inside tmux too: our server is a separate one
        static int serial = 0;
        socket_ = "keytest-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
        run({"tmux", "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", "80", "-y", "25",
             command});
        tmux({"set", "-sg", "escape-time", "10"});
    }
    ~Tmux() {
        tmux({"kill-server"});
        const char* dir = std::getenv("TMUX_TMPDIR");
        std::string path = std::string(dir && *dir ? dir : "/tmp") + "/tmux-" + std::to_string(getuid()) + "/" + socket_;
        unlink(path.c_str());  // the server may leave its socket behind
    }

    std::string tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"tmux", "-L", socket_});
        return run(args);
    }
    std::string screen() { return tmux({"capture-pane", "-p", "-t", "t"}); }
    std::string format(const std::string& f) {
        std::string s = tmux({"display-message", "-p", "-t", "t", f});
        while (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    // Several key groups in one tmux call: "send-keys -H b1 b2 ; send-keys ...".
    void sendHex(const std::vector<std::string>& groups) {
        std::vector<std::string> args;
        for (const std::string& g : groups) {
            if (!args.empty()) args.push_back(";");
            args.insert(args.end(), {"send-keys", "-t", "t", "-H"});
            std::istringstream in(g);
            std::string h;
            while (in >> h) args.push_back(h);
        }
        tmux(args);
    }
    // Waits until the screen satisfies pred (or gives up after 10 s).
    template <class Pred>
    bool waitFor(Pred pred) {
        for (int i = 0; i < 3000; ++i) {  // 30 s at most: a loaded machine is slow to draw
            if (pred()) return true;
            pause(10);
        }
        return false;
    }

private:
    std::string socket_;
};

// keytest's log lines by their running number.
std::map<int, std::string> logLines(const std::string& screen) {
    std::map<int, std::string> lines;
    std::istringstream in(screen);
    std::string line;
    while (std::getline(in, line)) {
        size_t hash = line.rfind('#');
        if (hash == std::string::npos || hash < 60 || line.size() < hash + 5) continue;
        std::string text = line.substr(0, hash);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        lines[std::atoi(line.c_str() + hash + 1)] = text;
    }
    return lines;
}

std::string keyLine(const pc::InputEvent& e) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "key %02X %02X shift %02X", e.ascii, e.scan, e.shift);
    return buf;
}

// The bytes of a key are still open to more (ESC, ESC [, ESC O, ESC ESC):
// what comes next must wait for the decoder to give up on them.
bool leavesDecoderWaiting(const std::string& bytes) {
    return bytes == "1b" || bytes == "1b 5b" || bytes == "1b 4f" || bytes == "1b 1b";
}

TEST(TmuxKeytest, EveryKeyOfTheTableReadBackFromTheScreen) {
    SKIP_WITHOUT_SHARED_DATA();
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    std::vector<keytable::Row> rows = keytable::loadRows();
    ASSERT_GT(rows.size(), 500u);
    Tmux t(std::string("exec ") + KEYTEST);
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("keytest:") != std::string::npos; })) << t.screen();

    struct Sent {
        std::string row, bytes;
        std::vector<std::string> lines;
    };
    std::vector<Sent> sent;
    for (const keytable::Row& r : rows) {
        for (const std::string& bytes : {r.normal, r.appkeypad, r.extkeys()}) {
            if (bytes.empty() || bytes == "none") continue;
            if (bytes == "11") continue;  // Ctrl+Q: keytest's own key (tried below)
            Sent s{r.name, bytes, {}};
            for (const pc::InputEvent& e : keytable::expected(r, bytes))
                if (e.kind == pc::InputEvent::Kind::key) s.lines.push_back(keyLine(e));
            sent.push_back(s);
        }
    }
    int seen = 0;  // log lines expected so far
    size_t i = 0;
    while (i < sent.size()) {
        // A batch that fits the log area, ending early at keys the decoder waits on.
        std::vector<std::string> groups;
        size_t first = i;
        int lines = 0;
        bool waits = false;
        while (i < sent.size() && lines + int(sent[i].lines.size()) <= 18) {
            groups.push_back(sent[i].bytes);
            lines += int(sent[i].lines.size());
            waits = leavesDecoderWaiting(sent[i].bytes);
            ++i;
            if (waits) break;
        }
        t.sendHex(groups);
        int target = seen + lines;
        bool arrived = t.waitFor([&] {
            std::map<int, std::string> l = logLines(t.screen());
            return !l.empty() && l.rbegin()->first >= target;
        });
        if (waits && lines == 0) pause(200);  // nothing to see: let the decoder give up
        std::map<int, std::string> got = logLines(t.screen());
        ASSERT_TRUE(arrived) << "after " << sent[i - 1].row << "\n" << t.screen();
        int n = seen;
        for (size_t k = first; k < i; ++k) {
            for (const std::string& want : sent[k].lines) {
                ++n;
                EXPECT_EQ(got[n], want) << sent[k].row << " (" << sent[k].bytes << ")";
            }
        }
        seen = target;
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << t.screen();
            break;  // the rest would be out of step
        }
    }
    // Keypad keys by name: tmux encodes them as the pane's keypad mode asks.
    t.tmux({"send-keys", "-t", "t", "KP0", "KP+", "KPEnter", "KP-"});
    ASSERT_TRUE(t.waitFor([&] { return logLines(t.screen()).rbegin()->first >= seen + 4; }));
    std::map<int, std::string> got = logLines(t.screen());
    EXPECT_EQ(got[seen + 1], "key 30 52 shift 00");
    EXPECT_EQ(got[seen + 2], "key 2B 4E shift 00");
    EXPECT_EQ(got[seen + 3], "key 0D 1C shift 00");
    EXPECT_EQ(got[seen + 4], "key 2D 4A shift 00");
    t.sendHex({"11", "11"});
    EXPECT_TRUE(t.waitFor([&] { return t.format("#{pane_dead}") != "0" || t.screen().find("keytest:") == std::string::npos; }));
}

TEST(TmuxKeytest, MouseReportsReachTheDriver) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Tmux t(std::string("exec ") + KEYTEST);
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("keytest:") != std::string::npos; }));
    // tmux passes literal SGR reports through: press at column 11 row 6, drag, release.
    t.sendHex({"1b 5b 3c 30 3b 31 31 3b 36 4d", "1b 5b 3c 33 32 3b 32 31 3b 31 31 4d",
               "1b 5b 3c 31 36 3b 32 31 3b 31 31 6d"});
    ASSERT_TRUE(t.waitFor([&] { return logLines(t.screen()).size() >= 3; })) << t.screen();
    std::map<int, std::string> got = logLines(t.screen());
    ASSERT_GE(got.size(), 3u);
    auto it = got.begin();
    EXPECT_EQ(it->second.substr(it->second.find("buttons")), "buttons 1 x 80 y 40 shift 00");
    EXPECT_TRUE(std::strtoul(it->second.c_str() + 11, nullptr, 16) & 0x02) << it->second;  // left down
    ++it;
    EXPECT_EQ(it->second.substr(it->second.find("buttons")), "buttons 1 x 160 y 80 shift 00");
    ++it;
    EXPECT_EQ(it->second.substr(it->second.find("buttons")), "buttons 0 x 160 y 80 shift 04");
    EXPECT_EQ(it->second.substr(0, 13), "mouse mask 04");
}

// The renderer's bytes as tmux reads them: a framed page drawn in full, then
// paged and with a line's tail shifted both ways; tmux's screen is the page.
TEST(TmuxRender, UpdatesShowThePageInTmux) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    testsupport::TextPage tp;
    auto page = [&](int first) {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                bool edge = r == 1 || r == 24, side = c == 0 || c == 79;
                tp.put(r, c, edge ? (side ? 0xFE : 0xCD) : side ? 0xBA : ' ', edge || side ? 0x1B : 0x07);
            }
        for (int r = 2; r < 24; ++r) {
            int n = (r * 7 + first * 13) % 70;
            for (int c = 1; c <= n; ++c) tp.put(r, c, uint8_t(c % 9 == 0 ? ' ' : 'a' + (c + r + first) % 26), 0x07);
        }
    };
    const pc::Frame f = tp.frame(2, 1);
    pc::Renderer r;
    page(0);
    std::string bytes = "\x1b[?1049h\x1b[?7l" + r.render(f, 25, 80);
    page(1);
    bytes += r.render(f, 25, 80);
    auto shift = [&](int row, int from, int by) {  // the line's cells from `from` move by `by`
        std::vector<uint8_t> old(tp.cells.begin() + row * 160, tp.cells.begin() + (row + 1) * 160);
        for (int c = from; c < 79; ++c) {
            int src = c - by;
            tp.put(row, c, src >= from && src < 79 ? old[size_t(2 * src)] : uint8_t(by > 0 ? 'X' : ' '), 0x07);
        }
        bytes += r.render(f, 25, 80);
    };
    shift(5, 10, 1);
    shift(6, 4, -1);
    shift(7, 20, 3);
    std::string dir = testing::TempDir();
    std::ofstream(dir + "/frames.bin", std::ios::binary) << bytes;
    Tmux t("cat '" + dir + "/frames.bin'; exec sleep 600");
    std::string want;
    for (int row = 0; row < 25; ++row) {
        std::string line;
        for (int c = 0; c < 80; ++c) line += pc::glyphUtf8(tp.cells[size_t(row * 160 + 2 * c)]);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        want += line + "\n";
    }
    EXPECT_TRUE(t.waitFor([&] { return t.screen() == want; })) << t.screen() << "\nwanted:\n" << want;
}

// A polling program that has waited long enough for the host to sleep
// until input still gets a lone Escape (its timeout), keys and the wheel.
TEST(TmuxKeytest, SleeperGetsEscapeAndWheel) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Tmux t(std::string("exec ") + KEYTEST + " poll");
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("keytest:") != std::string::npos; }));
    pause(300);  // well past the few idle queries before the host sleeps
    t.sendHex({"1b"});
    ASSERT_TRUE(t.waitFor([&] { return logLines(t.screen()).size() >= 1; })) << t.screen();
    EXPECT_EQ(logLines(t.screen()).begin()->second, "key 1B 01 shift 00");
    pause(300);
    // wheel down at column 3 row 2, wheel up there, then a key
    t.sendHex({"1b 5b 3c 36 35 3b 33 3b 32 4d", "1b 5b 3c 36 34 3b 33 3b 32 4d", "61"});
    ASSERT_TRUE(t.waitFor([&] { return logLines(t.screen()).size() >= 5; })) << t.screen();
    std::map<int, std::string> got = logLines(t.screen());
    std::vector<std::string> lines;
    for (const auto& [n, text] : got) lines.push_back(text);
    ASSERT_EQ(lines.size(), 5u) << t.screen();
    EXPECT_EQ(lines[1], "mouse mask 01 buttons 0 x 16 y 8 shift 00");
    EXPECT_EQ(lines[2], "mouse mask 80 buttons 256 x 16 y 8 shift 00");
    EXPECT_EQ(lines[3], "mouse mask 80 buttons 65280 x 16 y 8 shift 00");
    EXPECT_EQ(lines[4], "key 61 1E shift 00");
}

// A program that never set a video mode leaves its console text on the
// normal screen when it ends.
TEST(TmuxKeytest, ConsoleTextStaysOnTheNormalScreen) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Tmux t(std::string("echo before; ") + KEYTEST + " console; echo status $?; exec sleep 600");
    ASSERT_TRUE(t.waitFor([&] { return t.format("#{alternate_on}") == "1"; })) << t.screen();
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("keytest: console text") != std::string::npos; }));
    EXPECT_EQ(t.screen().find("before"), std::string::npos);  // on the alternate screen
    t.sendHex({"61"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("status 3") != std::string::npos; })) << t.screen();
    EXPECT_EQ(t.format("#{alternate_on}"), "0");
    EXPECT_NE(t.screen().find("before\nkeytest: console text \u2554\u2550\u2557, any key ends it\nstatus 3"),
              std::string::npos)
        << t.screen();
}

// Console text written after the last video mode set (the editor's words
// after it gave the screen back) stays on the normal screen too: here the
// work file that could not be removed.
TEST(TmuxEditor, AWorkFileLeftBehindIsNamedOnTheNormalScreen) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = dataDirectory("workfile");
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "/TEXT.TMP", std::ios::binary) << "first line of the text\r\n";
    Tmux t("cd '" + dir + "' && PC_FAULTS=remove=5 '" + MVQN + "' '' TEXT.TMP; echo status $?; exec sleep 600");
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("first line") != std::string::npos; })) << t.screen();
    t.tmux({"send-keys", "-t", "t", "C-q"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("status 5") != std::string::npos; })) << t.screen();
    EXPECT_EQ(t.format("#{alternate_on}"), "0");
    EXPECT_NE(t.screen().find("The work file C:\\qntemp.add could not be removed (DOS error 5).\n"
                              "Delete it, or the next start shows the work-file warning.\nstatus 5"),
              std::string::npos)
        << t.screen();
    EXPECT_EQ(t.screen().find("back from initFileio"), std::string::npos) << "text before the screen was set up";
    run({"rm", "-rf", dir});
}

TEST(TmuxKeytest, NoticeWhileThePaneIsTooSmall) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Tmux t(std::string("exec ") + KEYTEST);
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("keytest:") != std::string::npos; }));
    t.sendHex({"61"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("key 61 1E") != std::string::npos; }));
    t.tmux({"resize-window", "-t", "t", "-x", "79", "-y", "30"});
    EXPECT_TRUE(t.waitFor([&] { return t.screen().rfind("Make the terminal at least 80 x 25", 0) == 0; }))
        << t.screen();
    t.tmux({"resize-window", "-t", "t", "-x", "80", "-y", "24"});
    EXPECT_TRUE(t.waitFor([&] { return t.screen().rfind("Make the terminal at least 80 x 25", 0) == 0; }))
        << t.screen();
    t.tmux({"resize-window", "-t", "t", "-x", "100", "-y", "30"});
    // Large enough: the whole page again, the log included.
    EXPECT_TRUE(t.waitFor([&] {
        std::string s = t.screen();
        return s.find("keytest:") != std::string::npos && s.find("key 61 1E") != std::string::npos;
    })) << t.screen();
}

// How keytest ends, and what its exit status is then.
struct Ending {
    const char* name;
    const char* crash;  // PC_TEST_CRASH
    int signal;         // sent from outside, 0 none
    int status;         // as the shell reports it
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class TmuxRestore : public ::testing::TestWithParam<Ending> {};

TEST_P(TmuxRestore, TerminalIsPutBack) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const Ending& e = GetParam();
    char tmpl[] = "/tmp/keytest-restore-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    {
        std::ofstream script(dir + "/run.sh");
        script << "cd '" << dir << "'\n"
               << "stty -a > before\n"
               << "echo left on the main screen\n"
               << (e.crash[0] ? std::string("export PC_TEST_CRASH=") + e.crash + "\n" : "")
               << "sh -c 'echo $$ > pid; exec \"$0\"' '" << KEYTEST << "'\n"
               << "echo $? > status\n"
               << "stty -a > after\n"
               << "echo after keytest\n"
               << "exec sleep 600\n";
    }
    Tmux t("sh " + dir + "/run.sh");
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("keytest:") != std::string::npos; })) << t.screen();
    EXPECT_EQ(t.format("#{alternate_on}"), "1");
    pid_t pid = std::atoi(slurp(dir + "/pid").c_str());
    ASSERT_GT(pid, 0);
    if (e.signal) {
        kill(pid, e.signal);
    } else if (e.crash[0]) {
        t.sendHex({"61"});
    } else {
        t.sendHex({"11", "11"});  // Ctrl+Q twice
    }
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("after keytest") != std::string::npos; })) << t.screen();
    EXPECT_EQ(std::atoi(slurp(dir + "/status").c_str()), e.status);
    EXPECT_EQ(slurp(dir + "/after"), slurp(dir + "/before"));
    EXPECT_FALSE(slurp(dir + "/before").empty());
    EXPECT_EQ(t.format("#{alternate_on}"), "0");
    std::string screen = t.screen();
    EXPECT_NE(screen.find("left on the main screen"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("keytest:"), std::string::npos) << screen;
    run({"rm", "-rf", dir});
}

INSTANTIATE_TEST_SUITE_P(Endings, TmuxRestore,
                         ::testing::Values(Ending{"exit", "", 0, 0}, Ending{"sigterm", "", SIGTERM, 128 + SIGTERM},
                                           Ending{"sighup", "", SIGHUP, 128 + SIGHUP},
                                           Ending{"sigint", "", SIGINT, 128 + SIGINT},
                                           Ending{"segv", "segv", 0, 128 + SIGSEGV},
                                           Ending{"abort", "abort", 0, 128 + SIGABRT},
                                           Ending{"stackoverflow", "stack", 0, 128 + SIGSEGV}),
                         [](const auto& info) { return std::string(info.param.name); });

// Suspended from outside, keytest leaves the alternate screen; resumed by the
// shell's fg, it is back in raw mode with everything drawn again. (Under a
// shell without job control the stop would be discarded: nobody could resume.)
TEST(TmuxKeytest, SuspendAndResume) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    char tmpl[] = "/tmp/keytest-suspend-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    Tmux t("env PS1='$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("$") != std::string::npos; })) << t.screen();
    t.tmux({"send-keys", "-t", "t", "-l",
            "cd '" + dir + "'; stty -a > before; sh -c 'echo $$ > pid; exec \"$0\"' '" + KEYTEST +
                "'; stty -a > after; echo after keytest"});
    t.tmux({"send-keys", "-t", "t", "Enter"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("keytest:") != std::string::npos; })) << t.screen();
    pid_t pid = std::atoi(slurp(dir + "/pid").c_str());
    ASSERT_GT(pid, 0);
    t.sendHex({"61"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("key 61 1E") != std::string::npos; }));
    kill(pid, SIGTSTP);
    ASSERT_TRUE(t.waitFor([&] { return t.format("#{alternate_on}") == "0"; }));
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("Stopped") != std::string::npos; })) << t.screen();
    t.tmux({"send-keys", "-t", "t", "-l", "fg"});
    t.tmux({"send-keys", "-t", "t", "Enter"});
    ASSERT_TRUE(t.waitFor([&] { return t.format("#{alternate_on}") == "1"; }));
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("key 61 1E") != std::string::npos; })) << t.screen();
    EXPECT_NE(t.screen().find("keytest:"), std::string::npos);
    t.sendHex({"62"});  // arrives alone, without Enter: raw mode again
    EXPECT_TRUE(t.waitFor([&] { return t.screen().find("key 62 30") != std::string::npos; })) << t.screen();
    t.sendHex({"11", "11"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("after keytest") != std::string::npos; })) << t.screen();
    EXPECT_EQ(t.format("#{alternate_on}"), "0");
    EXPECT_EQ(slurp(dir + "/after"), slurp(dir + "/before"));
    run({"rm", "-rf", dir});
}

// The editor killed from outside while a file is changed: the text is kept
// byte for byte in TEXT.SAV beside the file, the file and the terminal are
// as before, no spill file is left, and the next start shows no warning.
struct Kill {
    const char* name;
    int signal;  // 0: the pane itself is killed
};

void PrintTo(const Kill& k, std::ostream* os) { *os << k.name; }

class TmuxEditorKilled : public ::testing::TestWithParam<Kill> {};

TEST_P(TmuxEditorKilled, ChangedTextIsKept) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const Kill& k = GetParam();
    const std::string dir = dataDirectory("killed");
    ASSERT_FALSE(dir.empty());
    const std::string original = "first line of the text\r\nsecond line\r\n";
    std::ofstream(dir + "/TEXT.TMP", std::ios::binary) << original;
    {
        std::ofstream script(dir + "/run.sh");
        script << "cd '" << dir << "'\n"
               << "stty -a > before\n"
               << "sh -c 'echo $$ > pid; exec \"$0\" \"\" TEXT.TMP' '" << MVQN << "'\n"
               << "echo $? > status\n"
               << "stty -a > after\n"
               << "echo after mvqn\n"
               << "exec sleep 600\n";
    }
    auto spillLeft = [&] {
        return run({"sh", "-c", "ls '" + dir + "' | grep -ci '^qntemp'"}) != "0\n";
    };
    {
        Tmux t("sh " + dir + "/run.sh");
        ASSERT_TRUE(t.waitFor([&] { return t.screen().find("first line") != std::string::npos; })) << t.screen();
        t.tmux({"send-keys", "-t", "t", "-l", "hello "});
        ASSERT_TRUE(t.waitFor([&] { return t.screen().find("hello first line") != std::string::npos; }))
            << t.screen();
        pid_t pid = std::atoi(slurp(dir + "/pid").c_str());
        ASSERT_GT(pid, 0);
        if (k.signal) {
            kill(pid, k.signal);
            ASSERT_TRUE(t.waitFor([&] { return t.screen().find("after mvqn") != std::string::npos; })) << t.screen();
            EXPECT_EQ(std::atoi(slurp(dir + "/status").c_str()), 128 + k.signal);
            EXPECT_EQ(slurp(dir + "/after"), slurp(dir + "/before"));
            EXPECT_EQ(t.format("#{alternate_on}"), "0");
        } else {
            t.tmux({"kill-pane", "-t", "t"});
            ASSERT_TRUE(t.waitFor([&] { return kill(pid, 0) != 0; })) << "the editor ended";
        }
    }
    EXPECT_EQ(slurp(dir + "/TEXT.SAV"), "hello " + original);
    EXPECT_EQ(slurp(dir + "/TEXT.TMP"), original);
    EXPECT_FALSE(spillLeft());
    // The next start: no work-file warning, straight to the text.
    Tmux again("cd '" + dir + "' && exec '" + MVQN + "' '' TEXT.TMP");
    EXPECT_TRUE(again.waitFor([&] { return again.screen().find("first line") != std::string::npos; }))
        << again.screen();
    EXPECT_EQ(again.screen().find("work file"), std::string::npos) << again.screen();
    run({"rm", "-rf", dir});
}

// Killed after another program rewrote the file under the changed text:
// the rescue file holds what could still be read, and the normal screen
// says that the text is incomplete and why, instead of passing off a part
// as the whole.
TEST(TmuxEditor, ARescueOfAFileChangedOnDiskSaysWhatIsMissing) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = dataDirectory("changed");
    ASSERT_FALSE(dir.empty());
    const std::string original = writeNumberedLines(dir + "/TEXT.TMP", 5000);
    // Open for writing here, the file gives the editor no word before a
    // change (no read lease): what it did not read is lost to it.
    const int writer = ::open((dir + "/TEXT.TMP").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    {
        std::ofstream script(dir + "/run.sh");
        script << "cd '" << dir << "'\n"
               << "sh -c 'echo $$ > pid; exec \"$0\" \"\" TEXT.TMP' '" << MVQN << "'\n"
               << "echo status $?\n"
               << "exec sleep 600\n";
    }
    Tmux t("sh " + dir + "/run.sh");
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("line 1 of") != std::string::npos; })) << t.screen();
    t.tmux({"send-keys", "-t", "t", "-l", "hello "});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("hello line 0") != std::string::npos; })) << t.screen();
    std::ofstream(dir + "/TEXT.TMP", std::ios::binary | std::ios::trunc) << "x\n";
    pid_t pid = std::atoi(slurp(dir + "/pid").c_str());
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("status 143") != std::string::npos; })) << t.screen();
    const std::string kept = slurp(dir + "/TEXT.SAV");
    const std::string text = "hello " + original;
    ASSERT_GT(kept.size(), 6u);
    EXPECT_LT(kept.size(), text.size());
    EXPECT_EQ(kept, text.substr(0, kept.size())) << "what was read before the change, nothing else";
    const std::string note = "The text of C:\\TEXT.TMP is incomplete: C:\\TEXT.SAV holds it without " +
                             std::to_string(text.size() - kept.size()) + " bytes that could not be read";
    // The pane wraps the note: compare it without the line breaks.
    std::string shown = t.screen();
    shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
    EXPECT_NE(shown.find(note), std::string::npos) << t.screen();
    EXPECT_NE(shown.find("(the file was changed by another program)."), std::string::npos) << t.screen();
    EXPECT_EQ(slurp(dir + "/TEXT.TMP"), "x\n");
    ::close(writer);
    run({"rm", "-rf", dir});
}

// Where the host gives a read lease, the file rewritten by another program
// waits until the editor has copied what its text reads of it; the save then
// writes all of it over the other program's bytes.
TEST(TmuxEditor, AFileRewrittenBehindTheEditorIsSavedWhole) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = dataDirectory("kept");
    ASSERT_FALSE(dir.empty());
    const std::string original = writeNumberedLines(dir + "/TEXT.TMP", 5000);
    {
        const int fd = ::open((dir + "/TEXT.TMP").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        const bool leases = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
        ::close(fd);
        if (!leases) {
            run({"rm", "-rf", dir});
            GTEST_SKIP() << "the host gives no read lease here";
        }
    }
    {
        std::ofstream script(dir + "/run.sh");
        script << "cd '" << dir << "'\n"
               << "'" << MVQN << "' '' TEXT.TMP\n"
               << "echo status $?\n"
               << "exec sleep 600\n";
    }
    Tmux t("sh " + dir + "/run.sh");
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("line 1 of") != std::string::npos; })) << t.screen();
    t.tmux({"send-keys", "-t", "t", "-l", "hello "});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("hello line 0") != std::string::npos; })) << t.screen();
    const auto before = std::chrono::steady_clock::now();
    std::ofstream(dir + "/TEXT.TMP", std::ios::binary | std::ios::trunc) << "x\n";
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_LT(waited, std::chrono::seconds(10)) << "let go at once, not at the host's time-out";
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("was changed on disk by another program") != std::string::npos; }))
        << t.screen();
    t.tmux({"send-keys", "-t", "t", "Escape"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("was changed on disk") == std::string::npos; })) << t.screen();
    t.tmux({"send-keys", "-t", "t", "F2"});
    t.tmux({"send-keys", "-t", "t", "Enter"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("Overwrite") != std::string::npos; })) << t.screen();
    t.tmux({"send-keys", "-t", "t", "-l", "y"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("status ") != std::string::npos; })) << t.screen();
    EXPECT_TRUE(slurp(dir + "/TEXT.TMP") == "hello " + original) << "all 5000 lines and the typed text";
    EXPECT_FALSE(std::ifstream(dir + "/TEXT.SAV").good());
    run({"rm", "-rf", dir});
}

INSTANTIATE_TEST_SUITE_P(Signals, TmuxEditorKilled,
                         ::testing::Values(Kill{"sigterm", SIGTERM}, Kill{"sighup", SIGHUP}, Kill{"sigint", SIGINT},
                                           Kill{"sigquit", SIGQUIT}, Kill{"pane", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// mvqn-edit from a shell in a directory outside the suite: the window is on
// the file at once, the save goes to the file, the state to the user's
// directory, and the terminal is as it was.
TEST(TmuxLauncher, EditsAFileFromAnyDirectory) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = dataDirectory("edit", "suite");
    ASSERT_FALSE(dir.empty());
    run({"mkdir", "-p", dir + "/docs", dir + "/home"});
    run({"cp", MVQN_EDIT, dir + "/suite/mvqn-edit"});
    std::ofstream(dir + "/docs/plan.txt", std::ios::binary) << "first line\nsecond line\n";
    {
        std::ofstream script(dir + "/run.sh");
        script << "cd '" << dir << "/docs'\n"
               << "export HOME='" << dir << "/home'\n"
               << "unset XDG_STATE_HOME\n"
               << "stty -a > ../before\n"
               << "'" << dir << "/suite/mvqn-edit' plan.txt\n"
               << "echo $? > ../status\n"
               << "stty -a > ../after\n"
               << "echo after mvqn-edit\n"
               << "exec sleep 600\n";
    }
    Tmux t("sh " + dir + "/run.sh");
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("D:\\plan.txt") != std::string::npos; })) << t.screen();
    EXPECT_NE(t.screen().find("first line"), std::string::npos) << t.screen();
    EXPECT_EQ(t.format("#{alternate_on}"), "1");
    t.tmux({"send-keys", "-t", "t", "-l", "more "});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("more first line") != std::string::npos; })) << t.screen();
    t.tmux({"send-keys", "-t", "t", "F2"});
    t.tmux({"send-keys", "-t", "t", "Enter"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("Overwrite") != std::string::npos; })) << t.screen();
    t.tmux({"send-keys", "-t", "t", "-l", "y"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("after mvqn-edit") != std::string::npos; })) << t.screen();
    EXPECT_EQ(slurp(dir + "/status"), "0\n");
    EXPECT_EQ(slurp(dir + "/docs/plan.txt"), "more first line\nsecond line\n");
    EXPECT_EQ(slurp(dir + "/home/.local/state/mvqn/mvqn.las"), " D:\\plan.txt \r\n");
    EXPECT_EQ(run({"sh", "-c", "ls -A '" + dir + "/docs' '" + dir + "/home/.local/state/mvqn'"}),
              std::string(dir + "/docs:\nplan.txt\n\n" + dir + "/home/.local/state/mvqn:\nmvqn.las\n"));
    EXPECT_EQ(slurp(dir + "/after"), slurp(dir + "/before"));
    EXPECT_EQ(t.format("#{alternate_on}"), "0");
    run({"rm", "-rf", dir});
}

// Ctrl+S in tmux: the file is saved and the editor goes on with the text;
// an edit, undone, and Ctrl+S again leave the file as it was saved first;
// Ctrl+Q then quits at once, nothing being changed.
TEST(TmuxLauncher, CtrlSSavesAndGoesOn) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = dataDirectory("goon", "suite");
    ASSERT_FALSE(dir.empty());
    run({"mkdir", "-p", dir + "/docs", dir + "/state"});
    run({"cp", MVQN_EDIT, dir + "/suite/mvqn-edit"});
    std::ofstream(dir + "/docs/notes.txt", std::ios::binary) << "first line\nsecond line\n";
    {
        std::ofstream script(dir + "/run.sh");
        script << "cd '" << dir << "/docs'\n"
               << "export XDG_STATE_HOME='" << dir << "/state'\n"
               << "'" << dir << "/suite/mvqn-edit' notes.txt\n"
               << "echo $? > ../status\n"
               << "echo after mvqn-edit\n"
               << "exec sleep 600\n";
    }
    Tmux t("sh " + dir + "/run.sh");
    auto shows = [&](const char* text) {
        return t.waitFor([&] { return t.screen().find(text) != std::string::npos; });
    };
    ASSERT_TRUE(shows("D:\\notes.txt")) << t.screen();
    t.tmux({"send-keys", "-t", "t", "-l", "Hello "});
    ASSERT_TRUE(shows("D:\\notes.txt*")) << t.screen();
    t.tmux({"send-keys", "-t", "t", "C-s"});
    ASSERT_TRUE(shows("saved, 29 characters")) << t.screen();
    EXPECT_EQ(t.screen().find("notes.txt*"), std::string::npos) << "no change mark" << t.screen();
    EXPECT_EQ(slurp(dir + "/docs/notes.txt"), "Hello first line\nsecond line\n");
    t.tmux({"send-keys", "-t", "t", "-l", "there "});
    ASSERT_TRUE(shows("Hello there first line")) << "typing goes on at the caret" << t.screen();
    t.tmux({"send-keys", "-t", "t", "C-z"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("there") == std::string::npos; })) << t.screen();
    t.tmux({"send-keys", "-t", "t", "C-s"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("notes.txt*") == std::string::npos; })) << t.screen();
    EXPECT_EQ(slurp(dir + "/docs/notes.txt"), "Hello first line\nsecond line\n");
    t.tmux({"send-keys", "-t", "t", "C-q"});
    ASSERT_TRUE(shows("after mvqn-edit")) << "nothing to ask about" << t.screen();
    EXPECT_EQ(slurp(dir + "/status"), "0\n");
    EXPECT_EQ(run({"ls", "-A", dir + "/docs"}), "notes.txt\n");
    run({"rm", "-rf", dir});
}

// A paste in tmux (paste-buffer -p sends the brackets the program asked
// for): the editor takes the C snippet as it stands, however autoIndent
// would have stacked it; keytest, which never asks, sees typed keys and no
// brackets.
TEST(TmuxPaste, EditorTakesTheTextAsItStands) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = dataDirectory("paste");
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "/TEXT.TMP", std::ios::binary) << "top\r\n";
    Tmux t("cd '" + dir + "' && exec '" + MVQN + "' '' TEXT.TMP");
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("top") != std::string::npos; })) << t.screen();
    const std::string snippet = "int main() {\n    if (x) {\n        y();\n    }\n    return 0;\n}";
    t.tmux({"set-buffer", "-b", "p", snippet});
    t.tmux({"paste-buffer", "-p", "-b", "p", "-t", "t"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("return 0;") != std::string::npos; })) << t.screen();
    t.tmux({"send-keys", "-t", "t", "F2"});
    t.tmux({"send-keys", "-t", "t", "Enter"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("Overwrite") != std::string::npos; })) << t.screen();
    t.tmux({"send-keys", "-t", "t", "-l", "y"});
    ASSERT_TRUE(t.waitFor([&] { return t.format("#{pane_dead}") != "0" || slurp(dir + "/TEXT.TMP") != "top\r\n"; }));
    EXPECT_TRUE(t.waitFor([&] {
        return slurp(dir + "/TEXT.TMP") ==
               "int main() {\r\n    if (x) {\r\n        y();\r\n    }\r\n    return 0;\r\n}top\r\n";
    })) << slurp(dir + "/TEXT.TMP");
    run({"rm", "-rf", dir});
}

TEST(TmuxPaste, ProgramThatNeverAsksSeesTypedKeys) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Tmux t(std::string("exec ") + KEYTEST);
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("keytest:") != std::string::npos; }));
    t.tmux({"set-buffer", "-b", "p", "ab"});
    t.tmux({"paste-buffer", "-p", "-b", "p", "-t", "t"});
    t.sendHex({"63"});
    ASSERT_TRUE(t.waitFor([&] { return t.screen().find("key 63 2E") != std::string::npos; })) << t.screen();
    std::map<int, std::string> got = logLines(t.screen());
    std::vector<std::string> lines;
    for (const auto& [n, text] : got) lines.push_back(text);
    EXPECT_EQ(lines, (std::vector<std::string>{"key 61 1E shift 00", "key 62 30 shift 00", "key 63 2E shift 00"}))
        << t.screen();
}

}  // namespace
