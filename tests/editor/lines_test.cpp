/*
 * Checks stepping by lines and reading single lines, first on short literal texts with worked
 * results, then on a text pieced together from file and spill parts. Each test opens its text
 * through the fixture and passes the returned id to nextLine, prevLine or readLine. The line count
 * is passed in and out: it holds the lines wanted before a call and the lines passed after it.
 */
#include "editor/text/lines.h"

#include <random>

#include "edtext_fixture.h"

namespace mvqn {
namespace {

class Lines : public EdText {
protected:
    // A failed open is recorded but does not stop the test, which goes on with the negative id.
    int16_t open(const std::string& text, const char* name = "T.TXT") {
        put(name, text);
        int16_t id = openFile(name);
        EXPECT_GE(id, 0);
        return id;
    }
};

const std::string T1 = "ab\ncd\nef";
const std::string T2 = "ab\n";

// A last line without a line feed counts as passed: five lines asked from 0 in T1 give position 8
// and count 3. Nothing counts after a final line feed, so T2 gives 3 and 1. A position beyond the
// end comes back as the length.
TEST_F(Lines, NextLineCases) {
    struct Case {
        const std::string* text;
        int32_t pos;
        int16_t n;
        int32_t result;
        int16_t passed;
    } cases[] = {
        {&T1, 0, 2, 6, 2},  {&T1, 0, 5, 8, 3},  {&T2, 0, 5, 3, 1}, {&T1, 4, 1, 6, 1},
        {&T1, 7, 1, 8, 1},  {&T1, 8, 1, 8, 0},  {&T1, 3, 0, 3, 0}, {&T1, 3, -4, 3, 0},
        {&T1, 20, 3, 8, 0},
    };
    int16_t t1 = open(T1, "T1.TXT"), t2 = open(T2, "T2.TXT");
    for (const auto& c : cases) {
        int16_t n = c.n;
        EXPECT_EQ(nextLine(c.text == &T1 ? t1 : t2, c.pos, n), c.result) << c.pos << " n=" << c.n;
        EXPECT_EQ(n, c.passed) << c.pos << " n=" << c.n;
    }
}

// A positive count goes back that many line starts, while -1 finds the start of the line holding
// the position: from 4 in T1 both -1 and 1 would differ, as -1 gives 3.
TEST_F(Lines, PrevLineCases) {
    struct Case {
        std::string text;
        int32_t pos;
        int16_t n;
        int32_t result;
        int16_t passed;
    } cases[] = {
        {T1, 6, 30000, 0, 2},
        {T1, 6, 1, 3, 1},
        {T1, 3, 1, 0, 1},
        {T1, 4, -1, 3, 1},
        {T1, 2, -1, 0, 1},   // on a line feed: the line it ends
        {T1, 1, -1, 0, 1},
        {T1, 8, -1, 6, 1},   // at the end of the text
        {T1, 0, 1, 0, 0},
        {T1, 6, 0, 6, 0},
        {"\nab\n\ncd", 1, 30000, 0, 1},   // an empty first line is a line
        {"\nab\n\ncd", 5, 30000, 0, 3},
        {"\n\nx", 2, 30000, 0, 2},
        {"\n\nx", 1, 1, 0, 1},
        {std::string("x\0y\nz", 5), 4, 30000, 0, 1},      // a character 0 does not stop the scan
    };
    int i = 0;
    for (const auto& c : cases) {
        // The index is advanced here, so failure messages number the cases from 1.
        std::string name = numbered("P", i++, ".TXT");
        int16_t id = open(c.text, name.c_str());
        int16_t n = c.n;
        EXPECT_EQ(prevLine(id, c.pos, n), c.result) << i << ": " << c.pos << " n=" << c.n;
        EXPECT_EQ(n, c.passed) << i << ": " << c.pos << " n=" << c.n;
    }
}

// The two functions differ on an id without a file: nextLine leaves position and count alone,
// prevLine sets both to 0. A negative position in an open file gives 0 and 0 from either.
TEST_F(Lines, PrologueForMissingFilesAndBadPositions) {
    int16_t n = 3;
    EXPECT_EQ(nextLine(-1, 17, n), 17);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(prevLine(5, 17, n), 0);  // a free entry
    EXPECT_EQ(n, 0);
    int16_t id = open(T1);
    keys("key Enter\nkey Enter");
    n = 2;
    EXPECT_EQ(nextLine(id, -5, n), 0);
    EXPECT_EQ(n, 0);
    n = 2;
    EXPECT_EQ(prevLine(id, -5, n), 0);
    EXPECT_EQ(n, 0);
}

TEST_F(Lines, ReadLineCopiesOneLineAtMost256) {
    std::string longLine(300, 'x');
    longLine[0] = 'A';
    int16_t id = open("Ab Cd\r\n" + longLine + "\nZ");
    uint8_t buf[kLineBufferSize];
    int32_t pos = readLine(id, 0, buf, 1);
    EXPECT_EQ(pos, 7);
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "ab cd\r\n");  // the CR stays before the LF
    // The 300 characters do not fit one read, so the line comes in two parts. If this read stops
    // after 256, at 263, the next takes 44 characters and the line feed, ending at 308.
    int32_t second = readLine(id, pos, buf, 0);
    EXPECT_LE(second - pos, 256);
    EXPECT_GE(second - pos, 255);
    EXPECT_EQ(buf[0], 'A');
    int32_t third = readLine(id, second, buf, 0);
    EXPECT_EQ(third, 7 + 301);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), std::string(size_t(third - second - 1), 'x') + "\n");
    EXPECT_EQ(readLine(id, third, buf, 0), 7 + 302);
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "Z");
    // At the end of the text the position stays and the buffer holds an empty string.
    EXPECT_EQ(readLine(id, 7 + 302, buf, 0), 7 + 302);
    EXPECT_EQ(buf[0], 0);
}

