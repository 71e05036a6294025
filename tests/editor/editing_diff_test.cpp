// Random edits and undos on texts larger than the block cache, two windows
// on one file and one on another, compared after every step with a plain
// string model of each text and of the change log.
#include <cstdio>
#include <random>
#include <sstream>
#include <vector>

#include "editing_fixture.h"
#include "editor/text/linemarks.h"
#include "editor/editing/typing.h"
#include "editor/editing/undo.h"

namespace mvqn::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kSanitized = 1;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test for the feature is nested because a preprocessor that lacks __has_feature could not
// parse the call, even behind a defined() joined with &&.
constexpr int kSanitized = 1;
#else
constexpr int kSanitized = 0;
#endif
#else
constexpr int kSanitized = 0;
#endif

// options() gives the editor's change log the same number of slots, so both rings drop their
// oldest entry at the same moment. Six is few enough that long runs wrap constantly.
constexpr int kRing = 6;

// One change as the model logs it. kind is 1 for typing, 2 for a deletion, 3 for the insertion
// half of a move, 4 for pasted, copied or put back text, and 0 for a slot not yet used. file
// indexes Model::text; it is not the editor's fileId.
struct ModelEntry {
    int kind = 0, file = -1;
    int32_t pos = 0;
    std::string text;
};

// The expected state: both texts, the cut buffer and a ring of changes. logIndex is the newest
// entry and depth says how many entries an undo may still take back. Only depth stops an undo,
// since entries already undone stay in their slots.
struct Model {
    std::string text[2];
    ModelEntry log[kRing];
    int logIndex = 1, depth = 0;
    std::string cut;

    int before(int i) const { return i == 0 ? kRing - 1 : i - 1; }
    // Advances first, then writes, so from slot 5 the next entry lands in slot 0 over the oldest
    // one. depth stops growing at the ring size.
    void record(int kind, int file, int32_t pos, const std::string& t) {
        logIndex = (logIndex + 1) % kRing;
        log[logIndex] = ModelEntry{kind, file, pos, t};
        if (depth < kRing) ++depth;
    }
    // Leaves the entries in place, so a later reversal or repeat can still find whatever logIndex
    // then points at.
    void stepBack(int n) {
        for (int i = 0; i < n; ++i) logIndex = before(logIndex);
        depth = depth > n ? depth - n : 0;
    }
    // deleteRange on first..last of file: the removed text ("" when nothing).
    std::string erase(int file, int32_t first, int32_t last, bool logged) {
        std::string& t = text[file];
        const int32_t len = int32_t(t.size());
        // The range is inclusive and is cut to the text: with 6 characters, 3..50 becomes 3..5 and
        // three go. A range that begins at the end removes and logs nothing.
        if (first < 0) first = 0;
        if (last >= len) {
            if (first >= len) return "";
            last = len - 1;
        }
        // An entry whose text was rubbed out to nothing gives last = first - 1 and ends here, so
        // undoing it neither changes the text nor logs a deletion.
        if (last < first) return "";
        std::string removed = t.substr(size_t(first), size_t(last - first + 1));
        t.erase(size_t(first), removed.size());
        if (logged) record(2, file, first, removed);
        return removed;
    }
    // Logs nothing; callers record the insertion themselves, because its kind and its logged
    // position differ from case to case.
    void insert(int file, int32_t pos, const std::string& s) {
        if (pos > int32_t(text[file].size())) pos = int32_t(text[file].size());
        text[file].insert(size_t(pos), s);
    }
};

// Drives the editor and the model side by side. Each step picks an operation, applies it to both
// and notes it in trail; quickCheck and fullCheck then compare the two. The step methods read
// selFirst, selLast and the log's state before calling the editor, since the call changes them.
class EditingDiff : public EditingTest {
protected:
    // Runs before the text store starts. Indenting, overtyping and wrapping are kept out of play
    // because the model inserts just the character typed or a line end.
    void options() override {
        buffers = 5;
        undoSize = kRing;
        autoIndent = 0;
        overType = 0;
        rightMargin = 999;
    }

