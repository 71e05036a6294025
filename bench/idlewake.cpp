// Wake-ups of the editor while it waits for a key in an 80 x 25 terminal,
// counted from its scheduler statistics (context switches) over a few
// seconds, against cat waiting in a blocking read on the same kind of
// terminal in the same run (the best a waiting program can do: none).
//   bench_idlewake [SUITE_DIR] [SECONDS]   (default build/suite, 4)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/ptyrun.h"

namespace {

// Wake-ups a second of a program started on a pty, once its first output is done.
double wakeups(const std::vector<std::string>& argv, const std::string& dir, int seconds) {
    bench::PtyProgram p;
    if (!p.start(argv, dir)) return -1;
    p.drain(500);
    long before = p.contextSwitches();
    p.drain(seconds * 1000, seconds * 1000);  // nothing comes: a quiet wait
    long after = p.contextSwitches();
    if (before < 0 || after < 0) return -1;
    return double(after - before) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string suite = argc > 1 ? argv[1] : "build/suite";
    int seconds = argc > 2 ? std::atoi(argv[2]) : 4;
    if (seconds < 1) seconds = 1;
    if (!fs::exists(suite + "/mvqn")) {
        std::fprintf(stderr, "bench_idlewake: no %s/mvqn (run cmake --install build --prefix build/suite)\n",
                     suite.c_str());
        return 1;
    }
    std::string dir = bench::suiteWithText(suite);
    double editor = wakeups({fs::absolute(suite + "/mvqn").string(), "", "TEXT.TMP"}, dir, seconds);
    double cat = wakeups({"/bin/cat"}, dir, seconds);
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (editor < 0 || cat < 0) {
        std::fprintf(stderr, "bench_idlewake: cannot start or read the programs\n");
        return 1;
    }
    std::printf("wake-ups while waiting for a key, %d s (reference: cat in a blocking read)\n", seconds);
    std::printf("  mvqn   %7.2f /s\n", editor);
    std::printf("  cat    %7.2f /s\n", cat);
    std::printf("  ratio  %7.2f  ((mvqn + 1) / (cat + 1) wake-ups in the run)\n",
                (editor * seconds + 1) / (cat * seconds + 1));
    return 0;
}
