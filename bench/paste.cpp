// A paste from the terminal against the same text typed as keys: both go
// through the terminal host's decoder and delivery into the editor, which
// inserts the paste as it stands and types the keys one by one (with the
// repaints typing makes; auto-indent off, see below). Prints both times and
// their ratio.
//
//   bench_paste [MiB] [SUITE_DIR]   (default 10 MiB, build/suite from cmake --install)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>

#include "editor/core/startup.h"
#include "editor/display/window.h"
#include "editor/editing/termpaste.h"
#include "editor/text/filetable.h"
#include "pc/bios.h"
#include "pc/host.h"
#include "pc/host/keydecode.h"
#include "pc/host/termio.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What a terminal would send, read as the terminal host reads it: 4 KiB at
// a time when nothing decoded is left, decoded, queued and delivered the
// host's way. The program ends when it waits and nothing is left.
class FeedHost : public pc::Host {
public:
    explicit FeedHost(std::string bytes) : bytes_(std::move(bytes)) {}
    void pollInput(pc::InputWait wait) override {
        if (queue_.empty() && at_ < bytes_.size()) {
            const size_t n = std::min<size_t>(4096, bytes_.size() - at_);
            std::vector<pc::InputEvent> events;
            decoder_.feed(reinterpret_cast<const uint8_t*>(bytes_.data()) + at_, n, events);
            at_ += n;
            if (at_ == bytes_.size()) decoder_.flush(events);
            for (const pc::InputEvent& e : events) pc::queueInput(queue_, e);
        }
        if (!queue_.empty()) {
            pc::deliverQueued(queue_, pc::bios::textRows());
            return;
        }
        if (wait != pc::InputWait::check) throw pc::ProgramExit{124};
    }
    uint64_t clockMs() override { return ++ms_; }
    void consoleText(const char*, size_t) override {}
    void shutdown(int) override {}

private:
    std::string bytes_;
    size_t at_ = 0;
    pc::KeyDecoder decoder_;
    std::deque<pc::InputEvent> queue_;
    uint64_t ms_ = 0;
};

// Lines of code with their indentation, CR at each end as a terminal sends
// Enter and pasted line ends.
std::string codeText(size_t size) {
    static const char* lines[] = {"int f(int a, int b) {", "    if (a > b) {", "        return a - b;", "    }",
                                  "    while (b-- > 0) a += table[b % 16];", "    return a;", "}", ""};
    std::string text;
    for (size_t i = 0; text.size() < size; ++i) {
        text += lines[i % 8];
        text += '\r';
    }
    text.resize(size);
    return text;
}

// The editor's text when the input ran out, before any quit.
int32_t lengthSeen = -1;

int probeMain(int argc, char** argv) {
    try {
        return mvqn::editorMain(argc, argv);
    } catch (const pc::ProgramExit&) {
        lengthSeen = mvqn::windowList ? mvqn::fileLength(mvqn::windowList->fileId) : -1;
        throw;
    }
}

// The editor on TEXT.TMP in a copy of the suite, given these bytes; ms.
double runEditor(const std::string& suite, const std::string& bytes, int32_t& length) {
    char tmpl[] = "/tmp/bench-paste-XXXXXX";
    if (!mkdtemp(tmpl)) return -1;
    const fs::path dir = tmpl;
    for (const char* f : {"mvqn.ini", "mvqn.err", "mvqn.msg"}) fs::copy_file(fs::path(suite) / f, dir / f);
    { FILE* t = std::fopen((dir / "TEXT.TMP").c_str(), "wb"); if (t) std::fclose(t); }
    // Typed with auto-indent each line would start under the stacked blanks
    // of the one before and the text would grow without end; off, both runs
    // end with the same text.
    {
        FILE* t = std::fopen((dir / "qnlocal.ini").c_str(), "wb");
        if (t) {
            std::fputs("autoIndent=0\r\n", t);
            std::fclose(t);
        }
    }
    pc::Profile p;
    p.drives = {{'C', dir.string()}};
    p.headless = true;
    pc::setProfile(p);
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    FeedHost host(bytes);
    char a0[] = "mvqn", a1[] = "", a2[] = "TEXT.TMP";
    char* argv[] = {a0, a1, a2, nullptr};
    const auto t0 = Clock::now();
    lengthSeen = -1;
    pc::runHosted(3, argv, probeMain, host);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    length = lengthSeen;
    fs::current_path(here);
    fs::remove_all(dir);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const double mib = argc > 1 ? std::atof(argv[1]) : 10;
    const std::string suite = argc > 2 ? argv[2] : "build/suite";
    if (!fs::exists(suite + "/mvqn.ini")) {
        std::fprintf(stderr, "bench_paste: no %s/mvqn.ini (run cmake --install build --prefix build/suite)\n",
                     suite.c_str());
        return 1;
    }
    const std::string text = codeText(size_t(mib * 1024 * 1024));
    size_t lineEnds = 0;
    for (char c : text) lineEnds += c == '\r';
    int32_t pasted = 0, typed = 0;
    const double pasteMs = runEditor(suite, "\x1b[200~" + text + "\x1b[201~", pasted);
    const double typeMs = runEditor(suite, text, typed);
    std::printf("%.1f MiB of code, %zu lines\n", mib, lineEnds);
    std::printf("pasted: %8.0f ms, %d bytes in the text (line ends CR LF: %s)\n", pasteMs, pasted,
                size_t(pasted) == text.size() + lineEnds ? "right" : "WRONG");
    std::printf("typed:  %8.0f ms, %d bytes in the text (%s)\n", typeMs, typed,
                size_t(typed) == text.size() + lineEnds ? "the same" : "NOT the same");
    std::printf("pasted / typed: %.3f\n", typeMs > 0 ? pasteMs / typeMs : 0);
    return pasted == typed && size_t(pasted) == text.size() + lineEnds ? 0 : 1;
}
