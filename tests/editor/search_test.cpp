// Search: the escapes and case folding of keys, the two sweeps over spans,
// and the search commands with their prompts, directions, wrap-around, the
// windows in turn and the window placed around a match.
#include "display_fixture.h"

#include <cstring>
#include <vector>

#include "editor/core/commands.h"
#include "editor/core/dispatch.h"
#include "editor/core/searchcmd.h"
#include "editor/config/inifile.h"
#include "editor/display/motion.h"
#include "editor/text/scan.h"
#include "editor/text/search.h"
#include "pc/input.h"

namespace mvqn::test {
namespace {

std::string keyOf(const char* typed, int capacity = kSearchKeyMax) {
    uint8_t out[64];
    int used = 0;
    const int n = expandEscapes(typed, out, capacity, used);
    return std::string(reinterpret_cast<char*>(out), size_t(n)) + "|" + std::to_string(used);
}

TEST(SearchKey, Escapes) {
    struct Case {
        const char* typed;
        const char* key;  // the expansion, then | and the characters taken
    };
    const Case cases[] = {
        {"abc", "abc|3"},
        {"a\\rb", "a\rb|4"},
        {"a\\Nb", "a\nb|4"},
        {"a\\nb", "a\r\nb|4"},
        {"\\\\", "\\|2"},
        {"\\q\\%", "q%|4"},
        {"end\\", "end\\|4"},  // a lone backslash at the end stays
        {"", "|0"},
    };
    for (const Case& k : cases) EXPECT_EQ(keyOf(k.typed), k.key) << k.typed;
    // An escape that does not fit whole is not taken.
    EXPECT_EQ(keyOf("ab\\n", 3), "ab|2");
    EXPECT_EQ(keyOf("abcd", 3), "abc|3");
    EXPECT_EQ(keyOf("ab\\r", 3), "ab\r|4");
}

TEST(SearchKey, CaseFolding) {
    struct Case {
        const char* key;
        int mode;
        const char* folded;
        int effective;
    };
    const Case cases[] = {
        {"AbC", 0, "AbC", 0}, {"AbC", 1, "abc", 1}, {"abc", 2, "abc", 1},
        {"Abc", 2, "Abc", 0}, {"a-Z[", 1, "a-z[", 1}, {"\xC4x", 1, "\xC4x", 1},
    };
    for (const Case& k : cases) {
        uint8_t key[16];
        const int n = int(std::strlen(k.key));
        std::memcpy(key, k.key, size_t(n));
        EXPECT_EQ(foldKey(key, n, k.mode), k.effective) << k.key << " " << k.mode;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(key), size_t(n)), k.folded) << k.key << " " << k.mode;
    }
}

TEST(SearchScan, TwoCharsAndLineFeeds) {
    // Lengths around the vector steps, and runs long enough to fill the
    // byte lanes that count line feeds many times over.
    std::vector<uint8_t> text;
    for (int n : {0, 1, 15, 16, 31, 32, 33, 63, 64, 65, 300, 4063, 4064, 4065, 9000, 20000}) {
        for (int hitAt : {-1, 0, n / 2, n - 1}) {
            if (n == 0 && hitAt >= 0) continue;
            text.assign(size_t(n), '\n');
            for (int i = 0; i < n; i += 3) text[size_t(i)] = 'x';
            if (hitAt >= 0) text[size_t(hitAt)] = (hitAt % 2) ? 'Q' : 'q';
            int32_t lines = -1;
            const int32_t found = scanTwoCounting(text.data(), n, 'q', 'Q', lines);
            EXPECT_EQ(found, hitAt < 0 ? -1 : hitAt + 1) << n << " " << hitAt;
            const int upTo = hitAt < 0 ? n : hitAt + 1;
            EXPECT_EQ(lines, std::count(text.begin(), text.begin() + upTo, '\n')) << n << " " << hitAt;
            const int32_t back = scanTwoBackCounting(text.data(), n, 'q', 'Q', lines);
            EXPECT_EQ(back, hitAt) << n << " " << hitAt;
            const int from = hitAt < 0 ? 0 : hitAt;
            EXPECT_EQ(lines, std::count(text.begin() + from, text.end(), '\n')) << n << " " << hitAt;
            EXPECT_EQ(scanTwo(text.data(), n, 'Q', 'q'), found) << n << " " << hitAt;
            EXPECT_EQ(scanTwoBack(text.data(), n, 'Q', 'q'), back) << n << " " << hitAt;
        }
    }
}

class SearchTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        std::filesystem::copy_file(std::filesystem::path(SOURCE_DIR) / "data" / "mvqn.err", dir / "mvqn.err");
        loadMessageCatalogue();
        ignoreCase = 1;
        searchMode = 0;
        linesOverFind = 4;
        topOnFind = 0;
    }
    std::string messageLine() {
        std::string s = shadowText(messageLineRow(), 1, 78);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    // Types text at the next prompt and ends it with Enter.
    void typeAnswer(const std::string& text) {
        std::string quoted;
        for (char c : text) quoted += c == '\\' ? "\\\\" : std::string(1, c);
        answer("text \"" + quoted + "\"\nkey Enter");
    }
    // Keys for the prompts that follow.
    void answer(const std::string& script) {
        ASSERT_TRUE(host->queue(script + "\n")) << host->error();
        pc::input::activity();
    }
    // The line number of position pos in text, from 1.
    static int32_t lineIn(const std::string& text, int32_t pos) {
        return 1 + int32_t(std::count(text.begin(), text.begin() + pos, '\n'));
    }
    // The window shows the line of pos `row` rows below its top, and its
    // topLine names its top line.
    void expectPlaced(const Window* w, const std::string& text, int32_t pos, int row) {
        EXPECT_EQ(w->topLine, lineIn(text, w->topPos)) << "topLine right after the jump";
        EXPECT_EQ(lineIn(text, pos) - w->topLine, row) << "rows above the found line";
        EXPECT_TRUE(w->topPos == 0 || text[size_t(w->topPos - 1)] == '\n') << "topPos starts a line";
    }
    static std::string numberedLines(int n, const char* what = "line") {
        std::string s;
        for (int i = 1; i <= n; ++i) s += std::string(what) + " " + std::to_string(i) + "\n";
        return s;
    }
};

int32_t forward(int16_t file, int32_t from, int32_t to, const char* key, int fold, int32_t& lines) {
    return searchForward(file, from, to, reinterpret_cast<const uint8_t*>(key), int(std::strlen(key)), fold,
                         lines);
}
int32_t backward(int16_t file, int32_t from, int32_t start, const char* key, int fold, int32_t& lines) {
    return searchBackward(file, from, start, reinterpret_cast<const uint8_t*>(key), int(std::strlen(key)),
                          fold, lines);
}

TEST_F(SearchTest, SweepsForwardAndBackward) {
    //                 0         1          2         3
    //                 0123456789 0123456789 0123456789 012
    const std::string text = "xx Hello\nhello\r\nHELLO end\nhel";
    Window* w = freshWindow(text, 1, 0, 22, 79);
    ASSERT_NE(w, nullptr);
    const int16_t f = w->fileId;
    const int32_t len = int32_t(text.size());
    struct Case {
        const char* key;
        int fold, backward;
        int32_t from, to;  // forward: from..to; backward: from..start
        int32_t match, lines;
    };
    const Case cases[] = {
        {"hello", 0, 0, 0, len, 9, 1},      // exact: the small one only
        {"hello", 1, 0, 0, len, 3, 0},      // folded: the first, whatever its case
        {"hello", 1, 0, 4, len, 9, 1},      // lines counted from..m
        {"hello", 1, 0, 10, len, 16, 1},
        {"hello", 1, 0, 17, len, -1, 1},    // "hel" at the end is too short
        {"end\nhel", 0, 0, 0, len, 22, 2},  // across a line end
        {"\r\n", 0, 0, 0, len, 14, 1},
        {"\n", 0, 0, 10, len, 15, 1},       // the line feed of a pair, counted itself
        {"hello", 1, 0, 0, 2, -1, 0},       // the first character must lie in from..to
        {"hello", 1, 0, 0, 3, 3, 0},        // ...but the match may end after to
        {"hello", 1, 1, 0, len - 1, 16, 1}, // backward: the last one, lines m..start
        {"hello", 1, 1, 0, 15, 9, 1},
        {"hello", 0, 1, 0, len - 1, 9, 2},
        {"hello", 1, 1, 4, 8, -1, 1},       // nothing below from; the swept part counted
        {"xx", 1, 1, 0, 0, 0, 0},
        {"xx", 1, 1, 0, -1, -1, 0},          // backward from before the start
        {"hel", 0, 1, 0, len - 1, 26, 0},    // the very end
    };
    for (const Case& k : cases) {
        int32_t lines = -7;
        const int32_t m = k.backward ? backward(f, k.from, k.to, k.key, k.fold, lines)
                                     : forward(f, k.from, k.to, k.key, k.fold, lines);
        EXPECT_EQ(m, k.match) << k.key << " " << k.backward << " " << k.from;
        EXPECT_EQ(lines, k.lines) << k.key << " " << k.backward << " " << k.from;
    }
}

