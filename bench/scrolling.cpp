// Moving through a 100 MiB text: pages, the end and the start of the file,
// the elevator, single rows and words. Each should take about as long on a
// big file as on a small one, apart from the line counts that keep the
// banner's line numbers right.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/common/keytables.h"
#include "editor/common/loopstate.h"
#include "editor/common/menu.h"
#include "editor/common/options.h"
#include "editor/core/dispatch.h"
#include "editor/core/input.h"
#include "editor/core/startup.h"
#include "editor/display/layout.h"
#include "editor/display/lowlevel.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/windows.h"
#include "editor/services/mousering.h"
#include "editor/text/blockcache.h"
#include "editor/text/filetable.h"
#include "editor/text/spill.h"
#include "headless.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"
#include "textfile.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The result is a double, so steps well under a millisecond keep their fraction instead of being
// cut to 0.
double ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Times the whole loop with one pair of clock readings and prints the mean per step, so a single
// slow step is averaged in. The block count is the total for all steps, taken as the growth of the
// running counter blockReads. times must not be 0, since the total is divided by it.
template <typename F>
void measure(const char* what, int times, F&& step) {
    const int32_t reads = mvqn::blockReads;
    const auto t0 = Clock::now();
    for (int i = 0; i < times; ++i) step();
    const double total = ms(t0);
    std::printf("%-34s %6d x %9.3f ms   %8d blocks read\n", what, times, total / times,
                mvqn::blockReads - reads);
}

}  // namespace

int main() {
    bench::HeadlessPc machine = bench::startHeadlessEditor("bench_scrolling");
    // An empty directory means the editor did not start.
    if (machine.dir.empty()) return 1;
    const fs::path dir = machine.dir;
    using namespace mvqn;

    bench::writeRandomLines(dir / "BIG.TXT", 0, int64_t(100) << 20, {7, 89, 7, "\r\n"});
    Window* w = createWindow("BIG.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    if (!w) return 1;
    std::printf("100 MiB, %d buffers, a window of %d text rows\n", buffers, w->bottom - w->top - 1);
    // The order of the measurements matters: each starts where the one before left the window and
    // the block buffers.
    measure("page forward (15)", 200, [&] { dispatchCommand(15, 0, w); });
    measure("down one row (35)", 1000, [&] { dispatchCommand(35, 0, w); });
    measure("word right (75)", 1000, [&] { dispatchCommand(75, 0, w); });
    // Run once, because the first jump to the end has to count the line feeds on the way; repeats
    // would average in much cheaper jumps.
    measure("end of the file (9)", 1, [&] { dispatchCommand(9, 0, w); });
    measure("page back at the end (14)", 200, [&] { dispatchCommand(14, 0, w); });
    measure("top of the file (8)", 1, [&] { dispatchCommand(8, 0, w); });
    // Mouse positions are 8 units to a row, so this drag goes from row 3 (24) to row 12 (96). Both
    // callbacks are made before the event is handled, so the end of the drag is already reported
    // by then.
    measure("elevator to the middle", 1, [&] {
        mouseCallback(0x21, 4, 0, 3 * 8);
        mouseCallback(0x41, 0, 0, 12 * 8);
        handleMouseEvent(takeMouseEvent());
    });
    // Starts at row 12, where the previous drag ended.
    measure("elevator to the end", 1, [&] {
        mouseCallback(0x21, 4, 0, 12 * 8);
        mouseCallback(0x41, 0, 0, 23 * 8);
        handleMouseEvent(takeMouseEvent());
    });
    measure("elevator back to the top", 1, [&] {
        mouseCallback(0x21, 4, 0, 23 * 8);
        mouseCallback(0x41, 0, 0, 2 * 8);
        handleMouseEvent(takeMouseEvent());
    });
    closeWindow(w, closeDiscard, 0);
    deleteSpillFile();
    pc::resetMachine();
    pc::setHost(nullptr);
    // Removed last, once the window is closed and the spill file deleted.
    fs::remove_all(dir);
    return 0;
}
