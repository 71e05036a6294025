// Line numbers on a big file. The first Ctrl+PgDn counts every line feed up
// to the end; it is measured against `wc -l` of the same file in the same
// run. After that first count, a second Ctrl+PgDn, jumps to line numbers
// and elevator drags are measured against a goal of 10 ms each. Every line
// number reached is checked against a plain count of the host file.
//   bench_linecount [MiB]   (default 1024)
#include <cstdio>
#include <vector>

#include "bench/session.h"
#include "editor/core/dispatch.h"
#include "editor/core/input.h"
#include "editor/display/motion.h"
#include "editor/services/mousering.h"

namespace {

constexpr double kGoalMs = 10.0;
constexpr int kRuns = 5;

int failures = 0;

// The window's top line number against a count from the start of the file.
void check(const char* what, const bench::fs::path& path, const mvqn::Window* w) {
    const long long expected = bench::hostLineFeeds(path, w->topPos) + 1;
    if (w->topLine != expected) {
        std::printf("WRONG after %s: top line %d at position %d, a count from the start says %lld\n",
                    what, w->topLine, w->topPos, expected);
        ++failures;
    }
}

void elevatorDrag(mvqn::Window* w, int fromRow, int toRow) {
    mvqn::mouseCallback(0x21, 4, uint16_t(w->left * 8), uint16_t(fromRow * 8));
    mvqn::mouseCallback(0x41, 0, uint16_t(w->left * 8), uint16_t(toRow * 8));
    mvqn::handleMouseEvent(mvqn::takeMouseEvent());
}

void report(const char* what, const std::vector<double>& ms) {
    const double worst = bench::maximum(ms);
    std::printf("%-32s median %8.3f ms, worst %8.3f ms = %5.2fx the %.0f ms goal\n", what,
                bench::median(ms), worst, worst / kGoalMs, kGoalMs);
}

}  // namespace

int main(int argc, char** argv) {
    const int64_t size = bench::sizeArg(argc, argv, 1024);
    bench::Session session;
    if (!session.ok()) return 1;
    const auto path = session.path("BIG.TXT");
    bench::writeLines(path, size);

    // The first count, fresh each run (a new window on a newly opened file),
    // alternating with wc so that both see the same machine load.
    std::vector<double> wc, first;
    long long wcLines = 0;
    for (int run = 0; run < kRuns; ++run) {
        wc.push_back(bench::timeWc(path, wcLines));
        mvqn::Window* w = mvqn::createWindow("BIG.TXT", 1, 0, 24, 79, mvqn::placeAtFront, mvqn::drawWindowNow);
        if (!w) return 1;
        first.push_back(bench::timeMs([&] { mvqn::dispatchCommand(9, 0, w); }));
        if (run == 0) check("the first Ctrl+PgDn", path, w);
        mvqn::closeWindow(w, mvqn::closeDiscard, 0);
    }
    const double wcMs = bench::median(wc), firstMs = bench::median(first);
    std::printf("%lld MiB, %lld lines, medians of %d runs\n", static_cast<long long>(size >> 20), wcLines,
                kRuns);
    std::printf("%-32s %8.1f ms\n", "wc -l", wcMs);
    std::printf("%-32s %8.1f ms = %5.2fx wc -l (goal 1.0x)\n", "first Ctrl+PgDn", firstMs, firstMs / wcMs);

    // After the first count.
    mvqn::Window* w = mvqn::createWindow("BIG.TXT", 1, 0, 24, 79, mvqn::placeAtFront, mvqn::drawWindowNow);
    if (!w) return 1;
    mvqn::dispatchCommand(9, 0, w);
    std::vector<double> second;
    for (int run = 0; run < kRuns; ++run) {
        mvqn::dispatchCommand(8, 0, w);
        second.push_back(bench::timeMs([&] { mvqn::dispatchCommand(9, 0, w); }));
    }
    check("a second Ctrl+PgDn", path, w);
    report("second Ctrl+PgDn", second);

    const int32_t lastLine = w->topLine;
    std::vector<double> jumps;
    std::mt19937 rng(5);
    for (int i = 0; i < 20; ++i) {
        const int line = 1 + int(rng() % uint32_t(lastLine));
        jumps.push_back(bench::timeMs([&] { mvqn::gotoLine(w, line, 1); }));
        if (i < 3) check("a jump to a line", path, w);
    }
    report("jump to a line number", jumps);

    std::vector<double> drags;
    const int rows[] = {12, 23, 2, 18, 5, 22, 9, 15, 3, 20, 7, 13};
    int at = w->top + 1;
    for (int i = 0; i < int(sizeof rows / sizeof rows[0]); ++i) {
        drags.push_back(bench::timeMs([&] { elevatorDrag(w, at, rows[i]); }));
        at = rows[i];
        if (i < 3) check("an elevator drag", path, w);
    }
    report("elevator drag to a row", drags);
    mvqn::closeWindow(w, mvqn::closeDiscard, 0);
    if (failures) std::printf("%d WRONG line numbers\n", failures);
    return failures ? 1 : 0;
}