TEST_F(SearchTest, SweepsAgreeWithAPlainModel) {
    // Long enough to cross many blocks and spans (16-byte blocks in the
    // small build); every match position of every key, both ways.
    std::string text;
    for (int i = 0; i < 400; ++i) text += (i % 7 ? "ab" : "AB\n") + std::string(size_t(i % 5), 'a') + "b";
    Window* w = freshWindow(text, 1, 0, 22, 79);
    ASSERT_NE(w, nullptr);
    std::string folded = text;
    for (char& c : folded) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* key : {"ab", "aab", "B\naa", "baaaab", "AB"}) {
        for (int fold = 0; fold < 2; ++fold) {
            std::string k = key;
            if (fold) {
                for (char& c : k) c = char(std::tolower(static_cast<unsigned char>(c)));
            }
            const std::string& model = fold ? folded : text;
            int32_t from = 0, lines = 0, found = 0;
            for (;;) {
                const size_t expect = model.find(k, size_t(from));
                const int32_t m = forward(w->fileId, from, int32_t(text.size()), k.c_str(), fold, lines);
                ASSERT_EQ(m, expect == std::string::npos ? -1 : int32_t(expect)) << key << fold;
                if (m < 0) break;
                EXPECT_EQ(lines, std::count(text.begin() + from, text.begin() + m + 1, '\n'));
                from = m + 1;
                ++found;
            }
            EXPECT_GT(found, 0) << key << fold;
            int32_t start = int32_t(text.size()) - 1;
            for (;;) {
                const size_t expect = start < 0 ? std::string::npos : model.rfind(k, size_t(start));
                const int32_t m = backward(w->fileId, 0, start, k.c_str(), fold, lines);
                ASSERT_EQ(m, expect == std::string::npos ? -1 : int32_t(expect)) << key << fold;
                if (m < 0) break;
                EXPECT_EQ(lines, std::count(text.begin() + m, text.begin() + start + 1, '\n'));
                start = m - 1;
            }
        }
    }
}

TEST_F(SearchTest, CaseModes) {
    struct Case {
        int ignore;
        const char* typed;
        int32_t found;  // -1 not found
    };
    //                        0123456789012345
    const std::string text = "xx ABC abc Abc\n";
    const Case cases[] = {
        {0, "abc", 7}, {0, "ABC", 3}, {1, "abc", 3}, {1, "Abc", 3},
        {2, "abc", 3}, {2, "Abc", 11}, {2, "aBC", -1}, {0, "aBc", -1},
    };
    for (const Case& k : cases) {
        Window* w = freshWindow(text, 1, 0, 22, 79);
        ASSERT_NE(w, nullptr);
        setLoneCaret(nullptr, 0);
        ignoreCase = int16_t(k.ignore);
        typeAnswer(k.typed);
        EXPECT_EQ(searchText(0, w), k.found >= 0) << k.ignore << " " << k.typed;
        EXPECT_EQ(ignoreCase, k.ignore) << "the option is left as it was";
        if (k.found >= 0) {
            EXPECT_EQ(selWindow, w);
            EXPECT_EQ(selFirst, k.found) << k.ignore << " " << k.typed;
            EXPECT_EQ(selLast, k.found + 2);
            EXPECT_EQ(messageLine(), "");
        } else {
            EXPECT_EQ(messageLine(), "\"" + std::string(k.ignore == 1 ? "" : k.typed) + "\" not found")
                << k.ignore << " " << k.typed;
        }
    }
}

