// Reusing a buffer forgets exactly the spans that lie in it, however many
// files are open: every file read in turn through few buffers still reads
// as its own bytes, through spans kept across the others' reads.
#include <random>

#include "edtext_fixture.h"
#include "editor/text/blockcache.h"

namespace mvqn {
namespace {

class ManyFiles : public EdText {
protected:
    void configure(pc::Profile& p) override { p.files = 40; }
    void beforeFileio() override { buffers = 5; }
};

TEST_F(ManyFiles, EvictionKeepsEveryFileRight) {
    std::vector<std::string> texts;
    std::vector<int16_t> ids;
    for (int i = 0; i < kFileCount; ++i) {
        std::string t;
        std::mt19937 gen{unsigned(i)};
        for (int k = 0; k < 3000 + 700 * i; ++k) t += char('A' + gen() % 26);
        texts.push_back(t);
        put(numbered("F", i, ".TXT"), t);
        ids.push_back(openFile(numbered("F", i, ".TXT").c_str()));
        ASSERT_GE(ids.back(), 0) << i;
    }
    // Reads scattered over all files, each checked against its text; the
    // span of a file survives other files' reads only while its buffer does.
    std::mt19937 rng(99);
    for (int step = 0; step < 20000; ++step) {
        const int i = int(rng() % uint32_t(kFileCount));
        const int32_t pos = int32_t(rng() % uint32_t(texts[size_t(i)].size()));
        ASSERT_EQ(char(getChar(ids[size_t(i)], pos)), texts[size_t(i)][size_t(pos)]) << i << "@" << pos;
        uint8_t *first, *last;
        ASSERT_EQ(getSpan(ids[size_t(i)], pos, first, last, int(step & 1)), 0);
        const int32_t from = step & 1 ? pos - int32_t(last - first) : pos;
        for (int32_t k = 0; first + k <= last; ++k)
            ASSERT_EQ(char(first[k]), texts[size_t(i)][size_t(from + k)]) << i << "@" << from + k;
    }
    for (int i = 0; i < kFileCount; ++i) {
        EXPECT_EQ(forwardSpans(ids[size_t(i)]), texts[size_t(i)]) << i;
        EXPECT_EQ(backwardSpans(ids[size_t(i)]), texts[size_t(i)]) << i;
    }
}

// A buffer reused while other files' spans point into other buffers leaves
// those spans in place (no refill is needed to read them again).
TEST_F(ManyFiles, ReuseForgetsOnlyItsSpans) {
    put("A.TXT", std::string(4096, 'a'));
    put("B.TXT", std::string(8192, 'b'));
    const int16_t a = openFile("A.TXT"), b = openFile("B.TXT");
    uint8_t *first, *last;
    ASSERT_EQ(getSpan(a, 10, first, last, 0), 0);  // buffer 0
    for (int32_t pos = 0; pos < 4 * 1024; pos += 1024) ASSERT_EQ(getSpan(b, pos, first, last, 0), 0);
    EXPECT_GE(fileTable[a].spanEnd, 0);   // buffers 1..4 taken: A's span stands
    ASSERT_EQ(getSpan(b, 4 * 1024, first, last, 0), 0);  // reuses buffer 0
    EXPECT_EQ(fileTable[a].spanEnd, -1);
    EXPECT_GE(fileTable[b].spanEnd, 0);
    EXPECT_EQ(getChar(a, 10), 'a');
}

}  // namespace
}  // namespace mvqn
