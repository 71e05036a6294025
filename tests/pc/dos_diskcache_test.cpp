// The disk cache must never show stale bytes: after each change made through
// any handle, reads through every handle agree with a plain model.
#include <random>

#include "dos_fixture.h"
#include "pc/dos/diskcache.h"
#include "pc/dos/faults.h"

namespace dos = pc::dos;
using namespace pc::dos;  // constants; calls are written dos::

namespace {

std::string pattern(size_t n, unsigned seed) {
    std::string s(n, 0);
    std::mt19937 rng(seed);
    for (char& ch : s) ch = char('a' + rng() % 26);
    return s;
}

// The whole file through handle h, in reads of the given size, front to back.
std::string readFront(int h, uint16_t chunk) {
    dos::seek(h, 0, 0);
    std::string out;
    std::vector<char> buf(chunk);
    for (long n; (n = dos::read(h, buf.data(), chunk)) > 0;) out.append(buf.data(), size_t(n));
    return out;
}

// The same, back to front.
std::string readBack(int h, uint16_t chunk) {
    int64_t size = dos::seek(h, 0, 2);
    std::string out(size_t(size), 0);
    for (int64_t pos = size; pos > 0;) {
        int64_t start = pos > chunk ? pos - chunk : 0;
        dos::seek(h, int32_t(start), 0);
        if (dos::read(h, out.data() + start, uint16_t(pos - start)) != pos - start) return "<short>";
        pos = start;
    }
    return out;
}

}  // namespace

TEST_F(DosTest, CacheSeesWritesThroughAnyHandle) {
    std::string model = pattern(300 * 1024 + 17, 1);  // several blocks and a tail
    put(c / "BIG", model);
    int r = dos::open("BIG", kOpenRead);
    int w = dos::open("big", kOpenReadWrite);
    ASSERT_EQ(readFront(r, 1024), model);
    ASSERT_EQ(readBack(r, 1000), model);

    std::mt19937 rng(7);
    for (int step = 0; step < 300; ++step) {
        int op = int(rng() % 10);
        if (op < 6) {  // a write somewhere, sometimes past the end
            size_t pos = rng() % (model.size() + 70000);
            std::string data = pattern(1 + rng() % 3000, step);
            dos::seek(w, int32_t(pos), 0);
            ASSERT_EQ(dos::write(w, data.data(), uint16_t(data.size())), long(data.size()));
            if (model.size() < pos + data.size()) model.resize(pos + data.size(), '\0');
            model.replace(pos, data.size(), data);
        } else if (op < 7) {  // truncate or extend with a write of 0 bytes
            size_t size = rng() % (model.size() + 70000);
            dos::seek(w, int32_t(size), 0);
            ASSERT_EQ(dos::write(w, "", 0), 0);
            model.resize(size, '\0');
        } else {  // read a piece through the other handle
            size_t pos = rng() % (model.size() + 10);
            uint16_t n = uint16_t(1 + rng() % 5000);
            std::vector<char> buf(n);
            dos::seek(r, int32_t(pos), 0);
            long got = dos::read(r, buf.data(), n);
            std::string want = pos < model.size() ? model.substr(pos, n) : "";
            ASSERT_EQ(std::string(buf.data(), size_t(got < 0 ? 0 : got)), want) << "step " << step;
        }
    }
    EXPECT_EQ(readFront(r, 1024), model);
    EXPECT_EQ(readBack(r, 1024), model);
    EXPECT_EQ(slurp(c / "BIG"), model);
}

TEST_F(DosTest, CacheFollowsCreateRenameAndRemove) {
    put(c / "A", pattern(100000, 2));
    int r = dos::open("A", kOpenRead);
    ASSERT_EQ(readFront(r, 1024), pattern(100000, 2));
    // Create empties the file for every handle on it.
    int w = dos::create("A", 0);
    EXPECT_EQ(readFront(r, 1024), "");
    ASSERT_EQ(dos::write(w, "short", 5), 5);
    EXPECT_EQ(readFront(r, 1024), "short");
    dos::close(w);
    // Renamed: the same file under its new name, with what was written.
    ASSERT_EQ(dos::rename("A", "B"), 0);
    EXPECT_EQ(readAll("B"), "short");
    EXPECT_EQ(readFront(r, 1024), "short");
    // Removed and made again: the new file's bytes, not the old ones.
    ASSERT_EQ(dos::remove("B"), 0);
    put(c / "B", "other");
    EXPECT_EQ(readAll("B"), "other");
    dos::close(r);
    put(c / "C", pattern(70000, 3));
    EXPECT_EQ(readAll("C"), pattern(70000, 3));
    put(c / "C", pattern(70000, 4));  // changed by the host while closed
    EXPECT_EQ(readAll("C"), pattern(70000, 4));
}