TEST_F(SearchTest, EscapesFindLineEnds) {
    //                        0123 4 5678 9 0
    const std::string text = "one\r\ntwo\nthree";
    struct Case {
        const char* typed;
        int32_t first, last;
    };
    for (const Case& k : {Case{"e\\n", 2, 4}, Case{"\\N", 4, 4}, Case{"o\\Nt", 7, 9}, Case{"\\r", 3, 3},
                          Case{"\\t\\w", 5, 6}}) {
        Window* w = freshWindow(text, 1, 0, 22, 79);
        typeAnswer(k.typed);
        ASSERT_EQ(searchText(0, w), 1) << k.typed;
        EXPECT_EQ(selFirst, k.first) << k.typed;
        EXPECT_EQ(selLast, k.last) << k.typed;
    }
}

TEST_F(SearchTest, PromptDefaultsCancelAndEmpty) {
    Window* w = freshWindow("abc abc\n", 1, 0, 22, 79);
    typeAnswer("bc");
    EXPECT_EQ(searchText(0, w), 1);
    EXPECT_EQ(selFirst, 1);
    EXPECT_STREQ(searchTyped, "bc");
    answer("key Enter");  // the kept text is offered: Enter searches again
    EXPECT_EQ(searchText(0, w), 1);
    EXPECT_EQ(selFirst, 5);
    answer("key Esc");
    EXPECT_EQ(searchText(0, w), 1) << "an escaped prompt counts as done";
    EXPECT_EQ(messageLine(), "Search cancelled");
    EXPECT_EQ(selFirst, 5);
    answer("key Ctrl+Backspace Enter");
    EXPECT_EQ(searchText(0, w), 0);
    EXPECT_EQ(messageLine(), "Nothing to search for");
    // The kept text is cut to 50 characters, and to what a 49-character key holds.
    typeAnswer(std::string(60, 'q'));
    EXPECT_EQ(searchText(0, w), 0);
    EXPECT_EQ(std::string(searchTyped), std::string(49, 'q'));
}

TEST_F(SearchTest, ForwardBackwardAndWrap) {
    //                        0123456789
    const std::string text = "ab ab ab\n";
    struct Case {
        int mode;
        int32_t caret;  // -1: the window does not hold the selection
        int32_t found;
    };
    const Case cases[] = {
        {0, 0, 3}, {0, 3, 6}, {0, 6, -1}, {0, 8, -1}, {0, -1, 0},
        {1, 6, 3}, {1, 3, 0}, {1, 0, -1}, {1, -1, 6},
        {2, 6, 0}, {2, 8, 0}, {2, 3, 6}, {2, -1, 0},
    };
    for (const Case& k : cases) {
        Window* w = freshWindow(text, 1, 0, 22, 79);
        ASSERT_NE(w, nullptr);
        if (k.caret >= 0) setLoneCaret(w, k.caret);
        else setSelection(nullptr, 0, -1);
        searchMode = int16_t(k.mode);
        typeAnswer("ab");
        EXPECT_EQ(searchText(0, w), k.found >= 0) << k.mode << " " << k.caret;
        EXPECT_EQ(selFirst, k.found >= 0 ? k.found : k.caret) << k.mode << " " << k.caret;
    }
    // The announcement names the direction (the found search clears it).
    Window* w = freshWindow("xyz\n", 1, 0, 22, 79);
    searchMode = 1;
    typeAnswer("q");
    EXPECT_EQ(searchText(0, w), 0);
    EXPECT_EQ(messageLine(), "\"q\" not found");
}

TEST_F(SearchTest, PlacedByLinesOverFind) {
    const std::string text = numberedLines(300);
    struct Case {
        int over;
        int bottom;          // window rows 1..bottom
        const char* typed;
        int row;             // rows above the found line afterwards
    };
    const Case cases[] = {
        {4, 22, "line 150\\N", 4},
        {0, 22, "line 150\\N", 0},
        {12, 22, "line 150\\N", 10},  // at most half the 20 text rows
        {12, 8, "line 150\\N", 3},
        {4, 22, "line 3\\N", 2},      // near the top: fewer lines above
        {4, 22, "line 12\\N", 11},    // already shown: the window stays
        {4, 22, "line 299", 4},
    };
    for (const Case& k : cases) {
        Window* w = freshWindow(text, 1, 0, k.bottom, 79);
        ASSERT_NE(w, nullptr);
        linesOverFind = int16_t(k.over);
        typeAnswer(k.typed);
        ASSERT_EQ(searchText(0, w), 1) << k.typed;
        expectPlaced(w, text, selFirst, k.row);
        EXPECT_EQ(shadowText(w->top + 1 + k.row, 1, 6), std::string(text, size_t(selFirst), 6)) << k.typed;
        if (k.row != 11) {
            EXPECT_EQ(w->prevTopLine, 1) << "the jump remembers where it started";
        }
    }
}

