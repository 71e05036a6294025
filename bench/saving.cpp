// Saving a 100 MiB text after one edit in its middle, against cp of the same
// file followed by a flush of the copy, taking turns in the same run: a save
// to a new name, and a save over the file's own name (through a temporary
// file beside it), each followed by a flush of what it wrote. Prints the
// medians, the ratios, whether the bytes are right and whether this
// machine's file system shares blocks between files (reflink) or copies.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
#include "session.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace mvqn;

namespace {

using bench::secondsSince;

// The host file's data on disk, as `sync FILE` makes it.
void flush(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

double timeCpAndFlush(const fs::path& from, const fs::path& to) {
    return bench::timeCommand("cp '" + from.string() + "' '" + to.string() + "' && sync '" + to.string() + "'");
}

// What the file system does with a copy: shares the blocks (a clone is
// allowed) or copies them.
std::string fileSystemOf(const fs::path& dir, const fs::path& file) {
    struct statfs st {};
    char type[32] = "?";
    if (statfs(dir.c_str(), &st) == 0) {
        switch (st.f_type) {
        case 0xEF53: std::snprintf(type, sizeof type, "ext4"); break;
        case 0x9123683E: std::snprintf(type, sizeof type, "btrfs"); break;
        case 0x58465342: std::snprintf(type, sizeof type, "xfs"); break;
        case 0x01021994: std::snprintf(type, sizeof type, "tmpfs"); break;
        case 0x794C7630: std::snprintf(type, sizeof type, "overlayfs"); break;
        default: std::snprintf(type, sizeof type, "type %lx", static_cast<unsigned long>(st.f_type));
        }
    }
    const fs::path probe = dir / "CLONE.PRB";
    const int in = ::open(file.c_str(), O_RDONLY);
    const int out = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool shares = in >= 0 && out >= 0 && ioctl(out, FICLONE, in) == 0;
    const int error = errno;
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    fs::remove(probe);
    return std::string(type) + (shares ? ": shares blocks between files (a clone is allowed), so the kernel copy shares them"
                                       : std::string(": no block sharing (a clone is refused: ") + std::strerror(error) +
                                             "), the kernel copies the bytes");
}

bool sameBytes(const fs::path& path, const std::string& expect) {
    std::ifstream in(path, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return got == expect;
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
    std::string text;
    text.reserve(size_t(size) + 1);
    for (int64_t n = 0; n < size; n += 0) {
        std::string line = "line " + std::to_string(n) + " of a text of one hundred mebibytes\r\n";
        if (n + int64_t(line.size()) > size) line.resize(size_t(size - n));
        text += line;
        n += int64_t(line.size());
    }
    {
        std::ofstream out(dir / "BIG.TXT", std::ios::binary);
        out.write(text.data(), std::streamsize(text.size()));
    }
    flush(dir / "BIG.TXT");
    Window* w = createWindow("BIG.TXT", 1, 0, 23, 79, placeAtFront, drawWindowNow);
    if (!w) return 1;
    setCaretAt(w, int32_t(size / 2), 0, 0, -1);
    typeChar('x', 1);
    const std::string expect = text.substr(0, size_t(size / 2)) + "x" + text.substr(size_t(size / 2));

    // Five rounds: cp and flush, the save to a new name and its flush, cp
    // again, the save over the file itself and its flush.
    std::vector<double> cps, saveNew, saveOwn;
    bool allSaved = true, bytesRight = true;
    for (int round = 0; round < 5; ++round) {
        fs::remove(dir / "COPY.TXT");
        fs::remove(dir / "NEW.TXT");
        cps.push_back(timeCpAndFlush(dir / "BIG.TXT", dir / "COPY.TXT"));
        auto t0 = Clock::now();
        allSaved &= saveTo(w->fileId, "NEW.TXT", 0) == 1;
        flush(dir / "NEW.TXT");
        saveNew.push_back(secondsSince(t0));
        fs::remove(dir / "COPY.TXT");
        cps.push_back(timeCpAndFlush(dir / "BIG.TXT", dir / "COPY.TXT"));
        t0 = Clock::now();
        allSaved &= saveTo(w->fileId, "C:\\BIG.TXT", 0) == 1;
        flush(dir / "BIG.TXT");
        saveOwn.push_back(secondsSince(t0));
        if (round == 0) bytesRight = sameBytes(dir / "NEW.TXT", expect) && sameBytes(dir / "BIG.TXT", expect);
    }
    const double cp = bench::median(cps);
    std::printf("100 MiB text, one character typed in the middle; medians of 5, taking turns with cp\n");
    std::printf("file system: %s\n", fileSystemOf(dir, dir / "BIG.TXT").c_str());
    std::printf("cp of the file and a flush of the copy: %.3f s\n", cp);
    std::printf("save to a new name and its flush:       %.3f s, %.2f x cp (goal: at most 1.0)%s\n",
                bench::median(saveNew), bench::median(saveNew) / cp, allSaved ? "" : " (A SAVE FAILED)");
    std::printf("save over its own file and its flush:   %.3f s, %.2f x cp (goal: at most 1.0)\n",
                bench::median(saveOwn), bench::median(saveOwn) / cp);
    std::printf("saved bytes %s\n", bytesRight ? "right" : "WRONG");
    fs::remove_all(dir);
    return allSaved && bytesRight ? 0 : 1;
}