    Window* win[3] = {};
    // Windows 0 and 1 share ONE.TXT, so an edit through either one must show up in the same model
    // text.
    int fileOf(const Window* w) const { return w == win[2] ? 1 : 0; }
    Model m;
    std::mt19937 rng;
    std::ostringstream trail;   // the steps of the running sequence, for a reproducer

    // A number from 0 to n - 1; n must be above 0. The generator's output is fixed by the C++
    // standard and the plain remainder keeps it so, which lets a seed replay the same choices with
    // any library.
    int pick(int n) { return int(rng() % uint32_t(n)); }

    static std::string fixture(std::mt19937& r, int size) {
        std::string s;
        while (int(s.size()) < size) {
            const int words = int(r() % 12);
            for (int i = 0; i < words; ++i) {
                const int len = 1 + int(r() % 7);
                for (int k = 0; k < len; ++k) s += char('a' + r() % 26);
                s += r() % 9 == 0 ? ", " : " ";
            }
            // Lone line feeds are mixed with CR LF pairs in one text, so that backspace, paste and
            // the line walks meet both.
            s += r() % 4 == 0 ? "\n" : "\r\n";
        }
        return s;
    }

    void open(uint32_t seed) {
        // A generator of its own, so building the texts takes nothing from the sequence that
        // chooses the steps.
        std::mt19937 r(seed);
        m = Model{};
        m.text[0] = fixture(r, 6000 + int(r() % 3000));
        m.text[1] = fixture(r, 5500 + int(r() % 2000));
        writeFile("ONE.TXT", m.text[0]);
        writeFile("TWO.TXT", m.text[1]);
        win[0] = createWindow("ONE.TXT", 1, 0, 6, 39, placeAtFront, drawWindowNow);
        // Overlaps the first window in rows 4 to 6 and columns 30 to 39, so edits also redraw
        // partly covered text.
        win[1] = createWindow("ONE.TXT", 4, 30, 9, 79, placeAtFront, drawWindowNow);
        win[2] = createWindow("TWO.TXT", 10, 0, 15, 79, placeAtFront, drawWindowNow);
        ASSERT_TRUE(win[0] && win[1] && win[2]);
        ASSERT_EQ(win[0]->fileId, win[1]->fileId);
        // Typing looks for keys typed ahead: idle script lines answer those looks.
        std::string idle;
        for (int i = 0; i < 25000; ++i) idle += "wait 0\n";
        ASSERT_TRUE(host->queue(idle));
    }

    int32_t lengthOf(int f) const { return int32_t(m.text[f].size()); }

    // A random selection: mostly a caret, sometimes a range, now and then at the end.
    void randomSelection(Window* w) {
        const int f = fileOf(w);
        const int32_t len = lengthOf(f);
        // len + 1 lets the caret stand just after the last character. An empty text gives 0.
        int32_t a = len ? pick(len + 1) : 0;
        int32_t b = a;
        // A third of the selections are ranges, and one in eight of those may span up to 600
        // characters. b can pass the end of the text, which exercises the clamping. Ends are
        // inclusive, so a caret (a == b) still covers one character for a deletion.
        if (pick(3) == 0) b = a + pick(pick(8) == 0 ? 600 : 40);
        select(w, a, b);
        trail << " sel(" << (w - windowTable) << "," << a << "," << b << ")";
    }

