// The edge cases of the edit primitives, typing, cut and paste, undo and
// repeat, and paragraph reformat, one window (or two) on small texts.
#include "editing_fixture.h"

#include <cstdio>
#include <vector>

#include "editor/common/commands.h"
#include "editor/core/dispatch.h"
#include "editor/editing/reformat.h"
#include "editor/editing/typing.h"
#include "editor/editing/undo.h"
#include "editor/services/dosio.h"
#include "editor/text/linemarks.h"
#include "editor/text/textsettings.h"

namespace mvqn::test {
namespace {

class Editing : public EditingTest {
protected:
    void options() override {
        autoIndent = 0;
        overType = 0;
        rightMargin = 999;
    }
    void SetUp() override {
        EditingTest::SetUp();
        // Typing looks for keys typed ahead; idle lines answer those looks.
        std::string idle;
        for (int i = 0; i < idleLines(); ++i) idle += "wait 0\n";
        ASSERT_TRUE(host->queue(idle));
    }
    virtual int idleLines() const { return 200; }
    void type(const std::string& s) {
        for (char c : s) typeChar(uint8_t(c), 1);
    }
    const ChangeEntry& newest() const { return changeLog[logIndex]; }
};

// ---- Deleting and inserting --------------------------------------------------

TEST_F(Editing, DeleteAllLeavesOneEmptyPiece) {
    Window* w = fullWindow("abcdef");
    select(w, 0, 5);
    deleteRange(w->fileId, 1, DeleteMode::log);
    const FileDesc& f = fileTable[w->fileId];
    ASSERT_EQ(pieceCount(w->fileId), 1);
    EXPECT_EQ(f.firstPiece->source, PieceSource::spill);
    EXPECT_EQ(f.firstPiece->length, 0);
    EXPECT_EQ(f.length, 0);
    EXPECT_EQ(isModified(w->fileId), 1);
}

TEST_F(Editing, DeleteInsideAPieceKeepsItsEnds) {
    Window* w = fullWindow("abcdefgh");
    select(w, 2, 4);
    deleteRange(w->fileId, 1, DeleteMode::log);
    EXPECT_EQ(textOf(w), "abfgh");
    EXPECT_EQ(pieceCount(w->fileId), 2);
    EXPECT_EQ(newest().kind, ChangeKind::deleted);
    EXPECT_EQ(newest().pos, 2);
    EXPECT_EQ(newest().count, 3);
}

TEST_F(Editing, DeleteInsertedRejoinsPieces) {
    Window* w = fullWindow("abcdefgh");
    select(w, 4, 4);
    type("XY");
    EXPECT_EQ(pieceCount(w->fileId), 3);
    EXPECT_EQ(isModified(w->fileId), 1);
    select(w, 4, 5);
    deleteRange(w->fileId, 1, DeleteMode::log);
    EXPECT_EQ(textOf(w), "abcdefgh");
    EXPECT_EQ(pieceCount(w->fileId), 1);
    EXPECT_EQ(isModified(w->fileId), 0);
}

TEST_F(Editing, DeleteClampsAndResultFlag) {
    struct Case {
        std::string text;
        int32_t first, last;
        std::string after;
        int flag;
    } cases[] = {
        {"abcdef", 3, 50, "abc", 0},                                     // clamped to the last character
        {"abcdef", 6, 9, "abcdef", 0},                                   // begins at the end: nothing
        {std::string(30, 'x'), 0, 18, std::string(11, 'x'), 0},          // 19 characters
        {std::string(30, 'x'), 0, 19, std::string(10, 'x'), 1},          // 20 characters
        {"ab\ncd", 1, 2, "acd", 1},                                      // a line feed
    };
    int n = 0;
    for (const auto& c : cases) {
        Window* w = window("D" + std::to_string(++n) + ".TXT", c.text, 1, 0, 23, 79);
        select(w, c.first, c.last);
        EXPECT_EQ(deleteRange(w->fileId, 1, DeleteMode::log), c.flag) << c.text << " " << c.first;
        EXPECT_EQ(textOf(w), c.after) << c.first;
    }
}

TEST_F(Editing, InsertingAtTheEndsOfTheText) {
    Window* w = fullWindow("abc");
    Piece* list = spillCopy(w->fileId, 0, 2);   // "ab", the spill file's newest bytes
    const int32_t spillBefore = spillLength;
    insertPieces(list, w, 0, 2, 1);
    EXPECT_EQ(textOf(w), "ababc");
    EXPECT_EQ(fileTable[w->fileId].firstPiece->source, PieceSource::spill) << "the inserted piece heads the list";
    EXPECT_EQ(spillLength, spillBefore + 1) << "one unused spill byte after a list ending at its end";
    insertPieces(list, w, 5, 2, 1);
    EXPECT_EQ(textOf(w), "ababcab");
    const Piece* last = fileTable[w->fileId].firstPiece;
    while (last->next) last = last->next;
    EXPECT_EQ(last->length, 0) << "an empty piece follows what was inserted at the end";
    EXPECT_EQ(selFirst, 7);
    // Typing after the inserted copy starts a spill piece of its own.
    const int pieces = pieceCount(w->fileId);
    type("z");
    EXPECT_EQ(textOf(w), "ababcabz");
    EXPECT_EQ(pieceCount(w->fileId), pieces + 1);
    freePieceList(list);
}

TEST_F(Editing, InsertAboveAWindowKeepsLine) {
    std::string text;
    for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\r\n";
    Window* top = window("L.TXT", text, 1, 0, 10, 79);
    Window* below = window("L.TXT", text, 12, 0, 23, 79);
    below->topPos = int32_t(text.find("line 20"));
    below->topLine = 20;
    drawWindow(below);
    select(top, 0, 0);
    type("new\r");
    EXPECT_EQ(below->topLine, 21);
    EXPECT_EQ(below->topPos, int32_t(text.find("line 20")) + 5);
    EXPECT_EQ(textRow(below, 0), "line 20");
    // The window behind shows the edit too.
    EXPECT_EQ(textRow(top, 0), "new");
    EXPECT_EQ(textRow(top, 1), "line 1");
}

// A long text cut and pasted back once its lines are counted: the count
// travels with the cut buffer and the log, so none of it is counted again,
// and every window's line number stays right.
TEST_F(Editing, LongCutAndPasteCarryTheirLineCount) {
    std::string text;
    for (int i = 0; text.size() < 3000000; ++i) text += std::string(size_t(i % 70), 'a' + char(i % 26)) + "\r\n";
    Window* w = window("L.TXT", text, 1, 0, 10, 79);
    Window* below = window("L.TXT", text, 12, 0, 23, 79);
    const int16_t id = w->fileId;
    const auto lineOf = [&text](int32_t pos) { return 1 + int32_t(std::count(text.begin(), text.begin() + pos, '\n')); };
    const auto lineStart = [&text](size_t pos) { return int32_t(text.rfind('\n', pos) + 1); };
    ASSERT_EQ(lineFeedsBefore(id, fileLength(id)), lineOf(int32_t(text.size())) - 1);
    below->topPos = lineStart(2600000);
    below->topLine = lineOf(below->topPos);
    drawWindow(below);
    const int32_t first = lineStart(1000000), last = lineStart(2300000) - 1;
    const int32_t belowTop = below->topPos;
    const auto expectCounted = [&](const std::string& what) {
        EXPECT_EQ(lineMarksCounted(id), fileLength(id)) << what << ": the lines after it were dropped";
        EXPECT_EQ(below->topLine, lineOf(below->topPos)) << what;
    };
    select(w, first, last);
    deleteRange(id, 1, DeleteMode::logAndCut);
    EXPECT_EQ(cutBuffer.lineFeeds, int32_t(std::count(text.begin() + first, text.begin() + last + 1, '\n')));
    EXPECT_EQ(below->topPos, belowTop - (last - first + 1));
    const std::string cutText = text.substr(size_t(first), size_t(last - first + 1));
    text.erase(size_t(first), cutText.size());
    expectCounted("cut");
    select(w, first, first);
    pasteCut();
    text.insert(size_t(first), cutText);
    ASSERT_EQ(textOf(w), text);
    EXPECT_EQ(below->topPos, belowTop);
    expectCounted("paste");
    EXPECT_EQ(w->topLine, lineOf(w->topPos)) << "the window that followed the caret";
    undoChange(0);  // the paste
    text.erase(size_t(first), cutText.size());
    ASSERT_EQ(textOf(w), text);
    expectCounted("undo of the paste");
    undoChange(0);  // the cut
    text.insert(size_t(first), cutText);
    ASSERT_EQ(textOf(w), text);
    expectCounted("undo of the cut");
    EXPECT_EQ(below->topPos, belowTop);
}

// Positions are 32-bit: an edit that would take a text or the spill file
// to 2 GiB is refused whole, with a message (it waits for a key), and
// nothing changes; what still fits goes on working.
TEST_F(Editing, NothingGrowsToTwoGiB) {
    {
        std::ofstream out(dir / "BIG.TXT", std::ios::binary);
        for (int i = 0; i < 40; ++i) out << "line\n";  // the screen stays on these
    }
    std::filesystem::resize_file(dir / "BIG.TXT", uintmax_t(INT32_MAX - 3));  // the rest sparse
    Window* w = window("BIG.TXT", "", 1, 0, 23, 79);
    ASSERT_NE(w, nullptr);
    const int16_t id = w->fileId;
    // Each refusal's message is on the screen when it waits for its key.
    const std::string shot = (dir / "refused.txt").string();
    const auto expectRefusal = [&] { ASSERT_TRUE(host->queue("screen " + shot + "\nkey Esc\n")); };
    const auto refusedWith = [&](const char* what, bool more = true) {
        const std::string line = testsupport::screenRow(shot, 24);
        EXPECT_NE(line.find(what), std::string::npos) << line;
        std::filesystem::remove(shot);
        if (more) expectRefusal();
    };
    expectRefusal();
    select(w, 0, 0);
    type("abcd");
    EXPECT_EQ(fileLength(id), INT32_MAX);
    refusedWith("would grow to 2 GiB");
    EXPECT_EQ(getChar(id, 2), 'c');
    EXPECT_EQ(getChar(id, 3), 'l') << "the fourth character was not typed";
    overType = 1;
    select(w, 1, 1);
    type("z");
    overType = 0;
    EXPECT_EQ(getChar(id, 1), 'b') << "a refused overtype deletes nothing";
    refusedWith("would grow to 2 GiB");
    // A cut and its paste fit; a second paste does not, and logs nothing.
    select(w, 0, 1);
    deleteRange(id, 1, DeleteMode::logAndCut);
    select(w, 0, 0);
    pasteCut();
    EXPECT_EQ(fileLength(id), INT32_MAX);
    const int16_t newest = logIndex;
    pasteCut();
    refusedWith("would grow to 2 GiB");
    EXPECT_EQ(fileLength(id), INT32_MAX);
    EXPECT_EQ(logIndex, newest);
    undoChange(0);
    EXPECT_EQ(fileLength(id), INT32_MAX - 2);
    EXPECT_EQ(getChar(id, 0), 'c') << "undo took back the paste that was made";
    // The spill file full: typing and a copy are refused.
    const int32_t spillWas = spillLength;
    const int32_t cutWas = cutBuffer.count;
    spillLength = INT32_MAX - 1;
    select(w, 0, 0);
    type("q");
    refusedWith("work file is full");
    EXPECT_EQ(fileLength(id), INT32_MAX - 2);
    copySelection(w, 0, 9);
    refusedWith("work file is full", false);
    EXPECT_EQ(cutBuffer.count, cutWas);
    spillLength = spillWas;
    type("q");
    EXPECT_EQ(getChar(id, 0), 'q') << "typing goes on once there is room";
}

// ---- Typing ------------------------------------------------------------------

TEST_F(Editing, TypingRunIsOneEntryOnePiece) {
    Window* w = fullWindow("hello world\r\n");
    select(w, 5, 5);
    const int16_t before = logIndex;
    type("ab");
    EXPECT_EQ(textOf(w), "helloab world\r\n");
    EXPECT_EQ(logIndex, (before + 1) % undoSize);
    EXPECT_EQ(newest().kind, ChangeKind::typed);
    EXPECT_EQ(newest().count, 2);
    EXPECT_EQ(pieceCount(w->fileId), 3);
    const int32_t spill = spillLength;
    type("\b");
    EXPECT_EQ(textOf(w), "helloa world\r\n");
    EXPECT_EQ(newest().count, 1);
    EXPECT_EQ(newest().pieces->length, 1);
    EXPECT_EQ(spillLength, spill - 1);
    EXPECT_EQ(logIndex, (before + 1) % undoSize) << "the rubout logs nothing";
}

TEST_F(Editing, RuboutAfterMovingAwayAndBack) {
    Window* w = fullWindow("hello world\r\n");
    select(w, 5, 5);
    type("ab");
    select(w, 0, 0);
    select(w, 7, 7);
    const int32_t spill = spillLength;
    type("\b");
    EXPECT_EQ(textOf(w), "helloa world\r\n");
    EXPECT_EQ(spillLength, spill - 1) << "the fast path";
    EXPECT_EQ(newest().kind, ChangeKind::typed);
}

TEST_F(Editing, BackspaceCases) {
    struct Case {
        std::string text;
        int32_t caret;
        std::string after;
        int32_t caretAfter;
    } cases[] = {
        {"abc", 0, "abc", 0},           // at the start: nothing
        {"ab\r\ncd", 4, "abcd", 2},     // after a CR LF pair: both go
        {"ab\ncd", 3, "abcd", 2},       // a lone line feed
        {"abc", 2, "ac", 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        Window* w = window("B" + std::to_string(++n) + ".TXT", c.text, 1, 0, 23, 79);
        select(w, c.caret, c.caret);
        type("\b");
        EXPECT_EQ(textOf(w), c.after) << n;
        EXPECT_EQ(selFirst, c.caretAfter) << n;
    }
}

TEST_F(Editing, DeleteWordCases) {
    struct Case {
        std::string text;
        int32_t caret;
        std::string after;
    } cases[] = {
        {"word", 4, ""},                 // the whole word, its first character included
        {"x, ", 3, "x"},                 // blanks, then punctuation
        {"one two  ", 9, "one "},        // blanks, then the word
        {"a\x01\x01", 3, "a\x01\x01"},   // a control character: nothing passed
        {"ab ..\xE9", 6, "ab "},         // punctuation and codes above 127 go together
        {"   ", 3, ""},                  // only blanks: back to the start
    };
    int n = 0;
    for (const auto& c : cases) {
        Window* w = window("W" + std::to_string(++n) + ".TXT", c.text, 1, 0, 23, 79);
        select(w, c.caret, c.caret);
        typeChar(127, 1);
        EXPECT_EQ(textOf(w), c.after) << n;
    }
}

TEST_F(Editing, WrapAtTheRightMargin) {
    rightMargin = 10;
    Window* w = fullWindow("");
    type("abcdefghijkl");
    EXPECT_EQ(textOf(w), "abcdefghij\r\nkl") << "a long word breaks before the character typed last";
    Window* v = window("S.TXT", "", 1, 0, 23, 79);
    select(v, 0, 0);
    type("one two three");
    EXPECT_EQ(textOf(v), "one two \r\nthree") << "after the nearest space";
    EXPECT_EQ(textRow(v, 0), "one two");
    EXPECT_EQ(textRow(v, 1), "three\x04") << "and the end mark";
}

TEST_F(Editing, EnterWithAutoIndentAndUnixEnds) {
    autoIndent = 1;
    Window* w = fullWindow("  \tab");
    select(w, 5, 5);
    type("\r");
    EXPECT_EQ(textOf(w), "  \tab\r\n  \t");
    EXPECT_EQ(selFirst, 10);
    autoIndent = 0;
    Window* u = window("U.TXT", "ab", 1, 0, 23, 79);
    u->lineEnds = 3;
    select(u, 1, 1);
    type("\r");
    EXPECT_EQ(textOf(u), "a\nb");
    EXPECT_EQ(selFirst, 2);
}

TEST_F(Editing, OvertypeReplacesButNotALineEnd) {
    overType = 1;
    Window* w = fullWindow("abc\r\nde");
    select(w, 1, 1);
    type("XY");
    EXPECT_EQ(textOf(w), "aXY\r\nde");
    type("Z");
    EXPECT_EQ(textOf(w), "aXYZ\r\nde") << "at a line end it inserts and deletes nothing";
    select(w, 7, 7);
    type("!");
    EXPECT_EQ(textOf(w), "aXYZ\r\nd!");
    select(w, 8, 8);
    type("?");
    EXPECT_EQ(textOf(w), "aXYZ\r\nd!?") << "at the end of the text nothing to overwrite";
}

TEST_F(Editing, CharacterCodes) {
    struct Case {
        const char* reply;
        bool ok;
        int code;
    } cases[] = {
        {"0x41", true, 'A'}, {"0101", true, 'A'}, {"65", true, 'A'}, {"101", true, 'e'},
        {"0", true, 0},      {"321", true, 65},   {"", false, 0},    {"zz", false, 0},
        {"0x", false, 0},
    };
    for (const auto& c : cases) {
        int code = -1;
        EXPECT_EQ(parseCharCode(c.reply, code), c.ok) << c.reply;
        if (c.ok) {
            EXPECT_EQ(code, c.code) << c.reply;
        }
    }
}

// A short deletion repaints just the caret's row; undo's deletion draws the
// windows whole (the text it takes out may have been typed over more than
// the row the caret is on now).
TEST_F(Editing, UndoRepaintsWholeWindows) {
    struct Case {
        const char* what;
        const char* file;
        bool undo;
        int32_t singleRows;  // rows repainted alone by the deletion
    } cases[] = {
        {"the selection deleted", "D.TXT", false, 1},
        {"the typing taken back", "U.TXT", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (windowList) closeWindow(windowList, closeDiscard, 0);
        Window* w = window(c.file, "first line\r\nsecond line\r\nthird\r\n", 1, 0, 23, 79);
        select(w, 12, 12);
        type("xy");
        select(w, 12, 13);
        const int32_t repaints = singleRowRepaints;
        if (c.undo)
            undoChange(0);
        else
            deleteRange(w->fileId, 1, DeleteMode::log);
        EXPECT_EQ(textOf(w), "first line\r\nsecond line\r\nthird\r\n");
        EXPECT_EQ(singleRowRepaints, repaints + c.singleRows);
        EXPECT_EQ(textRow(w, 1), "second line");
    }
}

TEST_F(Editing, TypingRepaintsOneRow) {
    Window* w = fullWindow("first line\r\nsecond line\r\nthird\r\n");
    select(w, 12, 12);
    type("x");
    const std::string before = host->screenText();
    const int32_t repaints = singleRowRepaints;
    type("y");
    EXPECT_EQ(singleRowRepaints, repaints + 1);
    const std::string after = host->screenText();
    int changedRows = 0;
    for (int r = 0; r < 25; ++r)
        if (before.substr(size_t(r) * 81, 81) != after.substr(size_t(r) * 81, 81)) ++changedRows;
    EXPECT_EQ(changedRows, 1);
    EXPECT_EQ(textRow(w, 1), "xysecond line");
    EXPECT_NE(row(w->top).find('*'), std::string::npos) << "the banner shows the change";
}

class TypeAhead : public Editing {
    int idleLines() const override { return 0; }
};

TEST_F(TypeAhead, IsInsertedAtOnceAndShownOnce) {
    Window* w = fullWindow("ab\r\n");
    select(w, 1, 1);
    ASSERT_TRUE(host->queue("text \"cde\"\nwait 0\nwait 0\n"));
    const int32_t ahead = typeAheadKeys, repaints = singleRowRepaints;
    const int16_t before = logIndex;
    // The keys of one script line arrive together, as if typed ahead, when
    // two looks in a row find nothing.
    uint8_t scan;
    peekKey(scan);
    peekKey(scan);
    ASSERT_EQ(peekKey(scan), 'c');
    typeChar('x', 1);
    EXPECT_EQ(textOf(w), "axcde"
                         "b\r\n");
    EXPECT_EQ(typeAheadKeys, ahead + 3);
    EXPECT_EQ(logIndex, (before + 1) % undoSize);
    EXPECT_EQ(singleRowRepaints, repaints + 2) << "the key's row, then once when the keys typed ahead ran out";
    EXPECT_EQ(textRow(w, 0), "axcdeb");
}

// ---- Cut, copy, paste, exchange, duplicate and extract -------------------------

TEST_F(Editing, CutInOneFilePasteInAnother) {
    Window* a = window("A.TXT", "alpha beta", 1, 0, 11, 79);
    Window* b = window("B.TXT", "xy", 12, 0, 23, 79);
    select(a, 0, 5);
    deleteRange(a->fileId, 1, DeleteMode::logAndCut);
    EXPECT_EQ(cutBuffer.detached, 0);
    select(b, 1, 1);
    pasteCut();
    EXPECT_EQ(textOf(b), "xalpha y");
    EXPECT_EQ(cutBuffer.detached, 1);
    const int32_t spill = spillLength;
    select(b, 0, 0);
    pasteCut();
    EXPECT_EQ(textOf(b), "alpha xalpha y");
    EXPECT_EQ(spillLength, spill) << "the second paste needs no detaching";
    EXPECT_EQ(textOf(a), "beta");
}

TEST_F(Editing, PastePositions) {
    Window* w = fullWindow("one two\r\nthree four\r\n");
    // A line copied in line mode goes to the start of the caret's line.
    setSelUnit(2);
    copySelection(w, 0, 8);
    setSelUnit(0);
    select(w, 14, 14);
    pasteCut();
    EXPECT_EQ(textOf(w), "one two\r\none two\r\nthree four\r\n");
    // On the line feed of a CR LF pair the text goes before the CR.
    cutBuffer.selMode = 0;
    copySelection(w, 0, 2);
    select(w, 8, 8);
    pasteCut();
    EXPECT_EQ(textOf(w), "one twoone\r\none two\r\nthree four\r\n");
}

TEST_F(Editing, ExtractBeforeSelectionUndo) {
    const std::string text = "aaa bbb ccc";
    Window* w = fullWindow(text);
    select(w, 0, 0);
    extractCommand();
    EXPECT_EQ(extractMode, 1);
    select(w, 8, 10);
    extractCommand();
    EXPECT_EQ(extractMode, 0);
    EXPECT_EQ(textOf(w), "cccaaa bbb ");
    undoChange(0);
    EXPECT_EQ(textOf(w), text) << "one undo takes back both halves";
    showCatalogueMessage(0, kMsgInfo);
    undoChange(0);
    EXPECT_EQ(textOf(w), text);
}

TEST_F(Editing, ExtractIntoItselfIsRefused) {
    Window* w = fullWindow("aaa bbb ccc");
    select(w, 5, 5);
    extractCommand();
    select(w, 4, 6);
    extractCommand();
    EXPECT_EQ(textOf(w), "aaa bbb ccc");
    EXPECT_NE(row(24).find("Cannot move text into itself"), std::string::npos);
}

TEST_F(Editing, DuplicateAcrossFiles) {
    Window* a = window("A.TXT", "alpha", 1, 0, 11, 79);
    Window* b = window("B.TXT", "xy", 12, 0, 23, 79);
    select(b, 1, 1);
    duplicateCommand();
    select(a, 0, 2);
    duplicateCommand();
    EXPECT_EQ(textOf(b), "xalpy");
    EXPECT_EQ(textOf(a), "alpha");
    EXPECT_EQ(selWindow, b);
    EXPECT_EQ(selFirst, 4);
    // Escape after a first press ends the mode without copying.
    duplicateCommand();
    EXPECT_TRUE(endDuplicateExtract());
    EXPECT_FALSE(endDuplicateExtract());
}

TEST_F(Editing, ExchangeWithTheCutBuffer) {
    Window* w = fullWindow("one two");
    copySelection(w, 0, 2);
    select(w, 4, 6);
    exchangeWithCut();
    EXPECT_EQ(textOf(w), "one one");
    EXPECT_EQ(cutBuffer.count, 3);
    select(w, 7, 7);
    exchangeWithCut();
    EXPECT_EQ(textOf(w), "one one") << "at the end of the text nothing happens";
    // Undo takes the exchanged text out, then brings the selection back.
    select(w, 0, 0);
    undoChange(0);
    EXPECT_EQ(textOf(w), "one ");
    undoChange(0);
    EXPECT_EQ(textOf(w), "one two");
}

// ---- Undo and repeat ----------------------------------------------------------

TEST_F(Editing, UndoTypedWordAndReplacedWord) {
    Window* w = fullWindow("red fox");
    const int16_t start = logIndex;
    select(w, 0, 0);
    type("big ");
    undoChange(0);
    EXPECT_EQ(textOf(w), "red fox");
    EXPECT_EQ(logIndex, start);
    select(w, 4, 6);
    deleteRange(w->fileId, 1, DeleteMode::log);
    type("cat");
    EXPECT_EQ(textOf(w), "red cat");
    undoChange(0);
    EXPECT_EQ(textOf(w), "red fox") << "the pair in one step";
}

TEST_F(Editing, UndoACutKeepsTheCutBuffer) {
    Window* w = fullWindow("one\r\ntwo\r\n");
    select(w, 0, 4);
    deleteRange(w->fileId, 1, DeleteMode::logAndCut);
    undoChange(0);
    EXPECT_EQ(textOf(w), "one\r\ntwo\r\n");
    select(w, 10, 10);
    pasteCut();
    EXPECT_EQ(textOf(w), "one\r\ntwo\r\none\r\n");
}

TEST_F(Editing, ReverseTwiceAndRepeat) {
    Window* w = fullWindow("abc");
    select(w, 3, 3);
    type("de");
    select(w, 0, 0);
    repeatInsertion();
    EXPECT_EQ(textOf(w), "deabcde");
    undoChange(0);
    EXPECT_EQ(textOf(w), "abcde");
    const int16_t start = logIndex;
    undoChange(1);
    EXPECT_EQ(textOf(w), "abc");
    undoChange(1);
    EXPECT_EQ(textOf(w), "abcde");
    EXPECT_EQ(logIndex, (start + 2) % undoSize) << "the log holds both reversals";
    // The newest insertion put back deleted text: a repeat replaces the
    // selection (here the caret's character) the same way.
    select(w, 0, 0);
    repeatInsertion();
    EXPECT_EQ(textOf(w), "debcde");
    // After a deletion, repeat inserts the last insertion before it.
    select(w, 2, 3);
    deleteRange(w->fileId, 1, DeleteMode::log);
    EXPECT_EQ(textOf(w), "dede");
    select(w, 4, 4);
    repeatInsertion();
    EXPECT_EQ(textOf(w), "dedede");
}

TEST_F(Editing, UndoStopsWhereItStarted) {
    Window* w = fullWindow("abcdefgh");
    EXPECT_EQ(row(24).find(catalogueMessage(62)), std::string::npos);
    undoChange(0);
    EXPECT_NE(row(24).find(catalogueMessage(62)), std::string::npos) << "nothing to undo at start-up";
    // More changes than the ring holds: undo takes back only what it still
    // knows, never an entry it took back already.
    TextSettings settings = textSettings();
    settings.undoSize = 4;
    setTextSettings(settings);
    for (int i = 0; i < 6; ++i) {
        select(w, 2 * i, 2 * i);
        type("*");
    }
    EXPECT_EQ(textOf(w), "*a*b*c*d*e*fgh");
    for (int i = 0; i < 9; ++i) undoChange(0);
    EXPECT_EQ(textOf(w), "*a*bcdefgh");
    EXPECT_NE(row(24).find(catalogueMessage(62)), std::string::npos);
}

TEST_F(Editing, ClosedFileEntriesAreNotUndone) {
    Window* a = window("A.TXT", "alpha", 1, 0, 11, 79);
    Window* b = window("B.TXT", "beta", 12, 0, 23, 79);
    select(b, 0, 0);
    type("x");
    closeWindow(b, closeDiscard, 1);
    select(a, 0, 0);
    undoChange(0);
    EXPECT_EQ(textOf(a), "alpha");
    EXPECT_NE(row(24).find(catalogueMessage(62)), std::string::npos);
}

TEST_F(Editing, RepeatIntoAnotherFileBytes) {
    Window* a = window("A.TXT", "hello world", 1, 0, 11, 79);
    Window* b = window("B.TXT", "0123456789ab", 12, 0, 23, 79);
    select(a, 0, 5);
    deleteRange(a->fileId, 1, DeleteMode::log);
    undoChange(1);   // logs an insertion whose pieces are A's own bytes
    EXPECT_EQ(textOf(a), "hello world");
    select(b, 2, 2);
    repeatInsertion();
    // The caret's character goes, as the deletion the insertion undid did.
    EXPECT_EQ(textOf(b), "01hello 3456789ab");
    for (const Piece* p = fileTable[b->fileId].firstPiece; p; p = p->next)
        if (p->length && p->source == PieceSource::file) {
            EXPECT_LE(p->srcPos + p->length, 12) << "no piece reads A's bytes from B";
        }
    closeWindow(a, closeDiscard, 1);
    EXPECT_EQ(textOf(b), "01hello 3456789ab");
}

// ---- Reformat ------------------------------------------------------------------

TEST_F(Editing, ReformatCases) {
    struct Case {
        std::string text;
        int margin;
        std::string after;
        int16_t unix = 0;  // unixMode for the window: 1 a UNIX window
        int tab = 8;
    } cases[] = {
        {"aaa bbb\r\nccc\r\n", 5, "aaa\r\nbbb\r\nccc\r\n"},
        {"ab \r\ncd\r\n", 999, "ab cd\r\n"},              // no second space
        {"abcdefghij kl\r\n", 5, "abcdefghij\r\nkl\r\n"}, // a long word stays whole
        {"ab   ", 999, "ab\r\n"},                          // trailing blanks go, a line break ends it
        {"abc\tdefgh ij", 10, "abc\r\ndefgh ij\r\n"},      // the tab reaches column 8
        {"a\r\n\r\nb\r\n", 999, "a b\r\n"},                // an empty line inside goes too
        {"a\nb\r\nc\r\n", 999, "a\nb c\r\n"},               // a lone line feed is no break in a DOS window
        // A UNIX window joins at its line feeds and writes line feeds.
        {"aaa bbb\nccc\n", 5, "aaa\nbbb\nccc\n", 1},
        {"abc   ", 999, "abc\n", 1},
        {"ab \ncd\n", 999, "ab cd\n", 1},
        {"a\n\nb\n", 999, "a b\n", 1},
        {"abcdefghij kl\n", 5, "abcdefghij\nkl\n", 1},
        {"ab\r\ncd\n", 999, "ab\r cd\n", 1},                // a carriage return is a character there
        {"abc\tdefgh ij", 10, "abc\ndefgh ij\n", 1},
        // A tab width of 0 counts as 1: the tab takes one column, as on the screen.
        {"a\tb cdef", 4, "a\tb\r\ncdef\r\n", 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        rightMargin = int16_t(c.margin);
        unixMode = c.unix;
        tabWidth = int16_t(c.tab);
        Window* w = window("R" + std::to_string(++n) + ".TXT", c.text, 1, 0, 23, 79);
        ASSERT_NE(w, nullptr) << n;
        ASSERT_EQ((w->lineEnds & kUnixLineEnds) != 0, c.unix == 1) << n;
        select(w, 0, int32_t(c.text.size()) - 1);
        reformatParagraph();
        EXPECT_EQ(textOf(w), c.after) << n;
        EXPECT_EQ(selFirst, 0);
        EXPECT_EQ(selLast, int32_t(c.after.size()) - 1) << n;
        closeWindow(w, closeDiscard, 1);
    }
}

// The caret on the empty line after the text's last line end: no line is
// touched, and nothing changes (no empty line is added, nothing is logged).
TEST_F(Editing, ReformatBelowTheLastLineChangesNothing) {
    for (int16_t unix : {0, 1}) {
        unixMode = unix;
        const std::string text = unix ? "abc\n" : "abc\r\n";
        Window* w = window(unix ? "U.TXT" : "D.TXT", text, 1, 0, 23, 79);
        const int16_t log = logIndex;
        select(w, int32_t(text.size()), int32_t(text.size()));
        reformatParagraph();
        EXPECT_EQ(textOf(w), text) << unix;
        EXPECT_EQ(logIndex, log) << unix;
        EXPECT_EQ(selFirst, int32_t(text.size()));
        EXPECT_EQ(selLast, selFirst);
        closeWindow(w, closeDiscard, 1);
    }
}

TEST_F(Editing, ReformatIsUndoneStepByStep) {
    rightMargin = 5;
    Window* w = fullWindow("aaa bbb\r\nccc\r\nrest");
    select(w, 2, 2);
    reformatParagraph();
    EXPECT_EQ(textOf(w), "aaa\r\nbbb\r\nccc\r\nrest") << "only the caret's line";
    for (int i = 0; i < 20; ++i) undoChange(0);
    EXPECT_EQ(textOf(w), "aaa bbb\r\nccc\r\nrest");
}

}  // namespace
}  // namespace mvqn::test

namespace mvqn::test {
namespace {

// Two overlapping windows on one file: typing in the one behind repaints
// its row under the front window's mask, and the front window shows the
// new text too.
TEST_F(Editing, TypingBehindAWindowOnTheSameFile) {
    const std::string text = "alpha\r\nbeta\r\ngamma\r\ndelta " + std::string(30, '.') + "\r\nepsilon\r\n";
    Window* back = window("S.TXT", text, 1, 0, 10, 60);
    Window* front = window("S.TXT", text, 4, 20, 12, 79);
    ASSERT_EQ(windowList, front);
    auto frame = [&] {
        std::string s;
        for (int r = front->top; r <= front->top + 4; ++r) s += row(r, front->left, front->left);
        return s;
    };
    const std::string frontFrame = frame();
    select(back, 0, 0);
    type("new ");
    EXPECT_EQ(windowList, front) << "the caret's cell is not covered: no switch";
    EXPECT_EQ(textRow(back, 0), "new alpha");
    EXPECT_EQ(textRow(front, 0), "new alpha") << "the other window on the file shows it too";
    EXPECT_EQ(frame(), frontFrame)
        << "the front window's frame is masked from the repaint behind it";
    // The caret under the front window: the window behind comes to the front.
    select(back, 45, 45);
    type("x");
    EXPECT_EQ(windowList, back);
    EXPECT_EQ(textRow(back, 3), "delta " + std::string(15, '.') + "x" + std::string(15, '.'));
}

}  // namespace
}  // namespace mvqn::test

namespace mvqn::test {
namespace {

// When no piece record can be had, the editor stops with a message and
// keeps its spill file; the file edited is unchanged on disk.
TEST_F(Editing, NoPieceRecordStopsKeepsSpill) {
    Window* w = fullWindow("abcdefghijklmnop");
    const std::string first = (dir / "first.txt").string(), second = (dir / "second.txt").string();
    ASSERT_TRUE(host->queue("screen " + first + "\nkey Enter\nscreen " + second + "\nkey Enter\n"));
    limitPieceRecords(6);
    int status = -1;
    try {
        // Each character typed at a new place splits a piece.
        for (int i = 0; i < 16; ++i) {
            select(w, 2 * i + 1, 2 * i + 1);
            typeChar('x', 1);
        }
    } catch (const pc::ProgramExit& e) {
        status = e.status;
    }
    limitPieceRecords(-1);
    EXPECT_EQ(status, 1);
    auto lastRow = [](const std::string& file) {
        std::ifstream in(file);
        std::string line, last;
        while (std::getline(in, line)) last = line;
        return last;
    };
    EXPECT_NE(lastRow(first).find("the editor stops"), std::string::npos) << lastRow(first);
    EXPECT_NE(lastRow(second).find(std::string("kept in ") + spillName), std::string::npos) << lastRow(second);
    EXPECT_TRUE(std::filesystem::exists(dir / spillName)) << spillName;
    std::ifstream in(dir / "T.TXT");
    std::string disk;
    std::getline(in, disk);
    EXPECT_EQ(disk, "abcdefghijklmnop");
}

}  // namespace
}  // namespace mvqn::test

namespace mvqn::test {
namespace {

// An edit redrawn in a window behind another file's window leaves that
// window as it is.
TEST_F(Editing, RedrawBehindAnotherFilesWindow) {
    Window* back = window("A.TXT", "one\r\ntwo\r\nthree\r\nfour\r\n", 1, 0, 12, 60);
    Window* front = window("B.TXT", "front text\r\n", 3, 10, 9, 50);
    ASSERT_EQ(windowList, front);
    std::string before;
    for (int r = front->top; r <= front->bottom; ++r) before += row(r, front->left, front->right);
    select(back, 0, 4);   // "one" and its line end: the rows below move up
    deleteRange(back->fileId, 1, DeleteMode::log);
    std::string after;
    for (int r = front->top; r <= front->bottom; ++r) after += row(r, front->left, front->right);
    EXPECT_EQ(after, before);
    EXPECT_EQ(textRow(back, 0), "two");
    // Beside the front window the rows show the text moved up.
    EXPECT_EQ(row(back->top + 2, 1, 9), "three    ");
    EXPECT_EQ(row(back->top + 3, 1, 9), "four     ");
}

}  // namespace
}  // namespace mvqn::test

namespace mvqn::test {
namespace {

// After any undo, reversal or repeat the selection is the caret or the text
// put back, never empty: the keys after it act where the user sees the caret.
TEST_F(Editing, UndoNeverLeavesAnEmptySelection) {
    struct Step {
        int command;
        int character = 0;
    };
    struct Case {
        const char* what;
        int32_t first, last;  // the selection to start from
        std::vector<Step> steps;
        const char* after;    // the text once the selection is cut (Del)
    };
    const Step typeX{kCmdTypeChar, 'x'}, rubOut{kCmdTypeChar, 8};
    const Case cases[] = {
        {"typing rubbed out, undone", 0, 0, {typeX, rubOut, {kCmdUndo}}, "bc"},
        {"typing rubbed out, reversed", 0, 0, {typeX, rubOut, {kCmdReverseChange}}, "bc"},
        {"typing rubbed out, repeated", 0, 0, {typeX, rubOut, {kCmdRepeatInsertion}}, "bc"},
        {"typing rubbed out, undone twice", 1, 1, {typeX, rubOut, {kCmdUndo}, {kCmdUndo}}, "ac"},
        {"an empty cut buffer pasted, undone", 1, 1, {{kCmdPaste}, {kCmdUndo}}, "ac"},
        {"an empty cut buffer pasted, reversed", 1, 1, {{kCmdPaste}, {kCmdReverseChange}}, "ac"},
        // The typing took the place of deleted text: that comes back, the caret after it.
        {"typing after a deletion rubbed out", 0, 1, {{kCmdDeleteSelection}, typeX, rubOut, {kCmdUndo}}, "ab"},
    };
    for (const Case& k : cases) {
        stop();
        start();
        std::string idle;
        for (int i = 0; i < idleLines(); ++i) idle += "wait 0\n";
        ASSERT_TRUE(host->queue(idle));
        Window* w = fullWindow("abc");
        select(w, k.first, k.last);
        for (const Step& s : k.steps) dispatchCommand(s.command, s.character, w);
        EXPECT_LE(selFirst, selLast) << k.what;
        EXPECT_EQ(selWindow, w) << k.what;
        dispatchCommand(kCmdCut, 0, w);
        EXPECT_EQ(textOf(w), k.after) << k.what;
    }
}

// An undo of a change outside the window brings the caret into view, and
// the next motion key starts from it, not from the window's last row.
TEST_F(Editing, UndoShowsTheCaretAndMotionStartsThere) {
    std::string text;
    for (int i = 1; i <= 100; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "line %03d\r\n", i);
        text += line;
    }
    Window* w = fullWindow(text);
    select(w, 0, 0);
    dispatchCommand(kCmdEndOfFile, 0, w);
    dispatchCommand(kCmdTypeChar, 'w', w);
    dispatchCommand(kCmdLeft, 0, w);
    dispatchCommand(kCmdDeleteSelection, 0, w);
    ASSERT_EQ(textOf(w), text);
    dispatchCommand(kCmdTopOfFile, 0, w);
    ASSERT_EQ(w->topPos, 0);
    dispatchCommand(kCmdUndo, 0, w);
    ASSERT_EQ(textOf(w), text + "w");
    EXPECT_EQ(selFirst, int32_t(text.size()) + 1) << "the caret after the text put back";
    EXPECT_GT(w->topPos, 0) << "the window moved to the caret";
    const ScreenCell cell = textToScreen(w, selFirst);
    const ScreenHit hit = screenToText(cell.row, cell.col);
    EXPECT_EQ(hit.zone, zoneText);
    EXPECT_EQ(hit.pos, selFirst) << "the caret's cell is on the screen";
    dispatchCommand(kCmdLeft, 0, w);
    EXPECT_EQ(selFirst, int32_t(text.size())) << "Left from the caret: onto the w";
    dispatchCommand(kCmdTypeChar, 8, w);
    EXPECT_EQ(textOf(w), text.substr(0, text.size() - 2) + "w") << "the line end before the w goes";
}

}  // namespace
}  // namespace mvqn::test
