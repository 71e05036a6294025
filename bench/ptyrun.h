// Runs a program on a pseudo-terminal of 80 x 25, as a terminal emulator
// would: counts what it writes, types keys, reads its scheduler statistics.
// Shared by the terminal benchmarks (header only: each bench is one program).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

class PtyProgram {
public:
    // Starts argv[0] (a path) in dir with its standard handles on a new pty.
    bool start(const std::vector<std::string>& argv, const std::string& dir) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return false;
        std::string slave = ::ptsname(master_);
        struct winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        ::ioctl(master_, TIOCSWINSZ, &ws);
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::setsid();
            int fd = ::open(slave.c_str(), O_RDWR);
            if (fd < 0) std::_Exit(127);
            ::ioctl(fd, TIOCSCTTY, 0);
            ::dup2(fd, 0);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            if (fd > 2) ::close(fd);
            ::close(master_);
            if (::chdir(dir.c_str()) != 0) std::_Exit(127);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::setenv("TERM", "xterm-256color", 1);
            ::execv(args[0], args.data());
            std::_Exit(127);
        }
        return true;
    }

    ~PtyProgram() { stop(); }

    // Reads output until the program has been quiet for quietMs (or maxMs
    // passed); returns the bytes read. With quietAfterMs, once output has
    // come the quiet that ends it is that much shorter.
    size_t drain(int quietMs = 400, int maxMs = 10000, int quietAfterMs = -1) {
        size_t total = 0;
        auto begin = std::chrono::steady_clock::now();
        for (;;) {
            struct pollfd p{master_, POLLIN, 0};
            int r = ::poll(&p, 1, total > 0 && quietAfterMs >= 0 ? quietAfterMs : quietMs);
            if (r <= 0) break;
            char buf[65536];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            total += size_t(n);
            output_.append(buf, size_t(n));
            lastOutput_ = std::chrono::steady_clock::now();
            if (std::chrono::steady_clock::now() - begin > std::chrono::milliseconds(maxMs)) break;
        }
        return total;
    }

    void type(const std::string& bytes) {
        if (::write(master_, bytes.data(), bytes.size()) < 0) std::perror("write");
    }

    // Voluntary plus involuntary context switches: every time the program
    // gave up or lost the processor, which for a waiting program is a wake-up.
    long contextSwitches() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        long total = -1;
        while (std::getline(in, line)) {
            for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
                if (line.rfind(key, 0) == 0) total = (total < 0 ? 0 : total) + std::atol(line.c_str() + std::strlen(key));
            }
        }
        return total;
    }

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            drain(100, 2000);
            // A program that has not ended a few seconds after it was asked
            // (some editors only save on SIGTERM) is killed.
            int status;
            for (int i = 0; i < 300 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(10000);
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
            pid_ = -1;
        }
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    const std::string& output() const { return output_; }
    // When the latest output was read.
    std::chrono::steady_clock::time_point lastOutputAt() const { return lastOutput_; }
    pid_t pid() const { return pid_; }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    std::string output_;
    std::chrono::steady_clock::time_point lastOutput_{};
};

// A directory with the suite's files and a TEXT.TMP of prose-like lines:
// paragraphs of words, lines of 20 to 76 characters, blank lines between;
// 400 paragraphs, or as many as make `bytes`.
inline std::string suiteWithText(const std::string& suite, size_t bytes = 0) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/bench-term-XXXXXX";
    if (!::mkdtemp(tmpl)) return "";
    std::string dir = tmpl;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(suite, ec))
        if (e.is_regular_file()) fs::copy_file(e.path(), dir + "/" + e.path().filename().string(), ec);
    static const char* words[] = {"the",    "scanner", "driver", "reads",  "a",       "line",  "of",
                                  "text",   "and",     "writes", "it",     "to",      "disk",  "when",
                                  "window", "is",      "open",   "file",   "changes", "page",  "with",
                                  "each",   "block",   "cache",  "holds",  "one",     "piece", "interrupt",
                                  "port",   "setting", "for",    "copy",   "in",      "new",   "old"};
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    std::string text;
    for (int para = 0; bytes ? text.size() < bytes : para < 400; ++para) {
        int lines = 2 + int(next() % 6);
        for (int l = 0; l < lines; ++l) {
            size_t width = 20 + next() % 57;
            std::string line;
            while (line.size() < width) {
                std::string w = words[next() % (sizeof words / sizeof *words)];
                if (!line.empty()) line += ' ';
                line += w;
            }
            text += line + "\r\n";
        }
        text += "\r\n";
    }
    std::ofstream(dir + "/TEXT.TMP", std::ios::binary) << text;
    return dir;
}

}  // namespace bench