    // Brings the model's log in line with a typed character. Whether typing grows the newest entry
    // or starts another is read from the editor's log; idx0 and count0 are its index and count
    // from before the key.
    void typed(const std::string& inserted, int f, int32_t at, int16_t idx0, int32_t count0) {
        // The run grew when the index stood still and the count rose by what was typed, for
        // example from 3 to 5 for a CR LF. That is accepted only if the model's newest entry is
        // typing in this file that ends exactly at the caret.
        if (logIndex == idx0 && changeLog[idx0].count == count0 + int32_t(inserted.size())) {
            ModelEntry& e = m.log[m.logIndex];
            ASSERT_EQ(e.kind, 1) << "a typing run grew an entry that is not one";
            ASSERT_EQ(e.file, f);
            ASSERT_EQ(e.pos + int32_t(e.text.size()), at);
            e.text += inserted;
        } else if (logIndex == int16_t((idx0 + 1) % kRing) && changeLog[logIndex].count == 1 &&
                   inserted.size() == 2) {
            // CR then LF: a new run for the CR that the LF grew.
            m.record(1, f, at, inserted);
        } else {
            m.record(1, f, at, inserted);
        }
    }

    void stepType(Window* w) {
        const int f = fileOf(w);
        // One key in ten is Enter. The string holds 29 characters, so pick(29) stays clear of its
        // terminator.
        int c = pick(10) == 0 ? '\r' : "abcdefghijklmnopqrstuvwxyz ,."[pick(29)];
        const int32_t at = selFirst > lengthOf(f) ? lengthOf(f) : selFirst;
        trail << " type(" << c << ")";
        const int16_t idx0 = logIndex;
        const int32_t count0 = changeLog[idx0].count;
        typeChar(c, 1);
        // Enter inserts what the window's line end setting asks for, whatever the neighbouring
        // lines use. The model inserts before the selection and removes nothing, even when a range
        // is selected.
        const bool unix = (w->lineEnds & kUnixLineEnds) != 0;
        const std::string inserted = c == '\r' ? (unix ? "\n" : "\r\n") : std::string(1, char(c));
        m.insert(f, at, inserted);
        typed(inserted, f, at, idx0, count0);
        ASSERT_EQ(selFirst, at + int32_t(inserted.size()));
    }

    // Two outcomes are allowed. A rubout shortens the newest typing entry and logs nothing new;
    // any other backspace is a logged deletion. The editor's log tells which one happened.
    void stepBackspace(Window* w) {
        const int f = fileOf(w);
        const int32_t at = selFirst > lengthOf(f) ? lengthOf(f) : selFirst;
        trail << " bs";
        const int16_t idx0 = logIndex;
        const int32_t count0 = changeLog[idx0].count;
        typeChar(8, 1);
        if (at == 0) return;
        if (logIndex == idx0 && changeLog[idx0].kind == ChangeKind::typed &&
            changeLog[idx0].count == count0 - 1) {
            ModelEntry& e = m.log[m.logIndex];
            ASSERT_EQ(e.kind, 1);
            ASSERT_EQ(e.pos + int32_t(e.text.size()), at) << "rubout outside the typing run";
            // A rubout takes one character, so taking a line feed this way could leave its
            // carriage return behind.
            ASSERT_NE(m.text[f][size_t(at - 1)], '\n');
            e.text.pop_back();
            m.text[f].erase(size_t(at - 1), 1);
            return;
        }
        int32_t first = at - 1;
        // A CR LF pair goes as a unit: in "ab\r\ncd" with the caret at 4, first moves from 3 to 2
        // and characters 2..3 are removed.
        if (m.text[f][size_t(first)] == '\n' && first > 0 && m.text[f][size_t(first - 1)] == '\r') --first;
        m.erase(f, first, at - 1, true);
    }

