// The copy from one open file into another in the host's kernel: what it
// copies and where the positions go, what the disk cache shows afterwards,
// and that the fault rules and a full disk reach it as they reach a read
// and a write.
#include "dos_fixture.h"
#include "pc/dos/faults.h"

namespace dos = pc::dos;
using namespace pc::dos;

namespace {

std::string pattern(size_t n) {
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = char('a' + (i * 7 + i / 26) % 26);
    return s;
}

}  // namespace

TEST_F(DosTest, CopyFileCopiesInTheKernel) {
    const std::string text = pattern(300 * 1024 + 5);
    put(c / "SRC", text);
    put(c / "DST", "0123456789");
    const int in = dos::open("SRC", kOpenRead);
    const int out = dos::open("DST", kOpenReadWrite);
    // The target's block is in the disk cache before the copy lands in it.
    char first[4];
    ASSERT_EQ(dos::read(out, first, 4), 4);
    ASSERT_EQ(dos::seek(in, 1000, 0), 1000);
    ASSERT_EQ(dos::seek(out, 3, 0), 3);
    EXPECT_EQ(dos::copyFile(in, out, 200000), 200000);
    EXPECT_EQ(dos::seek(in, 0, 1), 201000) << "the source's position moves on";
    EXPECT_EQ(dos::seek(out, 0, 1), 200003) << "and the target's";
    EXPECT_EQ(dos::seek(out, 0, 2), 200003) << "the file grew";
    EXPECT_TRUE(readAll("DST", 4000) == "012" + text.substr(1000, 200000)) << "the cache shows the copied bytes";
    EXPECT_EQ(dos::write(out, "!", 1), 1) << "a write goes on after it";
    const std::string expect = "012" + text.substr(1000, 200000) + "!";
    EXPECT_TRUE(readAll("DST", 4000) == expect) << "the cache shows the copied bytes";
    dos::seek(out, 0, 0);
    std::string again(expect.size(), 0);
    EXPECT_EQ(dos::read(out, again.data(), 100), 100);
    EXPECT_EQ(again.substr(0, 100), expect.substr(0, 100)) << "through the handle that copied";
    // At the end of the source: what is left, then nothing.
    dos::seek(out, 0, 2);
    ASSERT_EQ(dos::seek(in, int32_t(text.size() - 10), 0), int64_t(text.size() - 10));
    EXPECT_EQ(dos::copyFile(in, out, 50), 10);
    EXPECT_EQ(dos::copyFile(in, out, 50), 0);
    dos::close(in);
    dos::close(out);
    EXPECT_TRUE(slurp(c / "DST") == expect + text.substr(text.size() - 10));
}

TEST_F(DosTest, CopyFileAtAnyPlaceInAPage) {
    // In the kernel where both stand at the same place in a page, through
    // the buffer elsewhere; more than one stretch of 8 MiB either way.
    const std::string text = pattern(9 * 1024 * 1024 + 333);
    put(c / "SRC", text);
    struct Case {
        uint32_t from, to, count;
    };
    for (const Case& k : {Case{0, 0, uint32_t(text.size())}, Case{5, 4101, 100000}, Case{1000, 3, 200000},
                          Case{7, 0, 9 * 1024 * 1024}, Case{4096, 8192, 8 * 1024 * 1024 + 1}}) {
        put(c / "DST", std::string(k.to, '-'));
        const int in = dos::open("SRC", kOpenRead);
        const int out = dos::open("DST", kOpenReadWrite);
        dos::seek(in, int32_t(k.from), 0);
        dos::seek(out, int32_t(k.to), 0);
        EXPECT_EQ(dos::copyFile(in, out, k.count), long(k.count)) << k.from << " " << k.to;
        dos::close(in);
        dos::close(out);
        EXPECT_TRUE(slurp(c / "DST") == std::string(k.to, '-') + text.substr(k.from, k.count)) << k.from << " " << k.to;
    }
}

TEST_F(DosTest, CopyFileRefusalsLeaveEverythingAsItWas) {
    put(c / "SRC", pattern(5000));
    put(c / "DST", "old");
    const int in = dos::open("SRC", kOpenRead);
    const int out = dos::open("DST", kOpenReadWrite);
    const int writeOnly = dos::open("SRC", kOpenWrite);
    const int readOnly = dos::open("DST", kOpenRead);
    const int nul = dos::open("NUL", kOpenReadWrite);
    const int same = dos::open("SRC", kOpenReadWrite);
    ASSERT_GE(same, 0);
    dos::seek(same, 100, 0);
    struct Case {
        int from, to;
        long result;
    };
    for (const Case& k : {Case{in, nul, -kInvalidFunction}, Case{nul, out, -kInvalidFunction},
                          Case{writeOnly, out, -kAccessDenied}, Case{in, readOnly, -kAccessDenied},
                          Case{in, 99, -kInvalidHandle}, Case{in, same, -kInvalidFunction}}) {
        EXPECT_EQ(dos::copyFile(k.from, k.to, 1000), k.result) << k.from << " " << k.to;
        EXPECT_EQ(dos::seek(in, 0, 1), 0);
    }
    EXPECT_EQ(dos::seek(same, 0, 1), 100) << "overlapping in one file: refused, nothing moved";
    EXPECT_EQ(slurp(c / "DST"), "old");
    EXPECT_TRUE(slurp(c / "SRC") == pattern(5000));
}

TEST_F(DosTest, CopyFileMeetsTheFaultRules) {
    const std::string text = pattern(10000);
    put(c / "SRC", text);
    struct Case {
        const char* rules;
        long result;
    };
    for (const Case& k : {Case{"read#1=5", -5}, Case{"write#1=30", -30}, Case{"diskfull=777", 777},
                          Case{"diskfull=0", 0}, Case{"read#2=5", 4000}}) {
        put(c / "DST", "");
        const int in = dos::open("SRC", kOpenRead);
        const int out = dos::open("DST", kOpenReadWrite);
        ASSERT_TRUE(faults::configure(k.rules));
        EXPECT_EQ(dos::copyFile(in, out, 4000), k.result) << k.rules;
        faults::configure("");
        const size_t copied = k.result > 0 ? size_t(k.result) : 0;
        EXPECT_EQ(dos::seek(in, 0, 1), int64_t(copied)) << k.rules;
        dos::close(in);
        dos::close(out);
        EXPECT_TRUE(slurp(c / "DST") == text.substr(0, copied)) << k.rules;
    }
}
