#include <algorithm>
#include <array>
#include <random>

#include "edtext_fixture.h"
#include "editor/text/texterror.h"

namespace mvqn {
namespace {

std::string pattern(size_t n) {
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i) s[i] = char('a' + (i * 7 + i / 26) % 26);
    return s;
}

using BlockCache = EdText;

TEST_F(BlockCache, SpansStopAtPieceAndBlockBoundaries) {
    if (kBlockSize != 1024) GTEST_SKIP() << "measured in 1 KiB blocks (SMALL_BLOCKS build)";
    put("F.TXT", pattern(3000));
    int16_t id = openFile("F.TXT");
    ASSERT_GE(id, 0);
    // Text: 100 bytes from source 1000 (crossing the block boundary at 1024),
    // then 50 from source 2040 (crossing 2048), then 10 from 0.
    setPieces(id, {{0, 1000, 100}, {0, 2040, 50}, {0, 0, 10}});
    struct Case {
        int32_t pos;
        int32_t spanFirst, spanLast;  // the span around pos, as text positions
    } cases[] = {
        {0, 0, 23},      // source 1000..1023
        {23, 0, 23},
        {24, 24, 99},    // source 1024..1099, cut by the piece's end
        {99, 24, 99},
        {100, 100, 107}, // source 2040..2047
        {108, 108, 149}, // source 2048..2089
        {150, 150, 159}, // the last piece, ending with the text
        {159, 150, 159},
    };
    const std::string expect = pattern(3000).substr(1000, 100) + pattern(3000).substr(2040, 50) +
                               pattern(3000).substr(0, 10);
    for (const auto& c : cases) {
        uint8_t *first, *last, *bfirst, *blast;
        ASSERT_EQ(getSpan(id, c.pos, first, last, 0), 0) << c.pos;
        EXPECT_EQ(last - first, c.spanLast - c.pos) << c.pos;
        EXPECT_EQ(char(*first), expect[size_t(c.pos)]) << c.pos;
        fileTable[id].spanEnd = -1;  // the backward answer computed afresh
        ASSERT_EQ(getSpan(id, c.pos, bfirst, blast, 1), 0) << c.pos;
        EXPECT_EQ(blast, first) << "same address both ways at " << c.pos;
        EXPECT_EQ(blast - bfirst, c.pos - c.spanFirst) << c.pos;
    }
    uint8_t *first, *last;
    EXPECT_EQ(getSpan(id, 160, first, last, 0), 1);
    EXPECT_EQ(getSpan(id, -1, first, last, 0), 1);
    EXPECT_EQ(textOf(id), expect);
    EXPECT_EQ(forwardSpans(id), expect);
    EXPECT_EQ(backwardSpans(id), expect);
}

// The same rule for any block size (the SMALL_BLOCKS build runs it on
// 16-byte blocks): a span ends where its piece or its source block ends.
TEST_F(BlockCache, SpansFollowBlocksOfAnySize) {
    const int32_t b = kBlockSize;
    const std::string source = pattern(size_t(4 * b));
    put("F.TXT", source);
    int16_t id = openFile("F.TXT");
    ASSERT_GE(id, 0);
    // Across the first block edge, ending just inside the second block, then
    // four bytes around the second edge and three from the start.
    const std::array<int32_t, 3> pieces[] = {{0, b - 3, b + 5}, {0, 2 * b - 2, 4}, {0, 0, 3}};
    setPieces(id, {pieces[0], pieces[1], pieces[2]});
    std::string expect;
    for (const auto& p : pieces) expect += source.substr(size_t(p[1]), size_t(p[2]));
    int32_t start = 0;
    for (const auto& p : pieces) {
        for (int32_t pos = start; pos < start + p[2]; ++pos) {
            const int32_t src = p[1] + pos - start;
            const int32_t spanFirst = std::max(start, pos - src % b);
            const int32_t spanLast = std::min(start + p[2] - 1, pos + (b - 1 - src % b));
            uint8_t *first, *last;
            fileTable[id].spanEnd = -1;
            ASSERT_EQ(getSpan(id, pos, first, last, 0), 0) << pos;
            EXPECT_EQ(last - first, spanLast - pos) << pos;
            EXPECT_EQ(char(*first), expect[size_t(pos)]) << pos;
            fileTable[id].spanEnd = -1;
            ASSERT_EQ(getSpan(id, pos, first, last, 1), 0) << pos;
            EXPECT_EQ(last - first, pos - spanFirst) << pos;
        }
        start += p[2];
    }
    EXPECT_EQ(forwardSpans(id), expect);
    EXPECT_EQ(backwardSpans(id), expect);
}

TEST_F(BlockCache, EmptyTextHasNoCharacters) {
    put("E.TXT", "");
    int16_t id = openFile("E.TXT");
    ASSERT_GE(id, 0);
    uint8_t *first, *last;
    EXPECT_EQ(getSpan(id, 0, first, last, 0), 1);
    EXPECT_EQ(getChar(id, 0), 0);
    EXPECT_EQ(fileLength(id), 0);
}

class SmallCache : public EdText {
protected:
    void beforeFileio() override { buffers = 5; }
};

TEST_F(SmallCache, RoundRobinReusesEveryBufferInTurn) {
    const std::string text = pattern(8 * kBlockSize + 100 % kBlockSize);
    put("BIG.TXT", text);
    int16_t id = openFile("BIG.TXT");
    ASSERT_GE(id, 0);
    EXPECT_EQ(forwardSpans(id), text);
    EXPECT_EQ(blockReads, 9);
    // Nine blocks through five buffers: the ninth went into buffer 3.
    EXPECT_EQ(nextVictim, 3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(blockHeaders[i].handle, fileTable[id].handle);
    EXPECT_EQ(blockHeaders[3].blockNo, 8);
    EXPECT_EQ(blockHeaders[4].blockNo, 4);
    EXPECT_EQ(backwardSpans(id), text);
    EXPECT_EQ(textOf(id), text);
}

TEST_F(SmallCache, DirtySpillBlocksAreWrittenBackAndReadAgain) {
    const std::string added = pattern(7000);
    int32_t at = spill(added);
    EXPECT_EQ(at, 0);
    // Seven blocks through five buffers: the first two were written back.
    EXPECT_EQ(slurp(spillName).substr(0, 2048), added.substr(0, 2048));
    int16_t id = openFile(nullptr);
    ASSERT_GE(id, 0);
    setPieces(id, {{1, 0, 7000}});
    EXPECT_EQ(forwardSpans(id), added);
    EXPECT_EQ(backwardSpans(id), added);
}

TEST_F(SmallCache, ShortWriteBackIsReportedAndReuseGoesOn) {
    spill(pattern(5 * kBlockSize));
    // Room for less than a block.
    const int room = kBlockSize > 200 ? 100 : kBlockSize / 2;
    ASSERT_TRUE(pc::dos::faults::configure(("diskfull=" + std::to_string(room)).c_str()));
    keys("key Enter");  // the error message waits for a key
    spill("x");         // reuses buffer 0: its dirty block can only be written in part
    EXPECT_EQ(blockHeaders[0].blockNo, 5);
    EXPECT_EQ(blockHeaders[0].dirty, 1);
}

TEST_F(BlockCache, ReadFailureShowsAMessageAndGivesZeros) {
    put("F.TXT", pattern(2000));
    int16_t id = openFile("F.TXT");
    ASSERT_GE(id, 0);
    ASSERT_TRUE(pc::dos::faults::configure("read=5"));
    keys("key Enter");
    EXPECT_EQ(getChar(id, 10), 0);
    // The zeros are not kept: once the disk answers, the text is there again.
    ASSERT_TRUE(pc::dos::faults::configure(""));
    EXPECT_EQ(getChar(id, 10), uint8_t(pattern(2000)[10]));
}

int readFailures = 0;
void countReadFailures(const TextError& e) {
    if (e.fault == TextFault::readFailed) ++readFailures;
}

// A character added to the spill file while the read of its block fails is
// kept in the cache (and later on disk); the bytes before it in that block
// are read again when they are wanted.
TEST_F(SmallCache, AFailedReadNeverLosesSpilledText) {
    struct Case {
        const char* what;
        int32_t before;       // spill bytes already there, written back to disk
        const char* faults;   // while the new text is added
        int rubOut;           // bytes taken back after the first added one, before the rest
    } cases[] = {
        {"the first byte of an empty spill file", 0, "read=30", 0},
        {"a block that starts with the new byte", 6 * kBlockSize, "read=30", 0},
        {"a block written back that the new byte ends", 6 * kBlockSize + 5, "read=30", 0},
        {"only the first read fails", 6 * kBlockSize + 5, "read#1=30", 0},
        {"taken back below the first byte kept, then typed again", 6 * kBlockSize + 5, "read=30", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        initTextStore();
        fs::remove(tmp / "qntemp.add");
        ASSERT_EQ(createSpillFile(), 0);
        setTextReporter(countReadFailures);
        readFailures = 0;
        std::string expect = pattern(size_t(c.before));
        spill(expect);
        // Five other blocks through the five buffers: every spill block is on disk.
        put("F.TXT", pattern(size_t(5 * kBlockSize)));
        int16_t file = openFile("F.TXT");
        ASSERT_EQ(forwardSpans(file), pattern(size_t(5 * kBlockSize)));
        ASSERT_TRUE(pc::dos::faults::configure(c.faults));
        spill("E");
        expect += "E";
        for (int i = 0; i < c.rubOut && spillLength > c.before - 2; ++i) {
            --spillLength;
            expect.pop_back();
        }
        expect += "dit";
        spill("dit");
        EXPECT_GE(readFailures, 1) << "the failed read is said";
        int16_t id = openFile(nullptr);
        ASSERT_GE(id, 0);
        setPieces(id, {{1, 0, int32_t(expect.size())}});
        const int32_t last = int32_t(expect.size()) - 3 - (c.rubOut ? 0 : 1);
        EXPECT_EQ(getChar(id, last), uint8_t(expect[size_t(last)])) << "what was added reads back";
        ASSERT_TRUE(pc::dos::faults::configure(""));
        EXPECT_EQ(forwardSpans(id), expect);
        EXPECT_EQ(backwardSpans(id), expect);
        // Through the disk as well, once every block was written back.
        EXPECT_EQ(forwardSpans(file), pattern(size_t(5 * kBlockSize)));
        EXPECT_EQ(slurp(spillName).substr(0, expect.size()), expect);
        closeFile(id, closeDiscard);
        closeFile(file, closeDiscard);
        setTextReporter(nullptr);
    }
}

// A changed spill block that no write takes and no buffer can keep is lost:
// from then on its bytes fail to read rather than come back as whatever the
// disk held before.
TEST_F(SmallCache, ALostSpillBlockNeverReadsAsText) {
    setTextReporter(countReadFailures);
    readFailures = 0;
    const std::string old = pattern(size_t(2 * kBlockSize));
    spill(old);
    put("F.TXT", pattern(size_t(5 * kBlockSize)));
    int16_t file = openFile("F.TXT");
    forwardSpans(file);  // both spill blocks on disk
    // The same bytes again over a new text: five dirty blocks, then a sixth
    // while no write goes through.
    spillLength = 0;
    ASSERT_TRUE(pc::dos::faults::configure("write=5"));
    const std::string added = std::string(size_t(5 * kBlockSize + 1), 'n');
    spill(added);
    ASSERT_TRUE(pc::dos::faults::configure(""));
    const int32_t failures = blockFailures;
    int16_t id = openFile(nullptr);
    setPieces(id, {{1, 0, int32_t(added.size())}});
    const std::string now = forwardSpans(id);
    EXPECT_GT(blockFailures, failures);
    EXPECT_GE(readFailures, 1);
    EXPECT_EQ(now.find(old.substr(0, 16)), std::string::npos) << "the old bytes are not the text";
    setTextReporter(nullptr);
}

TEST_F(BlockCache, DroppedBlocksAreReadAgain) {
    put("F.TXT", pattern(2000));
    int16_t id = openFile("F.TXT");
    EXPECT_EQ(getChar(id, 1500), uint8_t(pattern(2000)[1500]));
    EXPECT_EQ(blockReads, 1);
    dropFileBlocks(fileTable[id].handle);
    EXPECT_EQ(fileTable[id].spanEnd, -1);
    EXPECT_EQ(getChar(id, 1500), uint8_t(pattern(2000)[1500]));
    EXPECT_EQ(blockReads, 2);
}

}  // namespace
}  // namespace mvqn

namespace mvqn {
namespace {

class TightMemory : public EdText {
protected:
    void configure(pc::Profile& p) override { p.memoryKiB = 40; }
};

TEST_F(TightMemory, FewerBuffersWhenMemoryIsShort) {
    if (kBlockSize != 1024) GTEST_SKIP() << "measured in 1 KiB blocks (SMALL_BLOCKS build)";
    EXPECT_EQ(buffers, 30);  // 50 and then 30 asked; the lowered value stays
    put("F.TXT", std::string(40 * 1024, 'x'));
    int16_t id = openFile("F.TXT");
    EXPECT_EQ(textOf(id), std::string(40 * 1024, 'x'));
    EXPECT_EQ(nextVictim, 9);  // 40 blocks through 30 buffers
}

class NoMemory : public EdText {
protected:
    void configure(pc::Profile& p) override { p.memoryKiB = 12; }
    bool withFileio() override { return false; }
};

TEST_F(NoMemory, BelowTwentyFiveBuffersTheEditorEnds) {
    if (kBlockSize != 1024) GTEST_SKIP() << "measured in 1 KiB blocks (SMALL_BLOCKS build)";
    // Start-up takes the buffers before it reads the catalogue: the report
    // must not depend on it.
    for (bool catalogueRead : {true, false}) {
        SCOPED_TRACE(catalogueRead);
        if (!catalogueRead) initMessages();
        size_t before = host->console().size();
        buffers = 44;  // 44 fails, then 24 fails and is below 25
        try {
            initTextStore();
            FAIL() << "initFileio went on without buffers";
        } catch (const pc::ProgramExit& e) {
            EXPECT_EQ(e.status, 1);
        }
        EXPECT_EQ(host->console().substr(before), "Not enough memory for the file buffers (24320 bytes needed)\r\n");
    }
}

}  // namespace
}  // namespace mvqn

namespace mvqn {
namespace {

// Random piece lists over the file and the spill file, read in random order
// through five buffers, against the plain string they spell.
TEST_F(SmallCache, RandomReadsAgreeWithAModel) {
    std::mt19937 rng(11);
    std::string disk(20000, ' ');
    for (auto& c : disk) c = char('a' + rng() % 26);
    put("D.TXT", disk);
    int16_t id = openFile("D.TXT");
    std::string added(9000, ' ');
    for (auto& c : added) c = char('A' + rng() % 26);
    int32_t at = spill(added);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::array<int32_t, 3>> runs;
        std::string model;
        for (int k = 0; k < 12; ++k) {
            int source = int(rng() % 2);
            const std::string& from = source ? added : disk;
            int32_t length = int32_t(rng() % 1500);
            int32_t start = int32_t(rng() % (from.size() - size_t(length)));
            runs.push_back({source, source ? at + start : start, length});
            model += from.substr(size_t(start), size_t(length));
        }
        FileDesc& f = fileTable[id];
        freePieceList(f.firstPiece);
        Piece* prev = nullptr;
        for (const auto& r : runs) {
            Piece* p = newPiece();
            *p = Piece{PieceSource(r[0]), r[1], r[2], nullptr, prev};
            if (prev)
                prev->next = p;
            else
                f.firstPiece = p;
            prev = p;
        }
        f.length = int32_t(model.size());
        f.cachedPiece = f.firstPiece;
        f.pieceStart = 0;
        f.pieceEnd = f.firstPiece->length - 1;
        f.spanEnd = -1;
        for (int i = 0; i < 400 && !model.empty(); ++i) {
            int32_t pos = int32_t(rng() % model.size());
            uint8_t *first, *last;
            int backward = int(rng() % 2);
            ASSERT_EQ(getSpan(id, pos, first, last, backward), 0);
            const uint8_t* p = backward ? last : first;
            ASSERT_EQ(char(*p), model[size_t(pos)]) << pos;
            // The whole span agrees with the model.
            int32_t from = backward ? pos - int32_t(last - first) : pos;
            ASSERT_EQ(std::string(reinterpret_cast<char*>(first), size_t(last - first) + 1),
                      model.substr(size_t(from), size_t(last - first) + 1));
        }
        ASSERT_EQ(forwardSpans(id), model);
        ASSERT_EQ(backwardSpans(id), model);
    }
}

}  // namespace
}  // namespace mvqn
