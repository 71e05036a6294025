// Opens big files through the block cache and walks them by lines: a 100 MiB
// text forward and backward line by line, and the first screen of a 1 GiB
// file, which must read only the blocks that screen needs.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/common/options.h"
#include "editor/config/inifile.h"
#include "editor/core/startup.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/windows.h"
#include "editor/text/blockcache.h"
#include "editor/text/changelog.h"
#include "editor/text/closefile.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"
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

// Lines of 0 to 120 letters.
constexpr bench::LineShape kLines{1, 120, 0, "\n"};

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

}  // namespace

int main() {
    bench::HeadlessPc machine = bench::startHeadlessEditor("bench_bigfile");
    if (machine.dir.empty()) return 1;
    fs::path dir = machine.dir;
    using namespace mvqn;

    // 100 MiB of text, walked forward and backward by single lines.
    const int64_t size = int64_t(100) << 20;
    bench::writeRandomLines(dir / "BIG.TXT", 0, size, kLines);
    int16_t id = openFile("BIG.TXT");
    if (id < 0) return 1;
    auto t0 = Clock::now();
    int32_t pos = 0;
    int64_t lines = 0;
    for (;;) {
        int16_t n = 1;
        pos = nextLine(id, pos, n);
        if (n == 0) break;
        ++lines;
    }
    double forward = seconds(t0);
    int32_t readsForward = blockReads;
    t0 = Clock::now();
    pos = fileLength(id);
    int16_t m = -1;
    pos = prevLine(id, pos, m);
    int64_t back = 0;
    while (pos > 0) {
        int16_t n = 1;
        pos = prevLine(id, pos, n);
        ++back;
    }
    double backward = seconds(t0);
    std::printf("100 MiB, %d buffers: nextLine over %lld lines %.3f s (%.0f MiB/s, %d blocks read); "
                "prevLine back over %lld lines %.3f s (%.0f MiB/s)\n",
                buffers, static_cast<long long>(lines), forward, 100 / forward, readsForward,
                static_cast<long long>(back), backward, 100 / backward);
    closeFile(id, closeDiscard);
    fs::remove(dir / "BIG.TXT");

    // 1 GiB: text lines at the start, the rest a hole. Open and lay out the
    // first screen's 23 rows.
    bench::writeRandomLines(dir / "HUGE.TXT", 0, 64 << 10, kLines);
    fs::resize_file(dir / "HUGE.TXT", uintmax_t(1) << 30);
    int32_t before = blockReads;
    t0 = Clock::now();
    id = openFile("HUGE.TXT");
    int32_t afterOpen = blockReads - before;
    uint8_t buf[kLineBufferSize];
    pos = 0;
    for (int row = 0; row < 23; ++row) {
        readLine(id, pos, buf, 0);
        int16_t n = 1;
        pos = nextLine(id, pos, n);
    }
    double first = seconds(t0);
    std::printf("1 GiB: open read %d blocks, the first screen %d blocks (up to position %d) in %.6f s\n",
                afterOpen, blockReads - before, pos, first);
    closeFile(id, closeDiscard);
    deleteSpillFile();
    pc::resetMachine();
    pc::setHost(nullptr);
    fs::remove_all(dir);
    return 0;
}