TEST_F(SearchTest, TopLineRightAfterJumps) {
    // Jumps from a window scrolled far into the text, forward, backward and
    // round the end, each checked against the line count of the text.
    const std::string text = numberedLines(500, "row") + "CRLF\r\nend\n";
    Window* w = freshWindow(text, 1, 0, 22, 79);
    ASSERT_NE(w, nullptr);
    gotoLine(w, 200, 1);
    ASSERT_EQ(w->topLine, lineIn(text, w->topPos));
    struct Step {
        int mode;
        const char* typed;
        const char* at;  // the text found
    };
    for (const Step& s : {Step{0, "row 400\\N", "row 400\n"}, Step{1, "row 33\\N", "row 33\n"},
                          Step{0, "row 499", "row 499"}, Step{2, "row 1\\N", "row 1\n"},
                          Step{0, "end", "end"}, Step{1, "row 250\\N", "row 250\n"},
                          Step{1, "\\Nrow 77\\N", "\nrow 77\n"}, Step{0, "\\Nrow 190", "\nrow 190"},
                          Step{2, "row 9\\N", "row 9\n"}}) {
        searchMode = int16_t(s.mode);
        typeAnswer(s.typed);
        ASSERT_EQ(searchText(0, w), 1) << s.typed;
        const size_t expect = s.mode == 1 ? text.rfind(s.at) : text.find(s.at);
        ASSERT_EQ(selFirst, int32_t(expect)) << s.typed;
        const int row = s.at == std::string("row 1\n") ? 0 : 4;
        expectPlaced(w, text, selFirst, row);
        if (s.at[0] != '\n') {
            EXPECT_EQ(shadowText(w->top + 1 + row, 1, 3), std::string(s.at, 3)) << s.typed;
        }
    }
}

TEST_F(SearchTest, OnThroughTheWindowsInTurn) {
    searchMode = 3;
    while (windowList) closeWindow(windowList, 2, 0);
    writeFile("A.TXT", "alpha\n");
    writeFile("B.TXT", "beta\n");
    writeFile("C.TXT", "gamma needle\n");
    Window* c = createWindow("C.TXT", 1, 0, 22, 79, 0, 1);
    Window* b = createWindow("B.TXT", 2, 2, 20, 70, 0, 1);
    Window* a = createWindow("A.TXT", 3, 4, 18, 60, 0, 1);
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(windowList, a);
    setLoneCaret(a, 0);
    typeAnswer("needle");
    dispatchCommand(kCmdFind, 0, a);
    EXPECT_EQ(selWindow, c);
    EXPECT_EQ(selFirst, 6);
    EXPECT_EQ(windowList, c) << "the window with the match comes to the front";
    EXPECT_EQ(windowCount(), 3);
    EXPECT_EQ(messageLine(), "");
    // Nothing anywhere: the windows stay as they are, and only the first asked.
    typeAnswer("nowhere");
    dispatchCommand(kCmdFind, 0, c);
    EXPECT_EQ(windowList, c);
    EXPECT_EQ(selFirst, 6);
    EXPECT_EQ(messageLine(), "\"nowhere\" not found");
    uint16_t key = 0;
    EXPECT_FALSE(pc::bios::peekKey(key));
    // Find the selection (27) goes on with the selection's text.
    setLoneCaret(c, 0);
    setSelectionRange(0, 1);  // "ga" in front; "gamma" only in C, so B and A fail
    dispatchCommand(kCmdFindSelected, 0, c);
    EXPECT_EQ(selWindow, c) << "wrapped? no: mode 3 does not wrap";
    EXPECT_EQ(messageLine(), "\"ga\" not found");
    writeFile("A.TXT", "alpha gas\n");
    closeWindow(a, 2, 0);
    a = createWindow("A.TXT", 3, 4, 18, 60, 1, 1);  // at the back
    ASSERT_NE(a, nullptr);
    setLoneCaret(c, 0);
    setSelectionRange(0, 1);
    dispatchCommand(kCmdFindSelected, 0, c);
    EXPECT_EQ(selWindow, a);
    EXPECT_EQ(selFirst, 6);
    EXPECT_EQ(windowList, a);
}

