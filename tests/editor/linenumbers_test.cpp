// Line numbers on the banner after the jumps that go by the checkpoints:
// the end of the file, a line number, the elevator, far scrolls, each the
// number a count from the start of the text gives.
#include <random>

#include "display_fixture.h"
#include "editor/core/dispatch.h"
#include "editor/core/input.h"
#include "editor/display/cells.h"
#include "editor/display/motion.h"
#include "editor/text/linemarks.h"

namespace mvqn::test {
namespace {

class LineNumbers : public DisplayTest {
protected:
    bool mouse() const override { return true; }
    std::string text;

    Window* open(int lines, unsigned seed, bool finalLineFeed) {
        std::mt19937 rng(seed);
        text.clear();
        for (int i = 1; i <= lines; ++i) {
            text += std::string(rng() % 30, char('a' + i % 26));
            if (i < lines || finalLineFeed) text += rng() % 5 ? "\n" : "\r\n";
        }
        setLineMarkSpacing(7, 300);  // many checkpoints, thinned more than once
        return freshWindow(text, 1, 0, 24, 79);
    }
    int32_t plainLine(int32_t pos) const {
        return 1 + int32_t(std::count(text.begin(), text.begin() + pos, '\n'));
    }
    void expectTopRight(const Window* w, const std::string& what) {
        EXPECT_EQ(w->topLine, plainLine(w->topPos)) << what << " top at " << w->topPos;
        EXPECT_TRUE(w->topPos == 0 || text[size_t(w->topPos - 1)] == '\n') << what;
    }
};

TEST_F(LineNumbers, JumpsAgreeWithAPlainCount) {
    for (bool finalLineFeed : {true, false}) {
        Window* w = open(60000, finalLineFeed ? 1 : 2, finalLineFeed);
        ASSERT_NE(w, nullptr);
        const std::string tag = finalLineFeed ? "LF " : "no LF ";
        dispatchCommand(9, 0, w);  // the first count, from the top
        expectTopRight(w, tag + "Ctrl+PgDn");
        const int32_t last = w->topLine;
        dispatchCommand(8, 0, w);
        dispatchCommand(9, 0, w);
        EXPECT_EQ(w->topLine, last) << tag;
        std::mt19937 rng(3);
        linesOverFind = 5;
        for (int i = 0; i < 40; ++i) {
            const int line = 1 + int(rng() % 70000);  // some beyond the end
            gotoLine(w, line, 1);
            expectTopRight(w, tag + "line " + std::to_string(line));
            if (line <= plainLine(int32_t(text.size()))) {
                EXPECT_EQ(plainLine(selFirst), line) << tag << line;
            }
        }
        for (int row : {12, 23, 2, 18, 5, 22, 3}) {
            mouseCallback(0x21, 4, 0, uint16_t(w->topLine % 20 + 2) * 8);
            mouseCallback(0x41, 0, 0, uint16_t(row * 8));
            handleMouseEvent(takeMouseEvent());
            expectTopRight(w, tag + "elevator to " + std::to_string(row));
        }
        for (int n : {5000, 30000, 1200, 100000}) {
            moveTopLines(w, n, n % 2);
            expectTopRight(w, tag + "scroll " + std::to_string(n));
        }
    }
}

// Marks laid down by a count from the start of the text keep the numbers of
// a second window and of a file opened anew right.
TEST_F(LineNumbers, ANewOpenCountsAfresh) {
    Window* w = open(20000, 4, true);
    ASSERT_NE(w, nullptr);
    dispatchCommand(9, 0, w);
    expectTopRight(w, "first");
    closeWindow(w, closeDiscard, 0);
    text = "x\n" + text;  // the same name, another text
    writeFile("CASE1.TXT", text);
    w = createWindow("CASE1.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    ASSERT_NE(w, nullptr);
    dispatchCommand(9, 0, w);
    expectTopRight(w, "reopened");
}

}  // namespace
}  // namespace mvqn::test
