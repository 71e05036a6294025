// Saving a 100 MiB text after one edit in its middle, against cp of the same
// file in the same run: a save to a new name, and a save over the file's own
// name (through a temporary file beside it). Prints the times and the ratios.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "editor/core/startup.h"
#include "editor/display/motion.h"
#include "editor/display/window.h"
#include "editor/display/windows.h"
#include "editor/editing/typing.h"
#include "editor/text/filetable.h"
#include "editor/text/save.h"
#include "editor/text/spill.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"
#include "headless.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace mvqn;

namespace {

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Times one cp run through the shell, the start of the shell included, and returns -1 when the
// command does not exit with 0.
double timeCp(const fs::path& from, const fs::path& to) {
    const std::string command = "cp '" + from.string() + "' '" + to.string() + "'";
    auto t0 = Clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return seconds(t0);
}

}  // namespace

int main() {
    bench::HeadlessPc machine = bench::startHeadlessEditor("bench_saving");
    if (machine.dir.empty()) return 1;
    const fs::path dir = machine.dir;
    pc::HeadlessHost* host = machine.host.get();
    std::string idle;
    for (int i = 0; i < 1000; ++i) idle += "wait 0\n";
    host->queue(idle);

    const int64_t size = int64_t(100) << 20;
    {
        std::ofstream out(dir / "BIG.TXT", std::ios::binary);
        std::string line;
        // n grows by the line's size after any cut, so it lands exactly on size and the loop ends
        // there.
        for (int64_t n = 0; n < size; n += int64_t(line.size())) {
            line = "line " + std::to_string(n) + " of a text of one hundred mebibytes\r\n";
            // The last line is cut to fit. Without this the file would run past size, and the
            // checks for size + 1 below would fail after a good save.
            if (n + int64_t(line.size()) > size) line.resize(size_t(size - n));
            out << line;
        }
    }
    Window* w = createWindow("BIG.TXT", 1, 0, 23, 79, 0, 1);
    if (!w) return 1;
    // Half of 104,857,600 is offset 52,428,800, so the typed character has 50 MiB of text on
    // either side of it.
    setCaretAt(w, int32_t(size / 2), 0, 0, -1);
    typeChar('x', 1);

    const double cp1 = timeCp(dir / "BIG.TXT", dir / "COPY1.TXT");
    auto t0 = Clock::now();
    const int savedNew = saveTo(w->fileId, "NEW.TXT", 0);
    const double saveNew = seconds(t0);
    // The second cp runs before the save that replaces BIG.TXT, so both copies read the same
    // unedited file.
    const double cp2 = timeCp(dir / "BIG.TXT", dir / "COPY2.TXT");
    t0 = Clock::now();
    const int savedOwn = saveTo(w->fileId, "C:\\BIG.TXT", 0);
    const double saveOwn = seconds(t0);
    // The faster copy is the reference for both ratios, which is the stricter choice for the
    // editor.
    const double cp = cp1 < cp2 ? cp1 : cp2;
    const bool sizesRight = fs::file_size(dir / "NEW.TXT") == uintmax_t(size + 1) &&
                            fs::file_size(dir / "BIG.TXT") == uintmax_t(size + 1);
    std::printf("100 MiB text, one character typed in the middle (cp of the file: %.3f s and %.3f s)\n", cp1, cp2);
    std::printf("save to a new name:        %.3f s, %.2f x cp%s\n", saveNew, saveNew / cp, savedNew ? "" : " (FAILED)");
    std::printf("save over its own file:    %.3f s, %.2f x cp%s\n", saveOwn, saveOwn / cp, savedOwn ? "" : " (FAILED)");
    std::printf("saved sizes %s\n", sizesRight ? "right" : "WRONG");
    fs::remove_all(dir);
    // The exit status depends on the two saves and the sizes alone; a slow save still ends with 0.
    return savedNew && savedOwn && sizesRight ? 0 : 1;
}
