// Save and go on over a 100 MiB text after one edit in its middle, against
// cp of the same file, and against cp followed by a flush of the copy (the
// save flushes the file before it takes the name, as every save over its own
// file does), taking turns in the same run. Each round types one character
// in the middle and saves: the text before the save is the file of the
// round before plus that character. Prints the medians, the ratios, and
// whether the file and the text read afterwards are right.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/display/motion.h"
#include "editor/display/window.h"
#include "editor/display/windows.h"
#include "editor/editing/typing.h"
#include "editor/text/filetable.h"
#include "editor/text/saveon.h"
#include "headless.h"
#include "session.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace mvqn;

namespace {

using bench::secondsSince;
using bench::timeCommand;

bool sameBytes(const fs::path& path, const std::string& expect) {
    std::ifstream in(path, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return got == expect;
}

// The text read through the editor at spread positions agrees with expect.
bool readsRight(int16_t id, const std::string& expect) {
    if (fileLength(id) != int32_t(expect.size())) return false;
    for (int i = 0; i < 1000; ++i) {
        const int32_t pos = int32_t(int64_t(expect.size() - 1) * i / 999);
        if (getChar(id, pos) != uint8_t(expect[size_t(pos)])) return false;
    }
    return true;
}

}  // namespace

int main() {
    bench::HeadlessPc machine = bench::startHeadlessEditor("bench_savegoon");
    if (machine.dir.empty()) return 1;
    const fs::path dir = machine.dir;
    std::string idle;
    for (int i = 0; i < 1000; ++i) idle += "wait 0\n";
    machine.host->queue(idle);

    const int64_t size = int64_t(100) << 20;
    std::string text;
    text.reserve(size_t(size) + 16);
    for (int64_t n = 0; n < size;) {
        std::string line = "line " + std::to_string(n) + " of a text of one hundred mebibytes\r\n";
        if (n + int64_t(line.size()) > size) line.resize(size_t(size - n));
        text += line;
        n += int64_t(line.size());
    }
    {
        std::ofstream out(dir / "BIG.TXT", std::ios::binary);
        out.write(text.data(), std::streamsize(text.size()));
    }
    Window* w = createWindow("BIG.TXT", 1, 0, 23, 79, placeAtFront, drawWindowNow);
    if (!w) return 1;
    const std::string big = (dir / "BIG.TXT").string(), copy = (dir / "COPY.TXT").string();
    const std::string cp = "cp '" + big + "' '" + copy + "'";

    std::vector<double> cps, cpSyncs, saves;
    bool allSaved = true, bytesRight = true, readRight = true;
    for (int round = 0; round < 5; ++round) {
        fs::remove(dir / "COPY.TXT");
        cps.push_back(timeCommand(cp));
        fs::remove(dir / "COPY.TXT");
        cpSyncs.push_back(timeCommand(cp + " && sync '" + copy + "'"));
        fs::remove(dir / "COPY.TXT");
        const int32_t middle = int32_t(text.size() / 2);
        setCaretAt(w, middle, 0, 0, -1);
        typeChar('x', 1);
        text.insert(size_t(middle), 1, 'x');
        const auto t0 = Clock::now();
        allSaved &= saveAndGoOn(w->fileId) == 1;
        saves.push_back(secondsSince(t0));
        allSaved &= isModified(w->fileId) == 0;
        if (round == 0 || round == 4) bytesRight &= sameBytes(dir / "BIG.TXT", text);
        readRight &= readsRight(w->fileId, text);
    }
    const double c = bench::median(cps), cs = bench::median(cpSyncs), s = bench::median(saves);
    std::printf("100 MiB text, one character typed in the middle before each save; medians of 5, taking turns\n");
    std::printf("cp of the file:                    %.3f s\n", c);
    std::printf("cp of the file and a flush of it:  %.3f s\n", cs);
    // The save must have its bytes on disk before it takes the name, which cp
    // leaves to the kernel: the like-for-like reference is cp and a flush.
    std::printf("save and go on:                    %.3f s, %.2f x cp, %.2f x cp and flush (goal: at most 2)%s\n", s,
                s / c, s / cs, allSaved ? "" : " (A SAVE FAILED)");
    std::printf("saved bytes %s; the text read afterwards %s\n", bytesRight ? "right" : "WRONG",
                readRight ? "right" : "WRONG");
    fs::remove_all(dir);
    return allSaved && bytesRight && readRight ? 0 : 1;
}
