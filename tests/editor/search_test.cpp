// Search: the escapes and case folding of keys, the two sweeps over spans,
// and the search commands with their prompts, directions, wrap-around, the
// windows in turn and the window placed around a match.
#include "display_fixture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "editor/common/commands.h"
#include "editor/config/inifile.h"
#include "editor/core/dispatch.h"
#include "editor/core/searchcmd.h"
#include "editor/display/motion.h"
#include "editor/text/edits.h"
#include "editor/text/scan.h"
#include "editor/text/search.h"
#include "editor/text/spill.h"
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

// The key sweep against a plain model: the first start in first..last
// whose key matches (folded or not), or whose pair matches where the key
// runs past the buffer, and the line feeds up to it. Buffers of few
// letters so that pairs match often and the sweep turns to both bytes;
// every length around the 64- and 128-byte steps, with both widths.
TEST(SearchScan, KeySweepAgreesWithAPlainModel) {
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    const char alphabet[] = "abAB\nxa";
    auto small = [](uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; };
    for (bool wide : {true, false}) {
        const bool before = useWideCompares(wide);
        for (int length : {1, 2, 40, 63, 64, 65, 127, 128, 129, 200, 300, 1000, 5000}) {
            std::vector<uint8_t> text(static_cast<size_t>(length));
            for (uint8_t& c : text) c = uint8_t(alphabet[next() % 7]);
            for (int keyLength : {1, 2, 3, 8, 49}) {
                for (int fold = 0; fold < 2; ++fold) {
                    // A key cut from the text (so that it is found), or made up.
                    std::vector<uint8_t> key(static_cast<size_t>(keyLength));
                    const int at = int(next() % uint32_t(length));
                    for (int i = 0; i < keyLength; ++i)
                        key[size_t(i)] = at + i < length && next() % 4 ? text[size_t(at + i)] : uint8_t(alphabet[next() % 7]);
                    if (fold)
                        for (uint8_t& c : key) c = small(c);
                    SweptKey k = sweptKey(key.data(), keyLength, fold);
                    const int last = length - 1 - k.reach;
                    auto matchesAt = [&](int s) {
                        if (s + keyLength > length)
                            return ((text[size_t(s + k.pair.at1)] | k.pair.fold1) == k.pair.byte1 &&
                                    (text[size_t(s + k.pair.at2)] | k.pair.fold2) == k.pair.byte2);
                        for (int i = 0; i < keyLength; ++i)
                            if ((fold ? small(text[size_t(s + i)]) : text[size_t(s + i)]) != key[size_t(i)]) return false;
                        return true;
                    };
                    // Every start reported in turn, as a search goes on after a candidate.
                    for (int first = 0; first <= last;) {
                        int expect = -1;
                        for (int s = first; s <= last && expect < 0; ++s)
                            if (matchesAt(s)) expect = s;
                        int32_t lines = -1;
                        const int32_t got = findKeyCounting(text.data(), length, first, last, k, lines);
                        ASSERT_EQ(got, expect) << wide << " " << length << " " << keyLength << " " << fold << " " << first;
                        const int upTo = expect < 0 ? last : expect;
                        EXPECT_EQ(lines, std::count(text.begin() + first, text.begin() + upTo + 1, '\n'))
                            << wide << " " << length << " " << keyLength << " " << fold << " " << first;
                        if (expect < 0) break;
                        first = expect + 1;
                    }
                }
            }
        }
        useWideCompares(before);
    }
}

