// Editing big texts: a character typed into a line in the middle of a 1 GiB
// file, a run of 10,000 typed characters, and cutting and pasting back 1 MiB
// and 100 MiB of a 200 MiB text. Prints what each costs: spill bytes, pieces,
// log entries, rows repainted, and the time.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "editor/common/keytables.h"
#include "editor/common/loopstate.h"
#include "editor/common/menu.h"
#include "editor/common/options.h"
#include "editor/core/startup.h"
#include "editor/display/cells.h"
#include "editor/display/layout.h"
#include "editor/display/lowlevel.h"
#include "editor/display/messages.h"
#include "editor/display/motion.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/window.h"
#include "editor/display/windows.h"
#include "editor/editing/cutpaste.h"
#include "editor/editing/edit.h"
#include "editor/editing/typing.h"
#include "editor/editing/undo.h"
#include "editor/text/changelog.h"
#include "editor/text/closefile.h"
#include "editor/text/edits.h"
#include "editor/text/filetable.h"
#include "editor/text/linemarks.h"
#include "editor/text/lines.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"
#include "headless.h"
#include "pc/bios.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"
#include "textfile.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace mvqn;

namespace {

// Lines of 0 to 120 letters.
constexpr bench::LineShape kLines{1, 120, 0, "\r\n"};

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void makeFile(const fs::path& path, int64_t size) {
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, uintmax_t(size));
}

int pieces(int16_t id) {
    int n = 0;
    for (const Piece* p = fileTable[id].firstPiece; p; p = p->next) ++n;
    return n;
}

int changedCells(const std::string& before, const std::string& after) {
    int n = 0;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) n += before[i] != after[i];
    return n;
}

// The window's top on the line start at or before pos, with its line number counted once.
void showAt(Window* w, int32_t pos) {
    int16_t n = -1;
    const int32_t start = prevLine(w->fileId, pos, n);
    w->topLine = countLineFeedsBetween(w->fileId, 0, start) + 1;
    w->topPos = start;
    drawWindow(w);
}

}  // namespace

