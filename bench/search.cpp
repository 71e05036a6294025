// Search and replace on big texts, each against a reference run on the same
// file in the same run: a search from the top of a 1 GiB text for a string
// near its end against `grep -c`, and replacing 100,000 matches in a 100 MiB
// text against `sed`. The files are written here, into a temporary
// directory that is removed at the end.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor/common/commands.h"
#include "editor/common/options.h"
#include "editor/core/dispatch.h"
#include "editor/core/searchcmd.h"
#include "editor/core/startup.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/windows.h"
#include "editor/text/filetable.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"
#include "headless.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/input.h"
#include "pc/profile.h"
#include "pc/run.h"
#include "session.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace mvqn;

namespace {

using bench::secondsSince;

// Prose of words with neither x nor X, in lines of about 70 characters,
// size bytes; every `every` bytes (0: never) a line holds `inLine`.
void writeText(const fs::path& path, int64_t size, const std::string& inLine, int64_t every) {
    static const char* words[] = {"the", "scanner", "reads", "a", "page", "of", "light", "and", "dark",
                                  "lines", "into", "its", "memory", "while", "drivers", "wait", "for",
                                  "quiet", "ports", "Morvaline", "Trevanic", "setting", "value", "row"};
    std::ofstream out(path, std::ios::binary);
    std::mt19937 rng(7);
    std::string buf, line;
    int64_t written = 0, nextMark = every;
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
            buf += line + "\n";
        }
        if (written + int64_t(buf.size()) > size) buf.resize(size_t(size - written));
        out.write(buf.data(), std::streamsize(buf.size()));
        written += int64_t(buf.size());
    }
}

// The texts a search sweeps: lines made by `line`, and `tail` put at the
// start of a line about 1000 bytes before the end. Returns where the tail
// begins.
struct Lines {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint64_t next() {  // xorshift: fast enough for a gigabyte
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

template <typename MakeLine>
int64_t writeWithTail(const fs::path& path, int64_t size, const std::string& tail, MakeLine line) {
    std::ofstream out(path, std::ios::binary);
    std::string buf;
    int64_t written = 0, tailAt = -1;
    while (written < size) {
        buf.clear();
        while (buf.size() < (1 << 20)) {
            if (tailAt < 0 && written + int64_t(buf.size()) >= size - 1000) {
                tailAt = written + int64_t(buf.size());
                buf += tail;
            }
            line(buf);
        }
        if (written + int64_t(buf.size()) > size) buf.resize(size_t(size - written));
        out.write(buf.data(), std::streamsize(buf.size()));
        written += int64_t(buf.size());
    }
    return tailAt;
}

// Lines of about 70 characters of the scanner's prose: 24 words, none with
// x, X or z, and "quiet" (with its q) in almost every line.
void scannerProse(Lines& rng, std::string& buf) {
    static const char* words[] = {"the", "scanner", "reads", "a", "page", "of", "light", "and", "dark",
                                  "lines", "into", "its", "memory", "while", "drivers", "wait", "for",
                                  "quiet", "ports", "Morvaline", "Trevanic", "setting", "value", "row"};
    const size_t start = buf.size();
    while (buf.size() - start < 70) {
        buf += words[(rng.next() >> 16) % 24];
        buf += ' ';
    }
    buf += '\n';
}

// Lines of 0 to 150 random letters a-w and A-W (no x, y, z in either case).
void randomLetters(Lines& rng, std::string& buf) {
    static const char letters[] = "abcdefghijklmnopqrstuvwABCDEFGHIJKLMNOPQRSTUVW";
    const int n = int(rng.next() % 151);
    for (int i = 0; i < n; ++i) buf += letters[(rng.next() >> 20) % 46];
    buf += '\n';
}

// Lines of about 70 characters of common English words, without j, q, x or
// z; a third of the words begin with t, as in English prose.
void englishWords(Lines& rng, std::string& buf) {
    static const char* tWords[] = {"the", "the", "the", "the", "to", "to", "that", "this", "they",
                                   "there", "time", "them", "then", "than", "these", "two", "take",
                                   "think", "through", "those", "three", "too", "told", "turn"};
    static const char* others[] = {
        "of", "and", "a", "in", "is", "it", "for", "on", "was", "he", "with", "as", "his", "be",
        "at", "by", "I", "have", "from", "or", "had", "not", "but", "what", "all", "were", "we",
        "when", "your", "can", "said", "an", "each", "which", "she", "do", "how", "their", "if",
        "will", "up", "other", "about", "out", "many", "some", "her", "would", "make", "like",
        "him", "into", "has", "look", "more", "write", "go", "see", "number", "no", "way", "could",
        "people", "my", "over", "know", "water", "been", "call", "who", "oil", "now", "find",
        "long", "down", "day", "did", "get", "come", "made", "may", "part", "The", "It", "We"};
    const size_t start = buf.size();
    while (buf.size() - start < 70) {
        const uint64_t r = rng.next();
        buf += r % 3 == 0 ? tWords[(r >> 8) % 24] : others[(r >> 8) % (sizeof others / sizeof *others)];
        buf += (r >> 40) % 11 == 0 ? ". " : (r >> 40) % 11 == 1 ? ", " : " ";
    }
    buf += '\n';
}

// The best of `runs` runs of a shell command, in seconds.
double timeCommand(const std::string& command, int runs = 3) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        if (std::system(command.c_str()) > 256) std::fprintf(stderr, "failed: %s\n", command.c_str());
        const double t = secondsSince(t0);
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