TEST(SearchScan, PairOfTheRarestBytes) {
    struct Case {
        const char* key;
        int fold;
        int32_t at1, at2;  // the rarest byte's offset, the next one's
        uint8_t fold1;
    };
    for (const Case& k : {Case{"the quixotic", 0, 4, 7, 0}, Case{"Xanthic quartz", 0, 0, 13, 0},
                          Case{"q", 1, 0, 0, 0x20}, Case{"a\nb", 0, 2, 1, 0}, Case{"eeee", 0, 0, 1, 0},
                          Case{"at\x01", 1, 2, 0, 0}}) {
        const SweptKey swept = sweptKey(reinterpret_cast<const uint8_t*>(k.key), int32_t(std::strlen(k.key)), k.fold);
        EXPECT_EQ(swept.pair.at1, k.at1) << k.key;
        EXPECT_EQ(swept.pair.at2, k.at2) << k.key;
        EXPECT_EQ(swept.pair.fold1, k.fold1) << k.key;
        EXPECT_EQ(swept.reach, std::max(k.at1, k.at2)) << k.key;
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

TEST_F(SearchTest, SweepsAgreeOnABigEditedText) {
    // A text larger than the disk cache's blocks, read in place where it
    // lies in the file, with typed characters (spill pieces) at and around
    // the edges of those blocks; keys across every edge, both ways.
    uint32_t seed = 99;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    ASSERT_EQ(createSpillFile(), 0);
    std::string text(200 * 1024, ' ');
    for (char& c : text) c = "abcdeABCDE \n"[next() % 12];
    Window* w = freshWindow(text, 1, 0, 22, 79);
    ASSERT_NE(w, nullptr);
    const int16_t f = w->fileId;
    for (int32_t pos : {65536 + 3, 65536, 65536 - 2, 131072 + 1, 131072, 7, 150000, 199000}) {
        const char c = "xyXY\n"[next() % 5];
        typeInto(f, pos, uint8_t(c));
        text.insert(size_t(pos), 1, c);
    }
    ASSERT_EQ(fileLength(f), int32_t(text.size()));
    std::string folded = text;
    for (char& c : folded) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (int32_t edge : {0, 7, 65534, 65536, 65539, 131072, 131073, 150000, 199000, 204790}) {
        for (int keyLength : {1, 2, 5, 17, 49}) {
            for (int back : {0, 1, 24, 48}) {
                const int32_t at = edge - back;
                if (at < 0 || at + keyLength > int32_t(text.size())) continue;
                for (int fold = 0; fold < 2; ++fold) {
                    const std::string& model = fold ? folded : text;
                    const std::string key = model.substr(size_t(at), size_t(keyLength));
                    const int32_t from = at > 70000 ? at - 70000 : 0;
                    int32_t lines = -1;
                    const size_t expect = model.find(key, size_t(from));
                    const int32_t m = forward(f, from, int32_t(text.size()), key.c_str(), fold, lines);
                    ASSERT_EQ(m, int32_t(expect)) << edge << " " << keyLength << " " << back << " " << fold;
                    EXPECT_EQ(lines, std::count(text.begin() + from, text.begin() + m + 1, '\n'))
                        << edge << " " << keyLength << " " << back << " " << fold;
                    const int32_t start = int32_t(expect) + 30000 < int32_t(text.size()) - 1 ? int32_t(expect) + 30000
                                                                                             : int32_t(text.size()) - 1;
                    const size_t expectBack = model.rfind(key, size_t(start));
                    const int32_t b = backward(f, 0, start, key.c_str(), fold, lines);
                    ASSERT_EQ(b, int32_t(expectBack)) << edge << " " << keyLength << " " << back << " " << fold;
                    EXPECT_EQ(lines, std::count(text.begin() + b, text.begin() + start + 1, '\n'));
                }
            }
        }
    }
}

TEST_F(SearchTest, KeysAcrossTheEndOfARun) {
    // The file's bytes are read in place, a disk-cache block at a time: at
    // the end of one (64 KiB into the file) a key is compared on into the
    // next. Cut at every point, the key stands there whole, or only its
    // part after the edge (its part before wrong), or only its part before.
    const int32_t edge = 65536;
    for (const std::string& key : {std::string("abcXYZWV"), std::string("Q\nR"), std::string(49, 'k') + "J"}) {
        for (int32_t before = 1; before < int32_t(key.size()); ++before) {
            for (int kind = 0; kind < 3; ++kind) {
                std::string text(140 * 1024, 'd');
                std::string here = key;
                if (kind == 1) here.replace(0, size_t(before), size_t(before), 'e');              // wrong before the edge
                if (kind == 2) here.replace(size_t(before), std::string::npos, key.size() - size_t(before), 'e');  // wrong after it
                text.replace(size_t(edge - before), here.size(), here);
                text.replace(100000, key.size(), key);
                text[5] = '\n';
                Window* w = freshWindow(text, 1, 0, 22, 79);
                ASSERT_NE(w, nullptr);
                int32_t lines = -1;
                const int32_t expect = kind == 0 ? edge - before : 100000;
                ASSERT_EQ(forward(w->fileId, 0, int32_t(text.size()), key.c_str(), 0, lines), expect)
                    << key << " " << before << " " << kind;
                EXPECT_EQ(lines, std::count(text.begin(), text.begin() + expect + 1, '\n')) << key << " " << before;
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
    while (windowList) closeWindow(windowList, closeDiscard, 0);
    writeFile("A.TXT", "alpha\n");
    writeFile("B.TXT", "beta\n");
    writeFile("C.TXT", "gamma needle\n");
    Window* c = createWindow("C.TXT", 1, 0, 22, 79, placeAtFront, drawWindowNow);
    Window* b = createWindow("B.TXT", 2, 2, 20, 70, placeAtFront, drawWindowNow);
    Window* a = createWindow("A.TXT", 3, 4, 18, 60, placeAtFront, drawWindowNow);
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
    closeWindow(a, closeDiscard, 0);
    a = createWindow("A.TXT", 3, 4, 18, 60, placeAtBack, drawWindowNow);  // at the back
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
