#include "editor/text/linemarks.h"

#include <random>

#include "edtext_fixture.h"
#include "editor/text/edits.h"
#include "editor/text/lines.h"
#include "editor/text/scan.h"

namespace mvqn {
namespace {

// Line counts from checkpoints against a plain count of the expected text.
class LineMarks : public EdText {
protected:
    std::string text;
    std::vector<int32_t> after;  // after[k]: the position after line feed k

    void SetUp() override {
        EdText::SetUp();
        setLineMarkSpacing(3, 200);
    }

    int16_t open(const std::string& t, const char* name = "T.TXT") {
        put(name, t);
        text = t;
        int16_t id = openFile(name);
        EXPECT_GE(id, 0);
        return id;
    }
    int32_t plainBefore(int32_t pos) const {
        return int32_t(std::count(text.begin(), text.begin() + std::min<size_t>(size_t(pos), text.size()), '\n'));
    }
    int32_t plainAfter(int32_t k) const { return k <= 0 ? 0 : after[size_t(k)]; }
    // Every position and every line feed number, asked in a scrambled order
    // so that counts start inside, before and beyond the counted part.
    void checkAll(int16_t id, unsigned seed) {
        const int32_t total = plainBefore(int32_t(text.size()));
        after.assign(1, 0);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') after.push_back(int32_t(i + 1));
        std::vector<int32_t> order, before(1, 0);  // before[p]: line feeds in 0 .. p-1
        for (int32_t i = 0; i <= int32_t(text.size()); ++i) order.push_back(i);
        for (char c : text) before.push_back(before.back() + (c == '\n'));
        std::shuffle(order.begin(), order.end(), std::mt19937(seed));
        for (size_t i = 0; i < order.size(); i += 7)
            ASSERT_EQ(lineFeedsBefore(id, order[i]), before[size_t(order[i])]) << "pos " << order[i];
        for (int32_t k = 0; k <= total + 2; k += 1 + k % 5) {
            int32_t got = k;
            const int32_t pos = afterLineFeed(id, got);
            const int32_t want = std::min(k, total);
            ASSERT_EQ(got, want) << "k " << k;
            ASSERT_EQ(pos, want == 0 ? 0 : plainAfter(want)) << "k " << k;
        }
    }
};

std::string randomLines(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) {
        const int n = int(rng() % 40);
        s.append(size_t(n), char('a' + n % 26));
        s += rng() % 9 == 0 ? "\r\n" : "\n";
    }
    return s;
}

TEST_F(LineMarks, CountsAgreeWithAPlainCount) {
    for (const std::string& t : {std::string(""), std::string("\n"), std::string("ab"), std::string("\n\n\nx"),
                                 randomLines(3000, 1), randomLines(100000, 2) + "tail"}) {
        const int16_t id = open(t);
        checkAll(id, unsigned(t.size()));
        closeFile(id, closeDiscard);
    }
}

TEST_F(LineMarks, ThinnedWhenFullStillAgree) {
    // 60000 lines at three lines a mark fill the table more than once.
    std::string t;
    for (int i = 0; i < 60000; ++i) t += i % 3 ? "x\n" : "\n";
    const int16_t id = open(t);
    EXPECT_EQ(lineFeedsBefore(id, int32_t(t.size())), 60000);
    EXPECT_LE(lineMarkCount(id), 4096);
    EXPECT_GT(lineMarkCount(id), 1000);
    checkAll(id, 3);
}

TEST_F(LineMarks, PiecesFromFileAndSpill) {
    const std::string own = randomLines(200000, 4);
    const int16_t id = open(own);
    const std::string added = randomLines(5000, 5);
    const int32_t at = spill(added);
    setPieces(id, {{0, 150000, 50000}, {1, at, int32_t(added.size())}, {0, 0, 150000}, {0, 0, 0}});
    text = own.substr(150000, 50000) + added + own.substr(0, 150000);
    checkAll(id, 6);
}

// An edit announced through the hook keeps the checkpoints before it and
// moves those after it; the counts stay those of the new text.
TEST_F(LineMarks, EditHookKeepsMarksRight) {
    const std::string own = randomLines(40000, 7);
    const int16_t id = open(own);
    ASSERT_EQ(lineFeedsBefore(id, int32_t(own.size())), plainBefore(int32_t(own.size())));
    const int32_t marksBefore = lineMarkCount(id);
    struct Edit {
        int32_t pos, removed;
        std::string inserted;
    } edits[] = {{20000, 0, "one\ntwo\n"}, {8000, 3000, "x"}, {0, 1, "\n\n\n"}, {35000, 10, ""}};
    for (const Edit& e : edits) {
        const std::string before = text;
        const int32_t removedLf = int32_t(std::count(before.begin() + e.pos, before.begin() + e.pos + e.removed, '\n'));
        text = before.substr(0, size_t(e.pos)) + e.inserted + before.substr(size_t(e.pos + e.removed));
        // The new text as one spill piece: what matters here is the hook.
        setPieces(id, {{1, spill(text), int32_t(text.size())}});
        lineMarksEdited(id, e.pos, e.removed, removedLf, int32_t(e.inserted.size()),
                        int32_t(std::count(e.inserted.begin(), e.inserted.end(), '\n')));
        EXPECT_GT(lineMarkCount(id), marksBefore / 3) << "marks were dropped at " << e.pos;
        checkAll(id, unsigned(e.pos));
    }
}

// The edit primitives keep the checkpoints after them, and right: moves
// of a range (the length stays), copies, typing and rubouts, each checked
// against the plain text.
TEST_F(LineMarks, EditPrimitivesKeepCountsRight) {
    const std::string own = randomLines(60000, 13);
    const int16_t id = open(own);
    ASSERT_EQ(lineFeedsBefore(id, int32_t(own.size())), plainBefore(int32_t(own.size())));
    std::mt19937 rng(14);
    for (int step = 0; step < 150; ++step) {
        const int32_t len = int32_t(text.size());
        const int32_t first = int32_t(rng() % uint32_t(len - 60));
        const int32_t n = 1 + int32_t(rng() % 50);
        switch (step % 4) {
        case 0: {  // a range taken out and put back elsewhere
            Piece* cut = unlinkRange(id, first, first + n - 1);
            const std::string moved = text.substr(size_t(first), size_t(n));
            text.erase(size_t(first), size_t(n));
            const int32_t to = int32_t(rng() % uint32_t(text.size() + 1));
            linkCopies(id, cut, to, n);
            text.insert(size_t(to), moved);
            freePieceList(cut);
            break;
        }
        case 1: {  // a copy
            Piece* copy = spillCopy(id, first, n);
            const int32_t to = int32_t(rng() % uint32_t(len + 1));
            linkCopies(id, copy, to, n);
            text.insert(size_t(to), text.substr(size_t(first), size_t(n)));
            freePieceList(copy);
            break;
        }
        default: {  // typing, then a rubout of the last character typed
            const uint8_t c = rng() % 3 ? uint8_t('\n') : uint8_t('t');
            typeInto(id, first, c);
            text.insert(size_t(first), 1, char(c));
            typeInto(id, first + 1, 'u');
            text.insert(size_t(first + 1), 1, 'u');
            if (step % 4 == 3 && takeBack(id, first + 2)) text.erase(size_t(first + 1), 1);
            break;
        }
        }
        ASSERT_EQ(fileLength(id), int32_t(text.size())) << step;
        for (int i = 0; i < 20; ++i) {
            const int32_t pos = int32_t(rng() % uint32_t(text.size() + 1));
            ASSERT_EQ(lineFeedsBefore(id, pos), plainBefore(pos)) << "step " << step << " pos " << pos;
        }
        const int32_t total = plainBefore(int32_t(text.size()));
        for (int i = 0; i < 5; ++i) {
            int32_t k = 1 + int32_t(rng() % uint32_t(total));
            const int32_t at = afterLineFeed(id, k);
            ASSERT_EQ(int32_t(std::count(text.begin(), text.begin() + at, '\n')), k) << step;
            ASSERT_EQ(text[size_t(at - 1)], '\n') << step;
        }
    }
    EXPECT_GT(lineMarkCount(id), 100) << "the checkpoints were dropped instead of kept";
}

// Long ranges inside the counted part are counted from the checkpoints, and
// a count carried with the text moved keeps them all, as a cut and paste does.
TEST_F(LineMarks, LongMovesCarryTheirCount) {
    const std::string own = randomLines(3500000, 21);
    const int16_t id = open(own);
    ASSERT_EQ(lineFeedsBefore(id, int32_t(own.size())), plainBefore(int32_t(own.size())));
    std::mt19937 rng(22);
    for (int step = 0; step < 30; ++step) {
        // Some longer than an edit counts when its count is not known.
        const int32_t n = step % 2 ? 5000 + int32_t(rng() % 60000) : (1 << 20) + int32_t(rng() % 500000);
        const int32_t first = int32_t(rng() % uint32_t(text.size() - size_t(n)));
        const int32_t inRange = int32_t(std::count(text.begin() + first, text.begin() + first + n, '\n'));
        ASSERT_EQ(lineFeedsBetween(id, first, first + n), inRange) << step;
        ASSERT_EQ(knownLineFeeds(id, first, first + n, 0), inRange) << step;
        int32_t carried = -2;
        Piece* cut = unlinkRange(id, first, first + n - 1, &carried);
        ASSERT_EQ(carried, inRange) << step;
        const std::string moved = text.substr(size_t(first), size_t(n));
        text.erase(size_t(first), size_t(n));
        const int32_t to = int32_t(rng() % uint32_t(text.size() + 1));
        linkCopies(id, cut, to, n, carried);
        text.insert(size_t(to), moved);
        freePieceList(cut);
        ASSERT_EQ(lineMarksCounted(id), int32_t(text.size())) << "step " << step << ": the count was dropped";
        // Around the end of the insertion, where a checkpoint is laid down.
        for (int32_t pos : {to + n - 1, to + n, to + n + 1, int32_t(text.find('\n', size_t(to + n)) + 1)})
            ASSERT_EQ(lineFeedsBefore(id, pos), plainBefore(pos)) << "step " << step << " pos " << pos;
        for (int i = 0; i < 4; ++i) {
            const int32_t pos = int32_t(rng() % uint32_t(text.size() + 1));
            ASSERT_EQ(lineFeedsBefore(id, pos), plainBefore(pos)) << "step " << step << " pos " << pos;
        }
    }
    // A range that ends a little beyond the counted part is counted on to
    // its end, and the counted part with it.
    dropLineMarksFrom(id, 200000);
    const int32_t front = lineMarksCounted(id);
    ASSERT_GT(front, 20000);
    EXPECT_EQ(knownLineFeeds(id, front / 2, front + 5000, 1 << 20), plainBefore(front + 5000) - plainBefore(front / 2));
    EXPECT_GE(lineMarksCounted(id), front + 5000);
    // The whole text taken out and put back: still counted whole.
    const int32_t length = fileLength(id);
    ASSERT_EQ(lineFeedsBefore(id, length), plainBefore(length));
    int32_t all = -2;
    Piece* every = unlinkRange(id, 0, length - 1, &all);
    ASSERT_EQ(all, plainBefore(length));
    linkCopies(id, every, 0, length, all);
    freePieceList(every);
    EXPECT_EQ(lineMarksCounted(id), length);
    for (int32_t pos : {length - 1, length - 5000, length / 2})
        ASSERT_EQ(lineFeedsBefore(id, pos), plainBefore(pos)) << pos;
    // Beyond the counted part a long range is not counted on request.
    dropLineMarksFrom(id, 100000);
    EXPECT_EQ(knownLineFeeds(id, 150000, 250000, 1000), -1);
    EXPECT_EQ(knownLineFeeds(id, 150000, 151000, 1000), plainBefore(151000) - plainBefore(150000));
    EXPECT_EQ(lineFeedsBetween(id, 150000, 250000), plainBefore(250000) - plainBefore(150000));
}

TEST_F(LineMarks, DropFromAndUnannouncedChanges) {
    const std::string own = randomLines(50000, 8);
    const int16_t id = open(own);
    ASSERT_EQ(lineFeedsBefore(id, int32_t(own.size())), plainBefore(int32_t(own.size())));
    // Changed after 30000 and announced as a drop from there.
    text = own.substr(0, 30000) + "\n\n" + own.substr(30000);
    setPieces(id, {{1, spill(text), int32_t(text.size())}});
    dropLineMarksFrom(id, 30000);
    EXPECT_LE(lineMarksCounted(id), 30000);
    checkAll(id, 9);
    // Changed without a word: nothing stale is used.
    text = "\n" + text;
    setPieces(id, {{1, spill(text), int32_t(text.size())}});
    checkAll(id, 10);
}

TEST_F(LineMarks, VectorCountMatchesPlainCount) {
    std::mt19937 rng(12);
    std::vector<uint8_t> buf(20000);
    for (auto& b : buf) b = rng() % 4 == 0 ? '\n' : uint8_t(rng());
    for (int32_t start : {0, 1, 31, 33}) {
        for (int32_t n : {0, 1, 31, 32, 33, 8159, 8160, 8161, 19000}) {
            const auto* p = buf.data() + start;
            EXPECT_EQ(countLineFeeds(p, n), int32_t(std::count(p, p + n, '\n'))) << start << "+" << n;
        }
    }
}

TEST_F(LineMarks, RunsWithoutLineFeed) {
    const std::string t = std::string(100000, 'a') + "\n" + std::string(50000, 'b');
    const int16_t id = open(t);
    int32_t a = -1, b = -1;
    EXPECT_FALSE(runWithoutLineFeed(id, 10, a, b));
    noteNoLineFeed(id, 0, 100);  // too short to note
    EXPECT_FALSE(runWithoutLineFeed(id, 10, a, b));
    noteNoLineFeed(id, 0, 40000);
    noteNoLineFeed(id, 30000, 100000);  // joined with the first
    ASSERT_TRUE(runWithoutLineFeed(id, 99999, a, b));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 100000);
    EXPECT_FALSE(runWithoutLineFeed(id, 100000, a, b));
    // Text inserted at 50000 without a line feed: the run is cut there and
    // its tail moves.
    text = t.substr(0, 50000) + "xyz" + t.substr(50000);
    setPieces(id, {{1, spill(text), int32_t(text.size())}});
    lineMarksEdited(id, 50000, 0, 0, 3, 0);
    ASSERT_TRUE(runWithoutLineFeed(id, 49999, a, b));
    EXPECT_EQ(b, 50000);
    ASSERT_TRUE(runWithoutLineFeed(id, 100002, a, b));
    EXPECT_EQ(a, 50003);
    EXPECT_EQ(b, 100003);
}

}  // namespace
}  // namespace mvqn