int main() {
    bench::HeadlessPc machine = bench::startHeadlessEditor("bench_editing");
    if (machine.dir.empty()) return 1;
    const fs::path dir = machine.dir;
    pc::HeadlessHost* host = machine.host.get();
    autoIndent = 0;
    // Typing looks for keys typed ahead; idle lines answer those looks.
    std::string idle;
    for (int i = 0; i < 30000; ++i) idle += "wait 0\n";
    host->queue(idle);

    // 1 GiB, a hole with 1 MiB of text lines in its middle.
    const int64_t giga = int64_t(1) << 30;
    makeFile(dir / "HUGE.TXT", giga - 1);
    bench::writeRandomLines(dir / "HUGE.TXT", giga / 2, 1 << 20, kLines);
    Window* w = createWindow("HUGE.TXT", 1, 0, 23, 79, placeAtFront, drawWindowNow);
    if (!w) return 1;
    const int32_t middle = int32_t(giga / 2 + 4000);
    showAt(w, middle);
    int16_t one = -1;
    const int32_t lineStart = prevLine(w->fileId, middle, one);
    int16_t next = 1;
    const int32_t lineEnd = nextLine(w->fileId, lineStart, next);
    const int32_t caret = lineStart + (lineEnd - lineStart) / 2;
    setCaretAt(w, caret, 0, 0, -1);
    std::string before = host->screenText();
    int32_t spill0 = spillLength, rows0 = singleRowRepaints, cells0 = cellsRefreshed;
    auto t0 = Clock::now();
    typeChar('x', 1);
    double t = seconds(t0);
    std::printf("1 GiB file, a character typed in a line in the middle: %d spill byte(s), %d row(s) "
                "repainted, %d cells drawn, %d cells changed, %.1f us\n",
                spillLength - spill0, singleRowRepaints - rows0, cellsRefreshed - cells0,
                changedCells(before, host->screenText()), t * 1e6);
    before = host->screenText();
    spill0 = spillLength;
    rows0 = singleRowRepaints;
    cells0 = cellsRefreshed;
    t0 = Clock::now();
    typeChar('y', 1);
    t = seconds(t0);
    std::printf("the next character: %d spill byte(s), %d row(s) repainted, %d cells drawn, %d cells changed, "
                "%.1f us (the first one also drew the banner's change mark)\n",
                spillLength - spill0, singleRowRepaints - rows0, cellsRefreshed - cells0,
                changedCells(before, host->screenText()), t * 1e6);

    // 10,000 characters in a row at that place.
    const int16_t log0 = logIndex;
    const int pieces0 = pieces(w->fileId);
    spill0 = spillLength;
    t0 = Clock::now();
    for (int i = 0; i < 10000; ++i) typeChar(uint8_t('a' + i % 26), 1);
    t = seconds(t0);
    std::printf("10,000 more typed characters: %d new log entries (the run's entry now counts %d), %d new "
                "piece(s) (the run's spill piece is %d long), %d spill bytes, %.2f us a character\n",
                (logIndex - log0 + undoSize) % undoSize, changeLog[logIndex].count, pieces(w->fileId) - pieces0,
                changeLog[logIndex].pieces->length, spillLength - spill0, t / 10000 * 1e6);
    closeWindow(w, closeDiscard, 0);
    fs::remove(dir / "HUGE.TXT");

    // 200 MiB of text: cut 1 MiB and 100 MiB at 50 MiB, then paste them back there.
    const int64_t mega = int64_t(1) << 20;
    makeFile(dir / "BIG.TXT", 200 * mega);
    bench::writeRandomLines(dir / "BIG.TXT", 0, 200 * mega, kLines);
    w = createWindow("BIG.TXT", 1, 0, 23, 79, placeAtFront, drawWindowNow);
    if (!w) return 1;
    double times[3][2] = {};
    const int64_t sizes[2] = {mega, 100 * mega};
    const int32_t first = int32_t(50 * mega);
    for (int k = 0; k < 2; ++k) {
        const int32_t last = int32_t(first + sizes[k] - 1);
        // Cut, then paste back: the caret ends after the text, and the window
        // follows it there (counting the lines it passes).
        showAt(w, first);
        const int pieces1 = pieces(w->fileId);
        const int32_t spillBefore = spillLength;
        t0 = Clock::now();
        setSelection(w, first, last);
        deleteRange(w->fileId, 1, DeleteMode::logAndCut);
        const int piecesCut = pieces(w->fileId);
        pasteCut();
        times[0][k] = seconds(t0);
        std::printf("cut and paste back %3lld MiB: %8.3f ms, pieces %d -> %d -> %d, spill +%d bytes\n",
                    static_cast<long long>(sizes[k] / mega), times[0][k] * 1e3, pieces1, piecesCut,
                    pieces(w->fileId), spillLength - spillBefore);
        // Delete, then undo: the window stays where it is.
        showAt(w, first);
        t0 = Clock::now();
        setSelection(w, first, last);
        deleteRange(w->fileId, 1, DeleteMode::log);
        undoChange(0);
        times[1][k] = seconds(t0);
        std::printf("delete and undo      %3lld MiB: %8.3f ms, pieces %d\n", static_cast<long long>(sizes[k] / mega),
                    times[1][k] * 1e3, pieces(w->fileId));
        // The piece work alone.
        t0 = Clock::now();
        Piece* list = unlinkRange(w->fileId, first, last);
        linkCopies(w->fileId, list, first, int32_t(sizes[k]));
        times[2][k] = seconds(t0);
        freePieceList(list);
        std::printf("pieces out and in   %3lld MiB: %8.3f us\n", static_cast<long long>(sizes[k] / mega),
                    times[2][k] * 1e6);
    }
    std::printf("100 MiB / 1 MiB time ratios: cut and paste back %.2f (its lines never counted before, so the "
                "window that follows the caret counts them once), delete and undo %.2f, pieces %.2f "
                "(the goal: within 2)\n",
                times[0][1] / times[0][0], times[1][1] / times[1][0], times[2][1] / times[2][0]);
    // Once the lines are counted (a Ctrl+PgDn), the cut takes its count from
    // the checkpoints and the paste carries it: nothing is counted again.
    t0 = Clock::now();
    const int32_t lines = lineFeedsBefore(w->fileId, fileLength(w->fileId));
    std::printf("all %d lines counted in %.1f ms\n", lines, seconds(t0) * 1e3);
    double counted[2] = {};
    for (int k = 0; k < 2; ++k) {
        const int32_t last = int32_t(first + sizes[k] - 1);
        showAt(w, first);
        t0 = Clock::now();
        setSelection(w, first, last);
        deleteRange(w->fileId, 1, DeleteMode::logAndCut);
        pasteCut();
        counted[k] = seconds(t0);
        std::printf("cut and paste back %3lld MiB, lines counted: %8.3f ms, counted part still the whole text: %s\n",
                    static_cast<long long>(sizes[k] / mega), counted[k] * 1e3,
                    lineMarksCounted(w->fileId) == fileLength(w->fileId) ? "yes" : "no");
    }
    std::printf("100 MiB / 1 MiB time ratio, cut and paste back with the lines counted: %.2f (the goal: within 2)\n",
                counted[1] / counted[0]);
    closeWindow(w, closeDiscard, 0);
    deleteSpillFile();
    pc::resetMachine();
    pc::setHost(nullptr);
    fs::remove_all(dir);
    return 0;
}