    // The cast matters: isalnum is undefined for negative values, which a plain char may hold.
    static bool word(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
    static bool blank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
    static bool control(unsigned char c) { return c < 32 || c == 127; }

    // Passes blanks and line ends backwards, then one run of either word characters or
    // punctuation; a control character stops it. In "one two  " with the caret at 9, p goes to 7,
    // then to 4, leaving "one ". The model's text is still the old one after typeChar, so t can be
    // scanned then.
    void stepDeleteWord(Window* w) {
        const int f = fileOf(w);
        const std::string& t = m.text[f];
        const int32_t at = selFirst > lengthOf(f) ? lengthOf(f) : selFirst;
        trail << " delword";
        typeChar(127, 1);
        int32_t p = at;
        while (p > 0 && blank(t[size_t(p - 1)])) --p;
        if (p > 0) {
            const char c = t[size_t(p - 1)];
            if (word(c))
                while (p > 0 && word(t[size_t(p - 1)])) --p;
            else if (!control(static_cast<unsigned char>(c)))
                while (p > 0 && !word(t[size_t(p - 1)]) && !blank(t[size_t(p - 1)]) &&
                       !control(static_cast<unsigned char>(t[size_t(p - 1)])))
                    --p;
        }
        if (p < at) m.erase(f, p, at - 1, true);
    }

    // A caret on the line feed of a CR LF pair pastes before the carriage return, so the pair is
    // not split: in "one two\r\n" position 8 becomes 7.
    int32_t modelPastePosition(int f, int32_t pos) const {
        const std::string& t = m.text[f];
        if (pos > 0 && pos < int32_t(t.size()) && t[size_t(pos)] == '\n' && t[size_t(pos - 1)] == '\r') --pos;
        return pos;
    }

    void stepTransfer(int move) {
        Window* src = selWindow;
        Window* dst = win[pick(3)];
        const int sf = fileOf(src), df = fileOf(dst);
        int32_t first = selFirst, last = selLast;
        const int32_t dstPos = pick(lengthOf(df) + 1);
        trail << (move ? " move(" : " copy(") << (dst - windowTable) << "," << dstPos << ")";
        transferText(src, first, last, dst, dstPos, move);
        // A move into its own selection is refused and changes nothing. Both ends count as inside;
        // last + 1 does not.
        if (move && sf == df && first <= dstPos && dstPos <= last) return;
        const int32_t len = lengthOf(sf);
        if (last >= len) {
            if (first >= len) return;
            last = len - 1;
        }
        const std::string t = m.text[sf].substr(size_t(first), size_t(last - first + 1));
        // The insertion is logged before the deletion. A deletion preceded by an entry of kind 3
        // is how stepUndo recognises a move.
        m.record(move ? 3 : 4, df, dstPos, t);
        int32_t at = dstPos;
        if (move) {
            m.erase(sf, first, last, true);
            m.cut = t;
            // Within one file the two halves shift each other. Moving 3..5 of "abcDEF" to 0 logs
            // the deletion at 3 + 3 = 6, its place once the copy is in. Moving 0..2 to 6 inserts
            // at 6 - 3 = 3, while the log keeps 6. Undo puts the deleted text back first and then
            // removes the copy, so both positions fit.
            if (sf == df) {
                if (dstPos <= first)
                    m.log[m.logIndex].pos += int32_t(t.size());
                else
                    at -= int32_t(t.size());
            }
        }
        m.insert(df, at, t);
    }

    // With asNew 0 this takes changes back and steps the log back; with asNew 1 it makes the
    // opposite change and logs that as a new one, regardless of depth.
    void stepUndo(int asNew) {
        trail << (asNew ? " reverse" : " undo");
        undoChange(asNew);
        ModelEntry& e = m.log[m.logIndex];
        if (e.kind == 0 || (!asNew && m.depth < 1)) return;
        const ModelEntry d = m.log[m.before(m.logIndex)];
        const bool dUsable = asNew || m.depth >= 2;
        // Copies, so that the records written below cannot alter the change being reversed.
        const ModelEntry entry = e;
        if (entry.kind == 1) {
            // Typing that took the place of deleted text is undone together with that deletion.
            // For "red fox" turned into "red cat", "cat" is removed at 4, "fox" returns and the
            // log steps back by two.
            const bool paired = dUsable && d.kind == 2 && d.pos == entry.pos && d.file == entry.file;
            m.erase(entry.file, entry.pos, entry.pos + int32_t(entry.text.size()) - 1, asNew);
            if (!asNew) m.stepBack(paired ? 2 : 1);
            if (paired) {
                // Logged as typing right after the deletion above, so the reversal forms such a
                // pair itself and a second reversal swaps the texts again.
                if (asNew) m.record(1, d.file, entry.pos, d.text);
                m.insert(entry.file, entry.pos, d.text);
            }
        } else if (entry.kind == 2) {
            if (asNew) m.record(4, entry.file, entry.pos, entry.text);
            const int added = m.logIndex;
            m.insert(entry.file, entry.pos, entry.text);
            if (!asNew) m.stepBack(1);
            if (d.kind == 3) {
                // The text put back becomes the first half of a move, with the deletion logged
                // next as its second half, so this reversal can be reversed as one.
                if (asNew) m.log[added].kind = 3;
                m.erase(d.file, d.pos, d.pos + int32_t(d.text.size()) - 1, asNew);
                if (!asNew) m.stepBack(1);
            }
        } else if (entry.kind == 4) {
            m.erase(entry.file, entry.pos, entry.pos + int32_t(entry.text.size()) - 1, asNew);
            if (!asNew) m.stepBack(1);
        }
    }

    void stepRepeat(Window* w) {
        const int f = fileOf(w);
        trail << " repeat";
        const int32_t first = selFirst, last = selLast;
        repeatInsertion();
        // Looks for the newest insertion, passing deletions. guard ends the walk when all six
        // slots hold deletions; an insertion found after five of them still leaves guard at 1.
        int i = m.logIndex, guard = kRing;
        while (m.log[i].kind == 2 && guard-- > 0) i = m.before(i);
        if (guard <= 0 || m.log[i].kind == 0) return;
        // The copies are needed: with five deletions after the insertion, its slot is the very one
        // the logged erase below overwrites.
        const ModelEntry e = m.log[i];
        const ModelEntry d = m.log[m.before(i)];
        int32_t at = first;
        // If the insertion had replaced deleted text at its place, the repeat replaces the current
        // selection too; otherwise it just inserts.
        if (d.kind == 2 && d.pos == e.pos && d.file == e.file) m.erase(f, first, last, true);
        if (at > lengthOf(f)) at = lengthOf(f);
        m.record(e.kind == 1 ? 1 : 4, f, at, e.text);
        m.insert(f, at, e.text);
    }

    // Out of 100 draws 40 type or rub out, 18 undo or reverse, 6 repeat, and the rest delete,
    // copy, paste, exchange or transfer.
    void step() {
        Window* w = win[pick(3)];
        const int op = pick(100);
        // Typing runs: mostly at the caret the previous step left.
        if (op < 40) {
            // The selection is kept five times in six, so that successive keys form runs that grow
            // one log entry.
            if (!selWindow || pick(6) == 0) randomSelection(w);
            Window* sw = selWindow;
            const int kind = pick(10);
            if (kind < 7) stepType(sw);
            else if (kind < 9) stepBackspace(sw);
            else stepDeleteWord(sw);
            return;
        }
        randomSelection(w);
        const int f = fileOf(w);
        if (op < 47) {
            trail << " cut";
            // The model goes first because deleteRange moves the selection. A cut that finds no
            // text keeps the old cut buffer.
            const std::string t = m.erase(f, selFirst, selLast, true);
            if (!t.empty()) m.cut = t;
            deleteRange(w->fileId, 1, DeleteMode::logAndCut);
        } else if (op < 52) {
            trail << " delete";
            m.erase(f, selFirst, selLast, true);
            deleteRange(w->fileId, 1, DeleteMode::log);
        } else if (op < 57) {
            trail << " copy";
            int32_t first = selFirst, last = selLast;
            const int32_t len = lengthOf(f);
            if (last >= len) last = len - 1;
            if (first < len) m.cut = m.text[f].substr(size_t(first), size_t(last - first + 1));
            copySelection(w, selFirst, selLast);
        } else if (op < 65) {
            trail << " paste";
            const int32_t at = modelPastePosition(f, selFirst);
            pasteCut();
            // Logged even when the cut buffer is empty, so a later undo uses up that entry without
            // changing the text.
            m.record(4, f, at, m.cut);
            m.insert(f, at, m.cut);
        } else if (op < 69) {
            trail << " exchange";
            const int32_t first = selFirst;
            if (first >= lengthOf(f)) {
                exchangeWithCut();
                return;
            }
            // Saved first, since the next line replaces the cut buffer with the text removed. The
            // exchange logs a deletion and a kind 4 insertion, which take two undos.
            const std::string old = m.cut;
            m.cut = m.erase(f, first, selLast, true);
            m.record(4, f, first, old);
            m.insert(f, first, old);
            exchangeWithCut();
        } else if (op < 76) {
            stepTransfer(pick(2));
        } else if (op < 88) {
            stepUndo(0);
        } else if (op < 94) {
            stepUndo(1);
        } else {
            stepRepeat(w);
        }
    }

    // Cheap checks after every step.
    void quickCheck() {
        for (int f = 0; f < 2; ++f) {
            const int16_t id = win[f == 0 ? 0 : 2]->fileId;
            ASSERT_EQ(fileLength(id), lengthOf(f)) << "file " << f;
            const FileDesc& d = fileTable[id];
            ASSERT_TRUE(d.cachedPiece != nullptr);
            // The ends are inclusive, so an empty piece has pieceEnd one below pieceStart.
            ASSERT_EQ(d.pieceEnd - d.pieceStart + 1, d.cachedPiece->length);
            if (lengthOf(f) > 0) {
                // This draws from the same generator as the steps, whereas fullCheck draws
                // nothing. Changing how often fullCheck runs therefore replays the same choices.
                const int32_t p = pick(lengthOf(f));
                ASSERT_EQ(char(getChar(id, p)), m.text[f][size_t(p)]) << "file " << f << " at " << p;
            }
        }
    }

    // Every read path against the model, the pieces and caches, the windows' top lines.
    void fullCheck() {
        for (int f = 0; f < 2; ++f) {
            const int16_t id = win[f == 0 ? 0 : 2]->fileId;
            const std::string& t = m.text[f];
            ASSERT_EQ(textOf(id), t) << "file " << f << " through forward spans";
            std::string back;
            uint8_t *a, *b;
            // Walks from the last character to the first; each span is put in front of what was
            // gathered, and pos drops by the span's length.
            for (int32_t pos = int32_t(t.size()) - 1; pos >= 0 && getSpan(id, pos, a, b, 1) == 0;
                 pos -= int32_t(b - a) + 1)
                back.insert(0, reinterpret_cast<char*>(a), size_t(b - a) + 1);
            ASSERT_EQ(back, t) << "file " << f << " through backward spans";
            for (int32_t i = 0; i < int32_t(t.size()); i += 7)
                ASSERT_EQ(char(getChar(id, i)), t[size_t(i)]) << "file " << f << " getChar " << i;
            // Line walks.
            std::vector<int32_t> starts{0};
            // A line feed that ends the text opens no further line in this list.
            for (size_t i = 0; i < t.size(); ++i)
                if (t[i] == '\n' && i + 1 < t.size()) starts.push_back(int32_t(i + 1));
            int32_t pos = 0;
            for (size_t k = 1; k < starts.size(); ++k) {
                int16_t n = 1;
                pos = nextLine(id, pos, n);
                ASSERT_EQ(pos, starts[k]) << "file " << f << " nextLine " << k;
            }
            // Starts where the forward walk stopped, at the last line's start, so pos must not be
            // reset between the loops.
            for (size_t k = starts.size() - 1; k > 0; --k) {
                int16_t n = 1;
                pos = prevLine(id, pos, n);
                ASSERT_EQ(pos, starts[k - 1]) << "file " << f << " prevLine " << k;
            }
            // Pieces add up; the piece cache covers what it claims.
            const FileDesc& d = fileTable[id];
            // cachedAt stays -1 if the cached piece is not in the list, which then fails against
            // pieceStart.
            int32_t sum = 0, cachedAt = -1;
            const Piece* prev = nullptr;
            for (const Piece* p = d.firstPiece; p; p = p->next) {
                ASSERT_EQ(p->prev, prev);
                ASSERT_GE(p->length, 0);
                if (p == d.cachedPiece) cachedAt = sum;
                sum += p->length;
                prev = p;
            }
            ASSERT_EQ(sum, d.length);
            ASSERT_EQ(cachedAt, d.pieceStart) << "file " << f << " piece cache";
            // A negative spanEnd means no span is cached.
            if (d.spanEnd >= 0) {
                ASSERT_LE(d.spanStart, d.spanEnd);
                ASSERT_LT(d.spanEnd, d.length);
                ASSERT_EQ(char(*d.spanAddr), t[size_t(d.spanStart)]) << "span cache";
            }
        }
        for (Window* w : win) {
            const std::string& t = m.text[fileOf(w)];
            // Checked before the next line, which reads the character in front of topPos.
            ASSERT_LE(w->topPos, int32_t(t.size()));
            ASSERT_TRUE(w->topPos == 0 || t[size_t(w->topPos - 1)] == '\n') << "top is a line start";
            int32_t lines = 1;
            for (int32_t i = 0; i < w->topPos; ++i) lines += t[size_t(i)] == '\n';
            ASSERT_EQ(w->topLine, lines) << "window " << (w - windowTable);
        }
    }

    void run(uint32_t seed, int steps, int every) {
        trail.str("");
        rng.seed(seed);
        // Every other sequence with dense line-number checkpoints, so that
        // edits keep, move, drop and lay them down all the time.
        if (seed % 2) setLineMarkSpacing(4, 300);
        open(seed);
        // A fatal assertion leaves just the function it stands in, so the caller has to ask after
        // each call.
        if (HasFatalFailure()) return;
        for (int i = 0; i < steps; ++i) {
            try {
                step();
            } catch (const pc::ProgramExit& e) {
                ADD_FAILURE() << "the editor ended with status " << e.status << " (a message waited for a key?)";
                break;
            }
            if (HasFatalFailure()) break;
            quickCheck();
            if (HasFatalFailure()) break;
            // With every = 250 the full comparison follows steps 249, 499 and so on, and in any
            // case the last one.
            if (i % every == every - 1 || i == steps - 1) fullCheck();
            if (HasFatalFailure()) break;
        }
        if (HasFailure()) {
            std::string steps = trail.str();
            if (steps.size() > 1500) steps = "..." + steps.substr(steps.size() - 1500);
            ADD_FAILURE() << "reproduce with seed " << seed << "; last steps:" << steps;
        }
    }
};

TEST_F(EditingDiff, RandomEditsMatchTheModel) {
    // 1,000,000 steps in all (fewer under the sanitizers, which are slower).
    const int sequences = kSanitized ? 20 : 100;
    const int steps = 10000;
    // EDITING_DIFF_SEED=n runs that one sequence with every check after every step.
    if (const char* one = std::getenv("EDITING_DIFF_SEED")) {
        run(uint32_t(std::atoi(one)), steps, 1);
        return;
    }
    for (int s = 0; s < sequences; ++s) {
        if (s > 0) {
            // SetUp started the editor for the first sequence. Each later one gets a new editor
            // and directory, so its seed alone reproduces it.
            stop();
            start();
        }
        run(uint32_t(1000 + s), steps, 250);
        // Stops at the first sequence that fails, whose seed and last steps run() has just
        // reported.
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace mvqn::test
