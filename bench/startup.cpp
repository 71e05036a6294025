// Start-up to the first screen: the editor on a 1 MB text in an 80 x 25
// pseudo-terminal, from the fork to the last byte of its first screen,
// against a trivial program (echo) launched the same way to its output, the
// two runs taking turns in one run of the benchmark. Medians of the runs.
//   bench_startup [SUITE_DIR] [RUNS]   (default build/suite, 21)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ptyrun.h"
#include "bench/session.h"
#include "bench/textfile.h"

namespace {

// Milliseconds from the fork to the last output before the program has been
// quiet for a while (the editor writes its first screen in one write).
double toLastOutput(const std::vector<std::string>& argv, const std::string& dir) {
    bench::PtyProgram p;
    const auto t0 = bench::Clock::now();
    if (!p.start(argv, dir)) return -1;
    if (p.drain(150, 5000) == 0) return -1;
    const double ms = std::chrono::duration<double, std::milli>(p.lastOutputAt() - t0).count();
    p.stop();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const std::string suite = argc > 1 ? argv[1] : "build/suite";
    const int runs = argc > 2 ? std::atoi(argv[2]) : 21;
    if (!fs::exists(suite + "/mvqn")) {
        std::fprintf(stderr, "bench_startup: no %s/mvqn (run cmake --install build --prefix build/suite)\n",
                     suite.c_str());
        return 1;
    }
    const std::string dir = bench::suiteWithText(suite);
    if (dir.empty()) return 1;
    bench::writeRandomLines(fs::path(dir) / "TEXT.TMP", 0, 1 << 20, {5, 76, 6, "\r\n"});
    const std::string mvqn = fs::absolute(suite + "/mvqn").string();
    std::vector<double> editor, trivial;
    for (int i = 0; i < runs; ++i) {
        trivial.push_back(toLastOutput({"/bin/echo", "ready"}, dir));
        editor.push_back(toLastOutput({mvqn, "", "TEXT.TMP"}, dir));
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    const double e = bench::median(editor), t = bench::median(trivial);
    std::printf("start-up to the first screen of a 1 MiB text, 80x25 pty, median of %d\n", runs);
    std::printf("  mvqn  %.2f ms   echo launched the same way %.2f ms   ratio %.2f (goal: at most 2)\n", e, t,
                e / t);
    return 0;
}