    // Searches from the top for a key about 1000 bytes before the end, each
    // against grep -c of the same key (as a line pattern: ^ and $ stand for
    // a line feed at its start or end) in the C locale, taking turns.
    if (only != "replace") {
        const std::string letters49 = "pleasantmeadowsunderthebroadlimbsofoldhemlocktree";  // a-w only
        const std::string lettersTail = "Zelkovas grow by hemlocks\ny and yq or qy\n" + letters49 + "\n";
        const std::string proseTail = "Xanthic quartz lamp\n";
        const std::string wordsTail = "it was the quixotic zebra that jumped over the quixotic\n"
                                      "quixotic joy and the jovial ox in a lazy fjord\n"
                                      "people could make water flow into the long day now\n";
        struct Text {
            const char* name;
            int64_t size;
            const std::string* tail;
            void (*line)(Lines&, std::string&);
        };
        const Text texts[] = {{"1 GiB of random letters", int64_t(1) << 30, &lettersTail, randomLetters},
                              {"300 MiB of English words", int64_t(300) << 20, &wordsTail, englishWords},
                              {"1 GiB of the scanner's prose", int64_t(1) << 30, &proseTail, scannerProse}};
        struct Shape {
            int text;
            std::string key;  // as searched: \n a line feed
            int fold;
            const char* what;
        };
        const Shape shapes[] = {
            {0, "y", 0, "1, rare"},
            {0, "y", 1, "1, rare, folded"},
            {0, "yq", 0, "2, rare first"},
            {0, "qy", 1, "2, common first, folded"},
            {0, "Zelkovas", 0, "8, rare first"},
            {0, "hemlocks", 0, "8, common first"},
            {0, "hemlocks", 1, "8, common first, folded"},
            {0, letters49, 0, "49, common first"},
            {0, letters49, 1, "49, common first, folded"},
            {0, "\nZelkovas", 0, "9, line feed first"},
            {0, "hemlocks\n", 1, "9, line feed last, folded"},
            {1, "the quixotic", 0, "12, t first"},
            {1, "the quixotic", 1, "12, t first, folded"},
            {1, "quixotic zebra", 0, "14, rare first"},
            {1, "quixotic zebra", 1, "14, rare first, folded"},
            {1, "q", 0, "1, rare"},
            {1, "the quixotic zebra that jumped over the quixotic\n", 0, "49, t first, line feed last"},
            {1, "people could make water flow into the long day n", 1, "49, common letters, folded"},
            {1, "\nquixotic joy", 1, "13, line feed first, folded"},
            {1, "over the quixotic\n", 0, "18, line feed last"},
            {2, "Xanthic quartz", 0, "14, rare first"},
            {2, "xanthic quartz", 1, "14, rare first, folded"},
            {2, "quartz lamp", 1, "11, q in almost every line, folded"},
            {2, "\nXanthic", 0, "8, line feed first"},
        };
        const std::string filter = argc > 2 ? argv[2] : "";
        double worst = 0;
        for (int t = 0; t < 3; ++t) {
            const Text& text = texts[t];
            auto wanted = [&](const Shape& k) {
                return k.text == t && (filter.empty() || k.key.find(filter) != std::string::npos);
            };
            if (std::none_of(std::begin(shapes), std::end(shapes), wanted)) continue;
            const fs::path path = dir / "HUGE.TXT";
            Lines rng;
            const int64_t tailAt = writeWithTail(path, text.size, *text.tail, [&](std::string& b) { text.line(rng, b); });
            std::printf("%s, the keys %lld bytes before its end (medians of 5, taking turns with grep -c):\n", text.name,
                        static_cast<long long>(text.size - tailAt));
            for (const Shape& k : shapes) {
                if (!wanted(k)) continue;
                std::string typed, pattern;
                for (char c : k.key) typed += c == '\n' ? "\\N" : std::string(1, c);
                pattern = k.key;
                if (pattern.front() == '\n') pattern = "^" + pattern.substr(1);
                if (pattern.back() == '\n') pattern = pattern.substr(0, pattern.size() - 1) + "$";
                const std::string grep = std::string("LC_ALL=C grep -c ") + (k.fold ? "-i " : "") + "-e '" +
                                         pattern + "' " + path.string() + " >/dev/null";
                std::vector<double> ours, theirs;
                int32_t found = -1, topLine = 0, topPos = 0;
                for (int i = 0; i < 5; ++i) {
                    theirs.push_back(timeCommand(grep, 1));
                    while (windowList) closeWindow(windowList, closeDiscard, 0);
                    Window* w = createWindow("HUGE.TXT", 1, 0, 23, 79, placeAtFront, drawWindowNow);
                    if (!w) return 1;
                    setSelection(nullptr, 0, -1);
                    std::snprintf(searchTyped, sizeof searchTyped, "%s", typed.c_str());
                    ignoreCase = int16_t(k.fold);
                    const auto t0 = Clock::now();
                    searchText(2, w);
                    ours.push_back(secondsSince(t0));
                    found = selWindow == w ? selFirst : -1;
                    topLine = w->topLine;
                    topPos = w->topPos;
                }
                std::string tailFolded = *text.tail;
                if (k.fold)
                    for (char& c : tailFolded) c = char(std::tolower(static_cast<unsigned char>(c)));
                const int64_t expected = tailAt + int64_t(tailFolded.find(k.key));
                const bool lineRight = found >= 0 && topLine == bench::hostLineFeeds(path, topPos) + 1;
                const double ratio = bench::median(ours) / bench::median(theirs);
                if (ratio > worst) worst = ratio;
                std::string shown;
                for (char c : k.key) shown += c == '\n' ? "\\n" : std::string(1, c);
                std::printf("  %-52s %-28s %.3f s, grep %.3f s: %.2f%s\n", ("\"" + shown + "\"").c_str(), k.what,
                            bench::median(ours), bench::median(theirs), ratio,
                            found != expected ? " WRONG MATCH" : lineRight ? "" : " WRONG LINE");
            }
        }
        std::printf("search: worst ratio to grep -c %.2f (goal: at most 1.0)\n", worst);
        while (windowList) closeWindow(windowList, closeDiscard, 0);
        fs::remove(dir / "HUGE.TXT");
    }

