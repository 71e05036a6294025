// Search and replace on big texts, each against a reference run on the same
// file in the same run: a search from the top of a 1 GiB text for a string
// near its end against `grep -c`, and replacing 100,000 matches in a 100 MiB
// text against `sed`. The files are written here, into a temporary
// directory that is removed at the end.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "editor/config/options.h"
#include "editor/core/commands.h"
#include "editor/core/dispatch.h"
#include "editor/core/messages.h"
#include "editor/core/searchcmd.h"
#include "editor/core/startup.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/windows.h"
#include "editor/text/filetable.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/input.h"
#include "pc/profile.h"
#include "pc/run.h"
#include "headless.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace mvqn;

namespace {

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Prose of words with neither x nor X, in lines of about 70 characters,
// size bytes; every `every` bytes (0: never) a line holds `inLine`, and
// `tail` is placed 1000 bytes before the end.
void writeText(const fs::path& path, int64_t size, const std::string& inLine, int64_t every,
               const std::string& tail) {
    static const char* words[] = {"the", "scanner", "reads", "a", "page", "of", "light", "and", "dark",
                                  "lines", "into", "its", "memory", "while", "drivers", "wait", "for",
                                  "quiet", "ports", "Morvaline", "Trevanic", "setting", "value", "row"};
    std::ofstream out(path, std::ios::binary);
    std::mt19937 rng(7);
    std::string buf, line;
    int64_t written = 0, nextMark = every;
    bool tailDone = tail.empty();
    while (written < size) {
        buf.clear();
        while (buf.size() < (1 << 20)) {
            line.clear();
            while (line.size() < 70) line += std::string(words[rng() % 24]) + " ";
            const int64_t at = written + int64_t(buf.size());
            if (every && at >= nextMark) {
                line += inLine;
                nextMark += every;
            }
            if (!tailDone && at >= size - 1000) {
                line += tail;
                tailDone = true;
            }
            buf += line + "\n";
        }
        if (written + int64_t(buf.size()) > size) buf.resize(size_t(size - written));
        out.write(buf.data(), std::streamsize(buf.size()));
        written += int64_t(buf.size());
    }
}

// The best of three runs of a shell command, in seconds.
double timeCommand(const std::string& command) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = Clock::now();
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
        const double t = seconds(t0);
        if (t < best) best = t;
    }
    return best;
}

int pieces(int16_t id) {
    int n = 0;
    for (const Piece* p = fileTable[id].firstPiece; p; p = p->next) ++n;
    return n;
}

// The message line as the shadow holds it, trailing blanks cut.
std::string messageText() {
    std::string s;
    for (int c = 1; c < 79; ++c) s += char(shadowCell(messageLineRow(), c)[0]);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// A fresh machine and editor, as the program starts: an empty piece heap.
void startEditor() {
    deleteSpillFile();
    pc::resetMachine();
    initEditor();
    initTextStore();
    createSpillFile();
    // The catalogue texts the runs show.
    std::snprintf(messageCatalogue[kCatMemoryLow], kCatalogueEntrySize, "Memory is low");
    std::snprintf(messageCatalogue[kCatReplacements], kCatalogueEntrySize, "%%d replacement%%s made");
    ignoreCase = 1;  // both letter cases of the first character
    searchMode = 0;
}

void queue(pc::HeadlessHost& host, const std::string& script) {
    host.queue(script);
    pc::input::activity();
}

}  // namespace

// With an argument, only "search" or only "replace".
int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    bench::HeadlessPc machine = bench::startHeadlessPc("bench_search");
    if (machine.dir.empty()) return 1;
    const fs::path dir = machine.dir;
    std::unique_ptr<pc::HeadlessHost>& host = machine.host;
    startEditor();

    // 1 GiB: a search from the top for a string 1000 bytes before the end.
    const int64_t giga = only == "replace" ? 0 : int64_t(1) << 30;
    const fs::path huge = dir / "HUGE.TXT";
    writeText(huge, giga - 1, "", 0, "Xanthic quartz lamp");
    struct Needle {
        const char* key;
        const char* what;
    };
    if (giga) for (const Needle& n : {Needle{"Xanthic quartz", "first character rare (x, X)"},
                            Needle{"quartz lamp", "first character common (q, Q in every 'quiet')"}}) {
        const double grep = timeCommand("grep -c '" + std::string(n.key) + "' " + huge.string() + " >/dev/null");
        double best = 1e9;
        int32_t found = -1, line = 0;
        for (int i = 0; i < 3; ++i) {
            while (windowList) closeWindow(windowList, 2, 0);
            Window* w = createWindow("HUGE.TXT", 1, 0, 23, 79, 0, 1);
            if (!w) return 1;
            setSelection(nullptr, 0, -1);
            std::snprintf(searchTyped, sizeof searchTyped, "%s", n.key);
            const auto t0 = Clock::now();
            searchText(2, w);
            const double t = seconds(t0);
            if (t < best) best = t;
            found = selWindow == w ? selFirst : -1;
            line = w->topLine;
        }
        std::printf("1 GiB, search from the top for \"%s\" (%s): found at %d, top line %d: %.3f s; "
                    "grep -c %.3f s; ratio %.2f (goal: at most 2)\n",
                    n.key, n.what, found, line, best, grep, best / grep);
    }
    while (windowList) closeWindow(windowList, 2, 0);
    fs::remove(huge);

    // 100 MiB with 100,000 matches, then with 30,000: replace them all,
    // without confirmation. Each match costs two piece records (the
    // replacement and the rest of the text after it); the piece heap the
    // memory warning measures holds 65,536, so the first run stops with the
    // low-memory message once it is nearly used up, as a run must.
    const int64_t size = 100 * (int64_t(1) << 20);
    const fs::path big = dir / "BIG.TXT";
    for (const int64_t matches : {int64_t(100000), int64_t(30000)}) {
        if (only == "search") break;
        writeText(big, size, "needle ", size / matches, "");
        const double sed =
            timeCommand("sed 's/needle/thread/g' " + big.string() + " > " + (dir / "sed.out").string());
        host = std::make_unique<pc::HeadlessHost>("");  // no answer left over from the run before
        pc::setHost(host.get());
        startEditor();
        Window* w = createWindow("BIG.TXT", 1, 0, 23, 79, 0, 1);
        if (!w) return 1;
        setSelection(w, 0, 0);
        const int pieces0 = pieces(w->fileId);
        const int32_t spill0 = spillLength;
        // The last key answers the low-memory message, should it come.
        queue(*host, "text \"needle\"\nkey Enter\ntext \"thread\"\nkey Enter\nkey g\nkey n\nkey Esc\n");
        const auto t0 = Clock::now();
        dispatchCommand(kCmdReplace, 0, w);
        const double t = seconds(t0);
        std::printf("100 MiB with %lld matches, replace all: \"%s\" in %.3f s; sed (every match) %.3f s; "
                    "ratio %.2f (goal: under 2); pieces %d -> %d, spill +%d bytes\n",
                    static_cast<long long>(matches), messageText().c_str(), t, sed, t / sed, pieces0,
                    pieces(w->fileId), spillLength - spill0);
        host->queue("");
        while (windowList) closeWindow(windowList, 2, 0);
    }
    deleteSpillFile();
    pc::resetMachine();
    pc::setHost(nullptr);
    fs::remove_all(dir);
    return 0;
}
