// One installation in a real terminal: the installer in a tmux pane, driven
// by keys, from the boot question to the written config.sys.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class TmuxInstaller : public ::testing::Test {
protected:
    fs::path tmp;
    std::string socket;

    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        char tmpl[] = "/tmp/installer_tmux_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        tmp = tmpl;
        socket = "trevanic-" + std::to_string(getpid());
    }

    void TearDown() override {
        if (!socket.empty()) tmux("kill-server >/dev/null 2>&1");
        std::error_code ec;
        if (!tmp.empty()) fs::remove_all(tmp, ec);
    }

    int tmux(const std::string& args) { return std::system(("tmux -L " + socket + " -f /dev/null " + args).c_str()); }

    std::string pane() {
        fs::path out = tmp / "pane.txt";
        tmux("capture-pane -p -t t > " + quote(out.string()));
        return slurp(out);
    }

    // Starts the installer from the suite directory d, with c as the boot drive.
    bool startIn(const fs::path& c, const fs::path& d) {
        fs::create_directories(d);
        fs::copy_file(BINARY_DIR "/data/TREVANIC.SCR", d / "TREVANIC.SCR");
        fs::copy_file(SOURCE_DIR "/data/TORVELD.SYS", d / "TORVELD.SYS");
        std::string command = "cd " + quote(d.string()) + " && PC_DRIVES=" +
                              quote("C=" + c.string() + ";D=" + d.string()) + " " + quote(TREVANIC_EXE) +
                              "; echo $? > " + quote((tmp / "status").string()) + "; sleep 30";
        if (tmux("new-session -d -s t -x 80 -y 25 " + quote(command)) != 0) return false;
        return waitFor("From which drive does this computer start?");
    }

    // The installer's exit status, once it has ended: the shell creates the
    // file before it writes the number, so wait for the whole line.
    std::string status() {
        std::string s;
        for (int i = 0; i < 600; ++i) {
            s = fs::exists(tmp / "status") ? slurp(tmp / "status") : "";
            if (!s.empty() && s.back() == '\n') break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return s;
    }

    // Waits until the pane shows the text; false when it never does.
    bool waitFor(const std::string& text) {
        for (int i = 0; i < 600; ++i) {  // 30 s: a loaded machine is slow to draw
            if (pane().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

TEST_F(TmuxInstaller, InstallsOntoTheBootDrive) {
    fs::path c = tmp / "c", d = tmp / "suite";
    fs::create_directories(c);
    std::ofstream(c / "config.sys", std::ios::binary) << "FILES=30\r\n";
    ASSERT_TRUE(startIn(c, d)) << pane();
    tmux("send-keys -t t Enter");
    ASSERT_TRUE(waitFor("Shall the installation read the settings")) << pane();
    tmux("send-keys -t t n");
    ASSERT_TRUE(waitFor("The driver will be installed with these settings")) << pane();
    tmux("send-keys -t t Enter");
    ASSERT_TRUE(waitFor("DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30")) << pane();
    tmux("send-keys -t t w");
    EXPECT_EQ(status(), "0\n");
    EXPECT_EQ(slurp(c / "config.sys"), "FILES=30\r\nDEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30\r\n\x1a");
    EXPECT_EQ(slurp(c / "config.old"), "FILES=30\r\n");
    EXPECT_EQ(slurp(c / "TORVELD.SYS"), slurp(d / "TORVELD.SYS"));
}

// The README's example: the suite's SCANNER.CFG in C:\KALDOR, where the
// installer looks first, is read by taking the proposed directory.
TEST_F(TmuxInstaller, ReadmeImportPathWorks) {
    fs::path c = tmp / "c", d = tmp / "suite";
    fs::create_directories(c / "KALDOR");
    fs::copy_file(SOURCE_DIR "/data/SCANNER.CFG", c / "KALDOR" / "SCANNER.CFG");
    ASSERT_TRUE(startIn(c, d)) << pane();
    tmux("send-keys -t t c");
    ASSERT_TRUE(waitFor("[Y]es, read SCANNER.CFG")) << pane();
    tmux("send-keys -t t y");
    ASSERT_TRUE(waitFor("Dir:  C:\\KALDOR")) << pane();
    tmux("send-keys -t t Enter");
    ASSERT_TRUE(waitFor("Interrupt line (IRQ) .......................... 05")) << pane();
    tmux("send-keys -t t q");
    EXPECT_EQ(status(), "0\n");
}

}  // namespace