    // 100 MiB with 100,000 matches, then with 30,000: replace them all,
    // without confirmation. Each match costs two piece records (the
    // replacement and the rest of the text after it); the piece heap the
    // memory warning measures holds 65,536, so the first run stops with the
    // low-memory message once it is nearly used up, as a run must.
    const int64_t size = 100 * (int64_t(1) << 20);
    const fs::path big = dir / "BIG.TXT";
    for (const int64_t matches : {int64_t(100000), int64_t(30000)}) {
        if (only == "search") break;
        writeText(big, size, "needle ", size / matches);
        const double sed =
            timeCommand("sed 's/needle/thread/g' " + big.string() + " > " + (dir / "sed.out").string());
        host = std::make_unique<pc::HeadlessHost>("");  // no answer left over from the run before
        pc::setHost(host.get());
        startEditor();
        Window* w = createWindow("BIG.TXT", 1, 0, 23, 79, placeAtFront, drawWindowNow);
        if (!w) return 1;
        setSelection(w, 0, 0);
        const int pieces0 = pieces(w->fileId);
        const int32_t spill0 = spillLength;
        // The last key answers the low-memory message, should it come.
        queue(*host, "text \"needle\"\nkey Enter\ntext \"thread\"\nkey Enter\nkey g\nkey n\nkey Esc\n");
        const auto t0 = Clock::now();
        dispatchCommand(kCmdReplace, 0, w);
        const double t = secondsSince(t0);
        std::printf("100 MiB with %lld matches, replace all: \"%s\" in %.3f s; sed (every match) %.3f s; "
                    "ratio %.2f (goal: under 2); pieces %d -> %d, spill +%d bytes\n",
                    static_cast<long long>(matches), messageText().c_str(), t, sed, t / sed, pieces0,
                    pieces(w->fileId), spillLength - spill0);
        host->queue("");
        while (windowList) closeWindow(windowList, closeDiscard, 0);
    }
    deleteSpillFile();
    pc::resetMachine();
    pc::setHost(nullptr);
    fs::remove_all(dir);
    return 0;
}
