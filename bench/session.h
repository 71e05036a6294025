// What the editor benchmarks share: a scratch drive in a temporary
// directory (removed at the end), an editor brought up on the headless
// host, big files streamed into the drive, and timing helpers.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor/common/keytables.h"
#include "editor/common/loopstate.h"
#include "editor/common/menu.h"
#include "editor/common/options.h"
#include "editor/core/startup.h"
#include "editor/display/layout.h"
#include "editor/display/lowlevel.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/windows.h"
#include "editor/text/filetable.h"
#include "editor/text/spill.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

inline double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Seconds a shell command took; -1 when it failed.
inline double timeCommand(const std::string& command) {
    const auto t0 = Clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return secondsSince(t0);
}

template <typename F>
double timeMs(F&& f) {
    const auto t = Clock::now();
    f();
    return msSince(t);
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double maximum(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// The editor on drive C: = a fresh temporary directory, removed with it.
class Session {
public:
    Session() {
        char pattern[] = "/tmp/bench-mvqn-XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir_ = pattern;
        pc::Profile p;
        p.drives = {{'C', dir_.string()}};
        p.headless = true;
        p.mouse = true;
        pc::setProfile(p);
        host_ = std::make_unique<pc::HeadlessHost>("");
        pc::setHost(host_.get());
        pc::resetMachine();
        using namespace mvqn;
        initEditor();
        initTextStore();
        createSpillFile();
    }
    ~Session() {
        mvqn::deleteSpillFile();
        pc::resetMachine();
        pc::setHost(nullptr);
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool ok() const { return !dir_.empty(); }
    fs::path path(const char* name) const { return dir_ / name; }

private:
    fs::path dir_;
    std::unique_ptr<pc::HeadlessHost> host_;
};

// size bytes of lines of 0 to 150 letters (75 on average, as in common
// text), streamed: 1 MiB of random lines written over and over.
inline void writeLines(const fs::path& path, int64_t size) {
    std::mt19937 rng(11);
    std::string chunk;
    while (chunk.size() < (1u << 20)) {
        const int n = int(rng() % 151);
        for (int i = 0; i < n; ++i) chunk += (i % 9 == 8) ? ' ' : char('a' + (i * 7 + n) % 26);
        chunk += '\n';
    }
    std::ofstream out(path, std::ios::binary);
    for (int64_t written = 0; written < size;) {
        const int64_t n = std::min<int64_t>(int64_t(chunk.size()), size - written);
        out.write(chunk.data(), std::streamsize(n));
        written += n;
    }
}

// One line of size bytes without a line end: words of letters and spaces.
inline void writeOneLine(const fs::path& path, int64_t size) {
    std::string chunk;
    for (int i = 0; chunk.size() < (1u << 20); ++i) chunk += (i % 8 == 7) ? ' ' : char('a' + i % 26);
    std::ofstream out(path, std::ios::binary);
    for (int64_t written = 0; written < size;) {
        const int64_t n = std::min<int64_t>(int64_t(chunk.size()), size - written);
        out.write(chunk.data(), std::streamsize(n));
        written += n;
    }
}

// `wc -l FILE` run as a program: the time and the count it printed.
inline double timeWc(const fs::path& path, long long& lines) {
    const std::string command = "wc -l < '" + path.string() + "'";
    const auto t = Clock::now();
    FILE* p = popen(command.c_str(), "r");
    lines = -1;
    if (p) {
        if (std::fscanf(p, "%lld", &lines) != 1) lines = -1;
        pclose(p);
    }
    return msSince(t);
}

// Line feeds in the first `to` bytes of the host file: the plain count
// that the editor's line numbers must agree with.
inline long long hostLineFeeds(const fs::path& path, int64_t to) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buf(1 << 20);
    long long n = 0;
    while (to > 0 && in) {
        in.read(buf.data(), std::streamsize(std::min<int64_t>(to, int64_t(buf.size()))));
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        n += std::count(buf.data(), buf.data() + got, '\n');
        to -= got;
    }
    return n;
}

inline int64_t sizeArg(int argc, char** argv, int64_t defaultMiB) {
    const long long mib = argc > 1 ? std::atoll(argv[1]) : 0;
    return int64_t(mib > 0 ? mib : defaultMiB) << 20;
}

}  // namespace bench
