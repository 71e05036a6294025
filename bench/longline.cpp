// Motion keys on a file that is one long line: each key is timed once the
// line has been reached (the window open on it), against a goal of 10 ms a
// key. The caret is also taken deep into the line first, where every
// column walk from the line start is longest.
//   bench_longline [MiB]   (default 200; a second file of a quarter of it
//                           is used for the top and end of the file)
#include <cstdio>
#include <string>
#include <vector>

#include "bench/session.h"
#include "editor/core/dispatch.h"
#include "editor/display/motion.h"
#include "editor/display/selection.h"

namespace {

constexpr double kGoalMs = 10.0;

struct Key {
    const char* name;
    int command;
};

// The motion keys, in an order that leaves the caret in different places.
const Key kKeys[] = {
    {"Right", 37},        {"Left", 36},          {"End", 106},         {"Right after End", 37},
    {"Left", 36},         {"Home", 105},         {"Ctrl+Right", 75},   {"Ctrl+Left", 74},
    {"Down", 35},         {"Up", 34},            {"PgDn", 15},         {"PgUp", 14},
    {"Ctrl+End", 108},    {"Ctrl+Home", 107},    {"End", 106},         {"Ctrl+Left", 74},
    {"Ctrl+Right", 75},   {"Home", 105},         {"Ctrl+PgDn", 9},     {"Ctrl+PgUp", 8},
};

double worst = 0;

void runKeys(const char* file, const char* title) {
    mvqn::Window* w = nullptr;
    const double open = bench::timeMs([&] { w = mvqn::createWindow(file, 1, 0, 24, 79, mvqn::placeAtFront, mvqn::drawWindowNow); });
    if (!w) return;
    std::printf("%s: reached (opened, first screen) in %.1f ms\n", title, open);
    for (const Key& k : kKeys) {
        const double ms = bench::timeMs([&] { mvqn::dispatchCommand(k.command, 0, w); });
        if (ms > worst) worst = ms;
        std::printf("  %-16s %9.3f ms = %6.2fx the goal   caret at %d, hScroll %d\n", k.name, ms,
                    ms / kGoalMs, mvqn::selFirst, w->hScroll);
    }
    mvqn::closeWindow(w, mvqn::closeDiscard, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const int64_t size = bench::sizeArg(argc, argv, 200);
    bench::Session session;
    if (!session.ok()) return 1;
    bench::writeOneLine(session.path("LONG.TXT"), size);
    bench::writeOneLine(session.path("QUARTER.TXT"), size / 4);
    char title[80];
    std::snprintf(title, sizeof title, "one line of %lld MiB", static_cast<long long>(size >> 20));
    runKeys("LONG.TXT", title);
    std::snprintf(title, sizeof title, "one line of %lld MiB", static_cast<long long>((size / 4) >> 20));
    runKeys("QUARTER.TXT", title);
    std::printf("worst key %.3f ms = %.2fx the %.0f ms goal\n", worst, worst / kGoalMs, kGoalMs);
    return 0;
}
