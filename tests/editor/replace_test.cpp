// Replace: the prompts, the two ranges, confirmation, the count with its
// plural, the spill file written once, undo, and the length changes inside
// a selection.
#include "editing_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <string>

#include "editor/common/commands.h"
#include "editor/core/dispatch.h"
#include "editor/core/searchcmd.h"
#include "editor/editing/undo.h"
#include "pc/input.h"

namespace mvqn::test {
namespace {

class ReplaceTest : public EditingTest {
protected:
    void options() override {
        ignoreCase = 1;
        linesOverFind = 4;
        topOnFind = 0;
    }
    // The answers to the replace prompts, one script line each.
    void answers(std::initializer_list<std::string> lines) {
        std::string script;
        for (const std::string& l : lines)
            script += (l.rfind("screen ", 0) == 0 ? "screen " + (dir / l.substr(7)).string() : l) + "\n";
        ASSERT_TRUE(host->queue(script)) << host->error();
        pc::input::activity();
    }
    static std::string typed(const std::string& text) {
        std::string quoted;
        for (char c : text) quoted += c == '\\' ? "\\\\" : std::string(1, c);
        return "text \"" + quoted + "\"\nkey Enter";
    }
    // Replace what with by; range "g" or "s", confirm "y" or "n".
    void replace(Window* w, const std::string& what, const std::string& by, const char* range,
                 const char* confirm, std::initializer_list<std::string> perMatch = {}) {
        std::string script = typed(what) + "\n" + typed(by) + "\nkey " + range + "\nkey " + confirm + "\n";
        for (const std::string& l : perMatch) script += l + "\n";
        ASSERT_TRUE(host->queue(script)) << host->error();
        pc::input::activity();
        dispatchCommand(kCmdReplace, 0, w);
        uint16_t key = 0;
        EXPECT_FALSE(pc::bios::peekKey(key)) << "every answer taken, and no more";
    }
    std::string messageLine() {
        std::string s = row(messageLineRow(), 1, 78);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
};

TEST_F(ReplaceTest, ToTheEndCountsWithThePlural) {
    struct Case {
        const char* text;
        int32_t caret;
        const char* what;
        const char* by;
        const char* result;
        const char* message;
    };
    const Case cases[] = {
        {"a cat, a Cat, a cat\n", 0, "cat", "dog", "a dog, a dog, a dog\n", "3 replacements made"},
        {"a cat, a Cat, a cat\n", 4, "cat", "dog", "a cat, a dog, a dog\n", "2 replacements made"},
        {"a cat, a cat\n", 2, "cat", "lion", "a lion, a lion\n", "2 replacements made"},  // from the caret
        {"one cat\n", 0, "cat", "", "one \n", "1 replacement made"},
        {"no match\n", 0, "cat", "dog", "no match\n", "0 replacements made"},
        {"aaaa\n", 0, "a", "aa", "aaaaaaaa\n", "4 replacements made"},  // goes on after the inserted text
        {"x\r\ny\r\n", 0, "\\n", "\\N", "x\ny\n", "2 replacements made"},  // escapes both ways
        {"a\\b\n", 0, "\\\\", "/", "a/b\n", "1 replacement made"},
    };
    for (const Case& k : cases) {
        stop();
        start();
        Window* w = fullWindow(k.text);
        ASSERT_NE(w, nullptr);
        select(w, k.caret, k.caret);
        replace(w, k.what, k.by, "g", "n");
        EXPECT_EQ(textOf(w), k.result) << k.text << " " << k.what;
        EXPECT_EQ(messageLine(), k.message) << k.text << " " << k.what;
        EXPECT_EQ(selWindow, w);
        EXPECT_EQ(selFirst, k.caret) << "the caret is where it was";
    }
}

TEST_F(ReplaceTest, SpillOnceOnePiecePerMatch) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "item " + std::to_string(i) + " old\n";
    Window* w = fullWindow(text);
    ASSERT_NE(w, nullptr);
    const int32_t spillBefore = spillLength;
    replace(w, "old", "brand new", "g", "n");
    EXPECT_EQ(messageLine(), "200 replacements made");
    std::string expect = text;
    for (size_t at = 0; (at = expect.find("old", at)) != std::string::npos; at += 9) expect.replace(at, 3, "brand new");
    EXPECT_EQ(textOf(w), expect);
    // The replacement once, and the byte the first insertion leaves unused.
    EXPECT_EQ(spillLength - spillBefore, 9 + 1);
    // Each match: the inserted piece and the rest of the file after it.
    EXPECT_EQ(pieceCount(w->fileId), 1 + 2 * 200);
}

TEST_F(ReplaceTest, InSelectionAsLengthsChange) {
    struct Case {
        int32_t first, last;
        const char* by;
        const char* result;
        int count;
    };
    //             0  3  6  9
    // The text: "ab ab ab ab\n"
    const Case cases[] = {
        {0, 4, "xyz", "xyz xyz ab ab\n", 2},  // growing: the third still lies after the selection
        {0, 4, "", "  ab ab\n", 2},          // shrinking: no match after the selection is reached
        {0, 3, "Q", "Q Q ab ab\n", 2},        // the second begins inside and ends after it
        {1, 8, "long", "ab long long ab\n", 2},
        {3, 3, "-", "ab - ab ab\n", 1},
    };
    for (const Case& k : cases) {
        stop();
        start();
        Window* w = fullWindow("ab ab ab ab\n");
        select(w, k.first, k.last);
        replace(w, "ab", k.by, "s", "n");
        EXPECT_EQ(textOf(w), k.result) << k.first << ".." << k.last << " " << k.by;
        EXPECT_EQ(messageLine(), std::to_string(k.count) + " replacement" + (k.count == 1 ? "" : "s") + " made");
        const int32_t grown = k.count * (int32_t(std::strlen(k.by)) - 2);
        EXPECT_EQ(selFirst, k.first);
        if (k.first == k.last)
            EXPECT_EQ(selLast, selFirst) << "a caret stays a caret";
        else
            EXPECT_EQ(selLast, k.last + grown) << "the selection keeps its text";
    }
}

TEST_F(ReplaceTest, ConfirmationAsksAtEachMatch) {
    struct Case {
        std::initializer_list<std::string> answers;
        const char* result;
        const char* message;
    };
    const Case cases[] = {
        {{"key y", "key n", "key Y"}, "X b a b X\n", "2 replacements made"},
        {{"key n", "key q", "key Enter"}, "a b a b X\n", "1 replacement made"},  // y offered; q is no
        {{"key y", "key Esc"}, "X b a b a\n", "1 replacement made"},             // Esc stops
    };
    for (const Case& k : cases) {
        stop();
        start();
        Window* w = fullWindow("a b a b a\n");
        select(w, 0, 0);
        replace(w, "a", "X", "g", "y", k.answers);
        EXPECT_EQ(textOf(w), k.result);
        EXPECT_EQ(messageLine(), k.message);
    }
    // The question shows the match selected, with the progress.
    stop();
    start();
    Window* w = fullWindow("a b a b\n");
    select(w, 0, 0);
    answers({typed("b"), typed("c"), "key g", "key y", "screen asked.txt", "key Esc"});
    dispatchCommand(kCmdReplace, 0, w);
    EXPECT_EQ(testsupport::screenRow(dir / "asked.txt", messageLineRow()).substr(0, 38),
              " Replace this one? (Esc stops)  0% don");
    EXPECT_EQ(textOf(w), "a b a b\n");
}

TEST_F(ReplaceTest, CancelAtEachPrompt) {
    struct Case {
        std::initializer_list<std::string> answers;
        const char* message;
    };
    const Case cases[] = {
        {{"key Esc"}, "Replace cancelled"},
        {{"key Enter"}, "Replace cancelled"},  // nothing to replace
        {{typed("a"), "key Esc"}, "Replace cancelled"},
        {{typed("a"), typed("b"), "key Esc"}, "Replace cancelled"},
        {{typed("a"), typed("b"), "key g", "key Esc"}, "Replace cancelled"},
    };
    for (const Case& k : cases) {
        stop();
        start();
        Window* w = fullWindow("a\n");
        select(w, 0, 0);
        answers(k.answers);
        dispatchCommand(kCmdReplace, 0, w);
        EXPECT_EQ(textOf(w), "a\n");
        EXPECT_EQ(messageLine(), k.message);
    }
    EXPECT_STREQ(replaceTyped, "a") << "the texts typed are offered again";
    EXPECT_STREQ(replacementTyped, "b");
}

TEST_F(ReplaceTest, OverFiftyIsRefused) {
    struct Case {
        std::string by;      // as typed
        std::string result;  // empty: refused
    };
    const std::string r48(48, 'r'), r49(49, 'r');
    const Case cases[] = {
        {std::string(50, 'r'), std::string(50, 'r') + "\n"},
        {std::string(51, 'r'), ""},
        {std::string(70, 'r'), ""},            // the reply may hold 99: never cut silently
        {r48 + "\\n", r48 + "\r\n\n"},          // 48 and an escape of two: 50
        {r48 + "r\\n", ""},                    // 51
        {r49 + "\\\\", r49 + "\\\n"},           // two typed, one given: 50
    };
    for (const Case& k : cases) {
        stop();
        start();
        Window* w = fullWindow("a\n");
        select(w, 0, 0);
        if (k.result.empty()) {
            answers({typed("a"), typed(k.by)});
            dispatchCommand(kCmdReplace, 0, w);
            EXPECT_EQ(textOf(w), "a\n") << k.by;
            EXPECT_EQ(messageLine(), "Replacement too long: at most 50 characters") << k.by;
        } else {
            replace(w, "a", k.by, "g", "n");
            EXPECT_EQ(textOf(w), k.result) << k.by;
            EXPECT_EQ(messageLine(), "1 replacement made") << k.by;
        }
    }
}

TEST_F(ReplaceTest, UndoTakesBackOneReplacement) {
    Window* w = fullWindow("a cat, a cat, a cat\n");
    select(w, 0, 0);
    replace(w, "cat", "mouse", "g", "n");
    ASSERT_EQ(textOf(w), "a mouse, a mouse, a mouse\n");
    dispatchCommand(kCmdUndo, 0, w);
    EXPECT_EQ(textOf(w), "a mouse, a mouse, a cat\n") << "the last replacement only";
    dispatchCommand(kCmdUndo, 0, w);
    EXPECT_EQ(textOf(w), "a mouse, a cat, a cat\n");
    dispatchCommand(kCmdUndo, 0, w);
    EXPECT_EQ(textOf(w), "a cat, a cat, a cat\n");
    // One confirmed replacement, undone in one step.
    select(w, 0, 0);
    replace(w, "cat", "ox", "g", "y", {"key n", "key y", "key Esc"});
    ASSERT_EQ(textOf(w), "a cat, a ox, a cat\n");
    dispatchCommand(kCmdUndo, 0, w);
    EXPECT_EQ(textOf(w), "a cat, a cat, a cat\n");
}

TEST_F(ReplaceTest, ConfirmedMatchIsPlaced) {
    std::string text;
    for (int i = 1; i <= 300; ++i) text += "line " + std::to_string(i) + (i == 250 ? " needle\n" : "\n");
    Window* w = fullWindow(text);
    select(w, 0, 0);
    answers({typed("needle"), typed("pin"), "key g", "key y", "screen asked.txt", "key y"});
    dispatchCommand(kCmdReplace, 0, w);
    EXPECT_EQ(w->topLine, 250 - 4) << "linesOverFind rows above the match";
    EXPECT_EQ(textRow(w, 4), "line 250 pin");
    EXPECT_EQ(w->prevTopLine, 1);
    EXPECT_EQ(testsupport::screenRow(dir / "asked.txt", w->top + 5).substr(3, 15), "line 250 needle");
}

// After a replace run every window on the text has a line start for its top,
// the line number a count from the start gives, and it shows the text it
// showed before where that text is still there (from the start of the line
// that now holds it). Two windows on one text, both scrolled down: the one
// with the caret (above) and one below it; each shape of replacement (lines
// kept, removed, added), to the end or in the selection, confirmed or not.
TEST_F(ReplaceTest, WindowsKeepTheirPlaceAndLineNumbers) {
    struct Case {
        const char* what;   // as typed
        const char* key;    // its bytes
        const char* by;     // as typed
        const char* bytes;  // its bytes
        const char* range;  // g or s
        const char* confirm;
    };
    const Case shapes[] = {
        {"L1", "L1", "M", "M", "g", "n"},              // lines kept
        {"\\n", "\r\n", "-", "-", "g", "n"},            // lines removed
        {"L", "L", "\\nL", "\r\nL", "g", "n"},          // lines added
        {"L1", "L1", "M", "M", "s", "n"},
        {"\\n", "\r\n", "-", "-", "s", "n"},
        {"L", "L", "\\nL", "\r\nL", "s", "n"},
        {"L1", "L1", "M", "M", "g", "y"},
        {"\\n", "\r\n", "-", "-", "g", "y"},
        {"L", "L", "\\nL", "\r\nL", "g", "y"},
        {"L1", "L1", "M", "M", "s", "y"},
        {"\\n", "\r\n", "-", "-", "s", "y"},
        {"L", "L", "\\nL", "\r\nL", "s", "y"},
    };
    std::string text;
    for (int i = 1; i <= 200; ++i) {
        char line[8];
        std::snprintf(line, sizeof line, "L%03d\r\n", i);
        text += line;
    }
    auto lineStart = [](const std::string& t, size_t pos) {
        const size_t lf = pos == 0 ? std::string::npos : t.rfind('\n', pos - 1);
        return lf == std::string::npos ? size_t(0) : lf + 1;
    };
    auto lineNumber = [](const std::string& t, size_t pos) {
        return 1 + int(std::count(t.begin(), t.begin() + long(pos), '\n'));
    };
    // The first row of a window at start scrolled by columns (no tabs here);
    // the last line ends in the end mark.
    auto shownLine = [](const std::string& t, size_t start, int columns) {
        const size_t lineEnd = t.find_first_of("\r\n", start);
        std::string s = t.substr(start, lineEnd - start);
        if (lineEnd == std::string::npos) s += '\x04';
        return s.size() > size_t(columns) ? s.substr(size_t(columns), 78) : std::string();
    };
    int n = 0;
    for (const Case& k : shapes) {
        ++n;
        stop();
        start();
        Window* above = window("T.TXT", text, 1, 0, 11, 79);
        Window* below = window("T.TXT", text, 12, 0, 23, 79);
        ASSERT_TRUE(above && below);
        ASSERT_EQ(above->fileId, below->fileId);
        gotoLine(above, 92, 0);
        gotoLine(below, 150, 0);
        // The caret at the start of the text, or the selection L095..L110.
        const bool inSelection = k.range[0] == 's';
        const int32_t first = inSelection ? 94 * 6 : 0;
        const int32_t last = inSelection ? 110 * 6 - 1 : 0;
        select(above, first, last);

        // The same run on a string, following where each window's top goes.
        std::string expect = text;
        size_t tops[2] = {size_t(above->topPos), size_t(below->topPos)};
        const size_t keyLength = std::strlen(k.key), byLength = std::strlen(k.bytes);
        size_t end = inSelection ? size_t(last) : expect.size();
        int matches = 0;
        for (size_t pos = size_t(first);;) {
            const size_t m = expect.find(k.key, pos);
            if (m == std::string::npos || m > end) break;
            expect.replace(m, keyLength, k.bytes);
            for (size_t& top : tops) {
                if (m + keyLength <= top) top = top + byLength - keyLength;
                else if (m < top) top = m;
            }
            end = end + byLength - keyLength;
            pos = m + byLength;
            ++matches;
        }
        std::vector<std::string> perMatch;
        if (k.confirm[0] == 'y') perMatch.assign(size_t(matches), "key y");
        std::string script = typed(k.what) + "\n" + typed(k.by) + "\nkey " + k.range + "\nkey " + k.confirm + "\n";
        for (const std::string& l : perMatch) script += l + "\n";
        ASSERT_TRUE(host->queue(script)) << host->error();
        pc::input::activity();
        dispatchCommand(kCmdReplace, 0, above);
        ASSERT_EQ(textOf(above), expect) << n;
        EXPECT_EQ(messageLine(), std::to_string(matches) + " replacements made") << n;

        Window* windows[2] = {above, below};
        for (int i = 0; i < 2; ++i) {
            Window* w = windows[i];
            const size_t top = size_t(w->topPos);
            ASSERT_LE(top, expect.size()) << n << " window " << i;
            EXPECT_EQ(top, lineStart(expect, top)) << n << " window " << i << ": the top is a line start";
            EXPECT_EQ(w->topLine, lineNumber(expect, top)) << n << " window " << i;
            EXPECT_EQ(textRow(w, 0), shownLine(expect, top, w->hScroll)) << n << " window " << i;
            // A confirmed run moves the window with the caret to each match;
            // every other window stays on its text.
            if (w == above && k.confirm[0] == 'y') continue;
            EXPECT_EQ(top, lineStart(expect, tops[i])) << n << " window " << i << ": the same text";
        }
        // The next edit goes on from line numbers that are right.
        select(above, 0, 1);
        deleteRange(above->fileId, 1, DeleteMode::log);
        EXPECT_EQ(below->topLine, lineNumber(textOf(below), size_t(below->topPos))) << n;
    }
}

// A run stopped by low memory shows what it replaced before the message
// waits for its key, and the count comes after it.
TEST_F(ReplaceTest, LowMemoryStopShowsTheTextFirst) {
    Window* w = fullWindow("cat cat cat\n");
    select(w, 0, 0);
    // Nearly every piece record taken (and kept): the next few come from
    // the last kilobyte of the heap.
    while (memAvail >= 1024 || freePieceCount > 0) newPiece();
    answers({typed("cat"), typed("dog"), "key g", "key n", "screen low.txt", "key Esc"});
    dispatchCommand(kCmdReplace, 0, w);
    const auto shot = [this](int r) { return testsupport::screenRow(dir / "low.txt", r); };
    EXPECT_NE(shot(2).find("dog cat cat"), std::string::npos) << "the window was brought up to date before the wait";
    EXPECT_NE(shot(messageLineRow()).find(catalogueMessage(kCatMemoryLow)), std::string::npos);
    EXPECT_EQ(textOf(w), "dog cat cat\n");
    EXPECT_EQ(messageLine(), "1 replacement made");
}

}  // namespace
}  // namespace mvqn::test
