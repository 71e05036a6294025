// Drawing a full-screen window on a large file: the first screen, then a
// full redraw at each of many positions spread over the text (the positions
// are found beforehand, so only drawing is timed). Prints the times and the
// blocks read for the first screen.
//   bench_display [MiB]   (default 100)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/common/keytables.h"
#include "editor/common/menu.h"
#include "editor/common/options.h"
#include "editor/core/startup.h"
#include "editor/display/layout.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/windows.h"
#include "editor/text/blockcache.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"
#include "editor/text/spill.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds as a double, so parts of a millisecond survive the conversion.
double since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
    const long mib = argc > 1 ? std::atol(argv[1]) : 100;
    // mkdtemp overwrites the X's in place, so this has to be a writable array; afterwards it holds
    // the directory's real name.
    char pattern[] = "/tmp/bench-display-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::filesystem::path dir = pattern;
    {
        // Each line is 70 letters plus CR LF, 72 bytes, and only whole lines are written: for 100
        // MiB that is 1,456,356 lines, 32 bytes past the mark. The inner block closes the stream,
        // which flushes the text before the editor opens the file.
        std::ofstream out(dir / "BIG.TXT", std::ios::binary);
        std::string line;
        for (int i = 0; i < 70; ++i) line += char('a' + i % 26);
        line += "\r\n";
        for (long written = 0; written < mib << 20; written += long(line.size())) out << line;
    }
    pc::Profile p;
    p.drives = {{'C', dir.string()}};
    p.headless = true;
    pc::setProfile(p);
    pc::HeadlessHost host("");
    pc::setHost(&host);
    pc::resetMachine();
    mvqn::initEditor();
    mvqn::initTextStore();

    // The counter keeps running, so the first screen's reads are the difference across
    // createWindow.
    const int32_t readsBefore = mvqn::blockReads;
    auto t = Clock::now();
    mvqn::Window* w = mvqn::createWindow("BIG.TXT", 0, 0, 24, 79, mvqn::placeAtFront, mvqn::drawWindowNow);
    const double first = since(t);
    if (!w) return 1;
    const int32_t firstReads = mvqn::blockReads - readsBefore;

    const int redraws = 1000;
    std::vector<int32_t> tops;
    const int32_t length = mvqn::fileLength(w->fileId);
    // The product is taken in 64 bits because length * i outgrows 32 bits at the default size.
    // There, i = 1 gives offset 104,857, which prevLine takes back to the line start at 104,832.
    // The count is passed by reference, so each pass starts with a fresh -1.
    for (int i = 0; i < redraws; ++i) {
        int16_t n = -1;
        tops.push_back(mvqn::prevLine(w->fileId, int32_t(int64_t(length) * i / redraws), n));
    }
    t = Clock::now();
    for (int32_t top : tops) {
        w->topPos = top;
        mvqn::drawWindow(w);
    }
    const double all = since(t);
    std::printf("file %ld MiB: first screen %.2f ms, %d blocks read; %d redraws spread over the file %.1f ms (%.3f ms each)\n",
                mib, first, firstReads, redraws, all, all / redraws);
    // The host is a local whose address was handed out, so it is detached before main returns and
    // destroys it.
    pc::setHost(nullptr);
    std::filesystem::remove_all(dir);
    return 0;
}
