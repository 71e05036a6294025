// Bytes the editor writes to an 80 x 25 terminal: its first screen and one
// PgDn on a file of prose, against the best of the terminal editors measured
// on the same task (1,282 bytes for both), and what one character typed in
// the middle of a framed line costs the renderer (goal: 32 bytes).
//   bench_termbytes [SUITE_DIR]   (default build/suite, from cmake --install)
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ptyrun.h"
#include "pc/host/render.h"
#include "tests/support/textpage.h"

namespace {

constexpr double kBestPeerBytes = 1282;  // emacs, first screen and one PgDn alike
constexpr double kTypingGoal = 32;

// A framed line of text with a tail shifted by one cell, as typing makes it:
// the caret (a highlighted character) moves on with the text, and the
// hardware cursor stays where the mouse pointer is.
size_t typedCharacterBytes() {
    testsupport::TextPage page;
    constexpr uint8_t kText = 0x07, kCaret = 0x70, kFrame = 0x0F;
    const std::string line = "the scanner driver reads a line of text and writes it";
    auto draw = [&](int caret, int typedAt) {
        for (int c = 0; c < 80; ++c) page.put(5, c, c == 0 || c == 79 ? 0xBA : ' ', c == 0 || c == 79 ? kFrame : kText);
        std::string text = line;
        if (typedAt >= 0) text.insert(size_t(typedAt - 1), "x");
        for (size_t i = 0; i < text.size(); ++i) page.put(5, int(1 + i), uint8_t(text[i]), int(1 + i) == caret ? kCaret : kText);
    };
    const pc::Frame f = page.frame(10, 40);
    pc::Renderer r;
    draw(11, -1);
    r.render(f, 25, 80);
    draw(12, -1);  // Right: the caret on column 12
    r.render(f, 25, 80);
    draw(13, 12);  // 'x' typed there: the rest of the line moves right by one
    return r.render(f, 25, 80).size();
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string suite = argc > 1 ? argv[1] : "build/suite";
    if (!fs::exists(suite + "/mvqn")) {
        std::fprintf(stderr, "bench_termbytes: no %s/mvqn (run cmake --install build --prefix build/suite)\n",
                     suite.c_str());
        return 1;
    }
    std::string dir = bench::suiteWithText(suite);
    bench::PtyProgram editor;
    if (dir.empty() || !editor.start({fs::absolute(suite + "/mvqn").string(), "", "TEXT.TMP"}, dir)) {
        std::fprintf(stderr, "bench_termbytes: cannot start the editor\n");
        return 1;
    }
    size_t first = editor.drain();
    editor.type("\x1b[6~");  // PgDn as xterm and tmux send it
    size_t pgdn = editor.drain();
    size_t more = 0;
    for (int i = 0; i < 4; ++i) {
        editor.type("\x1b[6~");
        more += editor.drain();
    }
    editor.stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
    size_t typed = typedCharacterBytes();
    std::printf("terminal bytes, mvqn in 80x25 (reference: best peer %.0f bytes)\n", kBestPeerBytes);
    std::printf("  first screen        %6zu bytes  ratio %.2f\n", first, double(first) / kBestPeerBytes);
    std::printf("  one PgDn            %6zu bytes  ratio %.2f\n", pgdn, double(pgdn) / kBestPeerBytes);
    std::printf("  next PgDn (mean 4)  %6zu bytes  ratio %.2f\n", more / 4, double(more) / 4 / kBestPeerBytes);
    std::printf("  typed character     %6zu bytes  ratio %.2f to the %.0f-byte goal (renderer only)\n", typed,
                double(typed) / kTypingGoal, kTypingGoal);
    return 0;
}