TEST_F(Lines, FoldChangesOnlyCapitals) {
    std::string all;
    // Leaving out 0 and the line feed gives 254 characters, few enough for a single read.
    for (int c = 1; c < 256; ++c)
        if (c != '\n') all += char(c);
    int16_t id = open(all);
    uint8_t buf[kLineBufferSize];
    EXPECT_EQ(readLine(id, 0, buf, 1), 254);
    for (int i = 0; i < 254; ++i) {
        uint8_t c = uint8_t(all[size_t(i)]);
        EXPECT_EQ(buf[i], c >= 'A' && c <= 'Z' ? c + 32 : c) << i;
    }
}

class SmallCacheLines : public Lines {
protected:
    void beforeFileio() override { buffers = 5; }
};

// A text of many pieces from the file and the spill file, walked line by
// line both ways and compared with a plain model.
TEST_F(SmallCacheLines, WalksAgreeWithAModel) {
    std::mt19937 rng(7);
    std::string disk;
    for (int i = 0; i < 9000; ++i) disk += rng() % 9 == 0 ? '\n' : char('a' + rng() % 26);
    int16_t id = open(disk);
    std::string added;
    for (int i = 0; i < 3000; ++i) added += rng() % 5 == 0 ? '\n' : char('A' + rng() % 26);
    int32_t at = spill(added);
    // Each piece is source, offset and length, with 0 for the file and 1 for the spill file. One
    // piece is empty and the last goes back to an earlier file offset, so the order of the text is
    // not that of the file.
    setPieces(id, {{0, 1000, 2500}, {1, at, 1200}, {0, 0, 0}, {0, 4000, 3000}, {1, at + 1500, 1500},
                   {0, 200, 700}});
    std::string model = disk.substr(1000, 2500) + added.substr(0, 1200) + disk.substr(4000, 3000) +
                        added.substr(1500, 1500) + disk.substr(200, 700);
    // The walks below mean something only if the pieces spell out the model.
    ASSERT_EQ(textOf(id), model);

    std::vector<int32_t> starts = {0};
    // A line feed that ends the text starts no further line.
    for (size_t i = 0; i < model.size(); ++i)
        if (model[i] == '\n' && i + 1 < model.size()) starts.push_back(int32_t(i + 1));
    int32_t pos = 0;
    for (size_t k = 1; k < starts.size(); ++k) {
        int16_t n = 1;
        pos = nextLine(id, pos, n);
        ASSERT_EQ(pos, starts[k]);
        ASSERT_EQ(n, 1);
    }
    // Starts from the last line start, where the forward walk left the position.
    for (size_t k = starts.size() - 1; k > 0; --k) {
        int16_t n = 1;
        pos = prevLine(id, pos, n);
        ASSERT_EQ(pos, starts[k - 1]);
        ASSERT_EQ(n, 1);
    }
    // More than the 8900 characters could hold as lines, so the walk ends at 0 and the count tells
    // how many there were.
    int16_t n = 30000;
    EXPECT_EQ(prevLine(id, starts.back(), n), 0);
    EXPECT_EQ(size_t(n), starts.size() - 1);
    for (size_t k = 0; k < starts.size(); k += 37) {
        int32_t mid = starts[k] + 1;
        // In an empty line the start is itself the line feed, so one character on already belongs
        // to the next line.
        if (mid >= int32_t(model.size()) || model[size_t(mid)] == '\n' || model[size_t(starts[k])] == '\n')
            continue;
        int16_t m = -1;
        EXPECT_EQ(prevLine(id, mid, m), starts[k]);
    }
}

}  // namespace
}  // namespace mvqn