TEST_F(DosTest, WritesAreInTheHostFileAtOnce) {
    int h = dos::create("OUT", 0);
    ASSERT_EQ(dos::write(h, "hello", 5), 5);
    EXPECT_EQ(slurp(c / "OUT"), "hello");
    dos::seek(h, 1, 0);
    ASSERT_EQ(dos::write(h, "EL", 2), 2);
    EXPECT_EQ(slurp(c / "OUT"), "hELlo");
}

// Sizes around the block and read-ahead edges, and a file larger than the
// whole cache, read both ways, then grown by a write through another handle.
TEST_F(DosTest, CacheAtBlockEdges) {
    const size_t k = pc::dos::diskcache::kBlockSize;
    const size_t whole = k * pc::dos::diskcache::kBlocks;
    for (size_t size : {size_t(0), size_t(1), k - 1, k, k + 1, 4 * k, 4 * k + 1, 5 * k + 3, 9 * k, whole + 3}) {
        std::string model = pattern(size, unsigned(size));
        put(c / "EDGE", model);
        int r = dos::open("EDGE", kOpenRead);
        int w = dos::open("EDGE", kOpenWrite);
        ASSERT_GE(r, 0);
        EXPECT_EQ(readFront(r, 1000), model) << size;
        EXPECT_EQ(readBack(r, 1000), model) << size;
        std::string tail = pattern(300, 9);
        dos::seek(w, 0, 2);
        ASSERT_EQ(dos::write(w, tail.data(), uint16_t(tail.size())), 300);
        model += tail;
        EXPECT_EQ(readBack(r, 1024), model) << size;
        EXPECT_EQ(readFront(r, 1024), model) << size;
        dos::close(w);
        dos::close(r);
    }
}

namespace {

// The whole file through readInPlace, in views of up to chunk bytes.
std::string viewFront(int h, uint32_t chunk, long& calls) {
    dos::seek(h, 0, 0);
    std::string out;
    calls = 0;
    const uint8_t* v;
    for (long n; (n = dos::readInPlace(h, chunk, v)) > 0; ++calls)
        out.append(reinterpret_cast<const char*>(v), size_t(n));
    return out;
}

}  // namespace

// In-place reads give the same bytes as copying reads, a cache block at a
// time, and see writes made through another handle.
TEST_F(DosTest, InPlaceReadsMatchCopies) {
    const size_t k = pc::dos::diskcache::kBlockSize;
    const size_t whole = k * pc::dos::diskcache::kBlocks;
    for (size_t size : {size_t(0), size_t(1), k - 1, k, k + 1, 5 * k + 3, whole + 3}) {
        std::string model = pattern(size, unsigned(size) + 1);
        put(c / "VIEW", model);
        int r = dos::open("VIEW", kOpenRead);
        int w = dos::open("VIEW", kOpenWrite);
        ASSERT_GE(r, 0);
        long calls = 0;
        EXPECT_EQ(viewFront(r, 1u << 30, calls), model) << size;
        EXPECT_EQ(calls, long((size + k - 1) / k)) << size;  // one view per cache block
        EXPECT_EQ(viewFront(r, 1000, calls), model) << size;
        EXPECT_EQ(readFront(r, 1024), model) << size;
        std::string tail = pattern(300, 9);
        dos::seek(w, int32_t(size / 2), 0);
        ASSERT_EQ(dos::write(w, tail.data(), uint16_t(tail.size())), 300);
        model.resize(std::max(model.size(), size / 2 + 300), '\0');
        model.replace(size / 2, 300, tail);
        EXPECT_EQ(viewFront(r, 1u << 30, calls), model) << size;
        dos::close(w);
        dos::close(r);
    }
}

TEST_F(DosTest, InPlaceReadRefusals) {
    const uint8_t* v = reinterpret_cast<const uint8_t*>("x");
    EXPECT_EQ(dos::readInPlace(77, 10, v), -kInvalidHandle);
    EXPECT_EQ(v, nullptr);
    int con = dos::open("CON", kOpenRead);
    EXPECT_EQ(dos::readInPlace(con, 10, v), -kInvalidFunction);
    put(c / "W", "abc");
    int w = dos::open("W", kOpenWrite);
    EXPECT_EQ(dos::readInPlace(w, 10, v), -kAccessDenied);
    int r = dos::open("W", kOpenRead);
    dos::seek(r, 3, 0);
    EXPECT_EQ(dos::readInPlace(r, 10, v), 0);  // at the end
    ASSERT_TRUE(pc::dos::faults::configure("read=5"));
    dos::seek(r, 0, 0);
    EXPECT_EQ(dos::readInPlace(r, 10, v), -5);
}
