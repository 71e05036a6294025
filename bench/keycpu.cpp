// Processor time per key: the editor on an 80 x 25 pseudo-terminal with a
// 1 MiB text of prose, 200 PgDn from the top and 200 characters typed in the
// middle of a line (four rounds of 50, an Enter between them that is not
// counted), each key sent once the update of the one before has arrived.
// (Typing first, from the top, then the PgDn; three rounds, medians.) The time is the process's own (its scheduler's run time, kernel work for
// it included), read before and after. The reference, measured the same way
// in the same run, is the best of the terminal editors mg and ne that are
// installed (apt-get install mg ne); without them the figures measured for
// them before are printed instead.
//   bench_keycpu [SUITE_DIR]   (default build/suite, from cmake --install)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ptyrun.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 200;

// Nanoseconds the process has run, from /proc/PID/schedstat.
double runNs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = -1;
    in >> ns;
    return ns;
}

// Sends a key and reads its update: the first output, then until the
// program has been quiet for a few milliseconds. False when none came.
bool answer(bench::PtyProgram& p, const std::string& key) {
    p.type(key);
    return p.drain(1000, 2000, 3) > 0;
}

struct PerKey {
    double pgdn = -1, typed = -1;  // milliseconds of processor time a key
};

PerKey measure(const std::vector<std::string>& argv, const std::string& dir) {
    PerKey result;
    bench::PtyProgram p;
    if (!p.start(argv, dir)) return result;
    p.drain(500);
    // Arrows as the terminal sends them in the cursor-key mode the program chose.
    const bool application = p.output().find("\x1b[?1h") != std::string::npos;
    const std::string down = application ? "\x1bOB" : "\x1b[B", right = application ? "\x1bOC" : "\x1b[C";
    // Into the middle of a line of text near the top.
    for (int i = 0; i < 3; ++i) answer(p, down);
    for (int i = 0; i < 10; ++i) answer(p, right);
    double typed = 0;
    for (int round = 0; round < 4; ++round) {
        double t = runNs(p.pid());
        for (int i = 0; i < kKeys / 4; ++i)
            if (!answer(p, "x")) return result;
        typed += runNs(p.pid()) - t;
        answer(p, "\r");
    }
    double before = runNs(p.pid());
    for (int i = 0; i < kKeys; ++i)
        if (!answer(p, "\x1b[6~")) return result;
    result.pgdn = (runNs(p.pid()) - before) / kKeys / 1e6;
    result.typed = typed / kKeys / 1e6;
    p.stop();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string suite = argc > 1 ? argv[1] : "build/suite";
    if (!fs::exists(suite + "/mvqn")) {
        std::fprintf(stderr, "bench_keycpu: no %s/mvqn (run cmake --install build --prefix build/suite)\n",
                     suite.c_str());
        return 1;
    }
    std::string dir = bench::suiteWithText(suite, 1 << 20);
    if (dir.empty()) return 1;
    // Each program edits a fresh copy, so that none sees another's changes.
    fs::rename(fs::path(dir) / "TEXT.TMP", fs::path(dir) / "ORIGINAL.TXT");
    auto copyFor = [&](const char* name) {
        fs::copy_file(fs::path(dir) / "ORIGINAL.TXT", fs::path(dir) / name, fs::copy_options::overwrite_existing);
        return std::string(name);
    };
    // BENCH_WRAP runs the editor under another program (a profiler: "valgrind --tool=callgrind").
    std::vector<std::string> editor;
    if (const char* wrap = std::getenv("BENCH_WRAP")) {
        std::string w = wrap;
        for (size_t at = 0; at < w.size();) {
            size_t end = w.find(' ', at);
            if (end == std::string::npos) end = w.size();
            if (end > at) editor.push_back(w.substr(at, end - at));
            at = end + 1;
        }
    }
    editor.insert(editor.end(), {fs::absolute(suite + "/mvqn").string(), "", "TEXT.TMP"});
    // Three rounds, the programs taking turns; the median of each.
    constexpr int kRounds = 3;
    std::vector<double> mvqnPgdn, mvqnTyped;
    std::vector<std::string> peers;
    for (const char* peer : {"/usr/bin/mg", "/usr/bin/ne"})
        if (fs::exists(peer)) peers.push_back(peer);
    std::vector<std::vector<double>> peerPgdn(peers.size()), peerTyped(peers.size());
    for (int round = 0; round < kRounds; ++round) {
        copyFor("TEXT.TMP");
        PerKey m = measure(editor, dir);
        mvqnPgdn.push_back(m.pgdn);
        mvqnTyped.push_back(m.typed);
        for (size_t i = 0; i < peers.size(); ++i) {
            copyFor("PEER.TXT");
            PerKey p = measure({peers[i], "PEER.TXT"}, dir);
            peerPgdn[i].push_back(p.pgdn);
            peerTyped[i].push_back(p.typed);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    PerKey mvqn{median(mvqnPgdn), median(mvqnTyped)};
    std::printf("  mvqn     PgDn %.3f ms   typed character %.3f ms\n", mvqn.pgdn, mvqn.typed);
    PerKey best{0.09, 0.08};  // measured before for mg (PgDn) and ne (typing)
    std::string bestName = "figures measured before";
    bool measured = false;
    for (size_t i = 0; i < peers.size(); ++i) {
        PerKey p{median(peerPgdn[i]), median(peerTyped[i])};
        std::printf("  %-8s PgDn %.3f ms   typed character %.3f ms\n", fs::path(peers[i]).filename().c_str(), p.pgdn,
                    p.typed);
        if (p.pgdn < 0 || p.typed < 0) continue;  // it did not answer every key
        if (!measured || p.pgdn < best.pgdn) best.pgdn = p.pgdn;
        if (!measured || p.typed < best.typed) best.typed = p.typed;
        measured = true;
        bestName = "best of the peers in this run";
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    std::printf("processor time a key, mvqn in 80x25 on 1 MiB of prose, %d keys each (reference: %s)\n", kKeys,
                bestName.c_str());
    std::printf("  PgDn              %.3f ms  reference %.3f ms  ratio %.2f\n", mvqn.pgdn, best.pgdn,
                mvqn.pgdn / best.pgdn);
    std::printf("  typed character   %.3f ms  reference %.3f ms  ratio %.2f\n", mvqn.typed, best.typed,
                mvqn.typed / best.typed);
    return 0;
}