TEST_F(SearchTest, SelectionSearchAndCommand66) {
    //                        0123456789012345678
    const std::string text = "cat dog cat dog cat\n";
    Window* w = freshWindow(text, 1, 0, 22, 79);
    setLoneCaret(w, 8);
    setSelectionRange(8, 10);  // the middle "cat"
    dispatchCommand(kCmdFindSelected, 0, w);
    EXPECT_EQ(selFirst, 16) << "27 follows searchMode: forward";
    setSelectionRange(8, 10);
    dispatchCommand(kCmdSearchOnce, 0, w);
    EXPECT_EQ(selFirst, 0) << "66 from a key: backward";
    EXPECT_EQ(searchMode, 0) << "restored";
    // Chosen from the File menu (1) forward, from the Search menu (3) backward.
    for (int menu : {1, 3}) {
        Menu* m = menuRecord(menu);
        m->entryCount = 0;
        for (auto [text, command] : {std::pair<const char*, int>{"Menu", 31}, {"find", 66}}) {
            m->entryText[m->entryCount] = text;
            m->entryCommand[m->entryCount] = int16_t(command);
            m->entryHotkey[m->entryCount++] = 1;
        }
        setSelectionRange(8, 10);
        searchMode = 2;
        ASSERT_TRUE(host->queue("key f\n"));
        dispatchCommand(menu == 1 ? kCmdMenu1 : kCmdMenu3, 0, w);
        EXPECT_EQ(selFirst, menu == 1 ? 16 : 0) << menu;
        EXPECT_EQ(searchMode, 2) << "restored";
    }
}

TEST_F(SearchTest, ShippedSearchBindingsAllAct) {
    // What data/mvqn.ini binds to search and replace (Ctrl+F, F3, Alt+R,
    // the Search menu, the right button's gestures up and down) runs the
    // search or the replace, and none of them says it has no action.
    std::filesystem::copy_file(std::filesystem::path(SOURCE_DIR) / "data" / "mvqn.ini", dir / "mvqn.ini");
    ASSERT_EQ(readSettings(), 0);
    EXPECT_EQ(asciiCommandTable[6], kCmdFind);              // Ctrl+F
    EXPECT_EQ(extendedCommandTable[0x3D], kCmdFindSelected);  // F3
    EXPECT_EQ(extendedCommandTable[0x13], kCmdReplace);     // Alt+R
    EXPECT_EQ(gestureTables[0][1], kCmdSearchOnce);         // right button, up
    EXPECT_EQ(gestureTables[0][5], kCmdFindSelected);       // right button, down
    std::vector<int> searchMenu;
    const Menu* m = menuRecord(3);
    for (int i = 1; i < m->entryCount; ++i) searchMenu.push_back(m->entryCommand[i]);
    for (int command : {kCmdFind, kCmdFindSelected, kCmdSearchOnce, kCmdReplace})
        EXPECT_NE(std::find(searchMenu.begin(), searchMenu.end(), command), searchMenu.end()) << command;
    struct Case {
        int command;
        const char* answers;
        const char* message;
    };
    for (const Case& k : {Case{kCmdFind, "key Esc", "Search cancelled"},
                          Case{kCmdFindSelected, "", "\"zz\" not found"},
                          Case{kCmdSearchOnce, "", "\"zz\" not found"},
                          Case{kCmdReplace, "key Esc", "Replace cancelled"}}) {
        Window* w = freshWindow("zz\n", 1, 0, 22, 79);
        setLoneCaret(w, 0);
        setSelectionRange(0, 1);
        if (*k.answers) answer(k.answers);
        dispatchCommand(k.command, 0, w);
        EXPECT_EQ(messageLine(), k.message) << k.command;
        EXPECT_NE(messageLine(), catalogueMessage(kCatNoAction)) << k.command;
    }
}

}  // namespace
}  // namespace mvqn::test
