/*
 * Tests for the editor's spill file, for the canonical form of DOS path names, and for what
 * closing a text releases or keeps. The first group creates the spill file itself to observe its
 * name, handle and errors, while the later tests write to one through the fixture's spill(). Texts
 * are lists of pieces, each giving a source, a start and a length, with source 0 reading the
 * opened file and 1 the spill file. The tests share global state such as fileTable, changeLog,
 * blockHeaders and cutBuffer, so the order of calls within a test matters.
 */
#include "editor/services/dosio.h"
#include "editor/text/texterror.h"
#include "edtext_fixture.h"

namespace mvqn {
namespace {

class SpillStart : public EdText {
protected:
    // The tests call createSpillFile() themselves, after arranging existing files, options or
    // faults.
    bool withSpill() override { return false; }
};

TEST_F(SpillStart, CreatesQntempAddEmpty) {
    ASSERT_EQ(createSpillFile(), 0);
    EXPECT_STREQ(spillName, "qntemp.add");
    EXPECT_TRUE(fs::exists(tmp / "qntemp.add"));
    EXPECT_EQ(spillLength, 0);
    // DOS gives handles 0 to 4 to the standard devices, so a file opened by the program starts at
    // 5.
    EXPECT_GE(spillHandle, 5);
    EXPECT_EQ(host->console(), "");
}

// The search starts at "add" and moves on one letter per name found, ignoring case: with "add" and
// "ADE" present it stops at "adf". A taken name brings the warning only when noRecurse is set, and
// "adz" alone does not matter because "add" is free.
TEST_F(SpillStart, TheLastLetterIsBumpedWhileTheNameExists) {
    struct Case {
        std::vector<std::string> existing;
        int16_t noRecurseOption;
        const char* expect;
        bool warned;
    } cases[] = {
        {{"qntemp.add"}, 0, "qntemp.ade", false},
        {{"qntemp.add", "QNTEMP.ADE"}, 1, "qntemp.adf", true},
        {{"qntemp.adz"}, 1, "qntemp.add", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expect);
        // Each round needs an empty directory and a fresh initSpill(), or the file and name from
        // the previous round would affect the search.
        for (auto& f : fs::directory_iterator(tmp)) fs::remove(f.path());
        for (const auto& name : c.existing) put(name, "old");
        initSpill();
        noRecurse = c.noRecurseOption;
        setTextSettings(textSettingsFromOptions());
        std::string consoleBefore = host->console();
        // The warning waits for a key, so one must be queued before the call.
        if (c.warned) keys("key Space");
        ASSERT_EQ(createSpillFile(), 0);
        EXPECT_STREQ(spillName, c.expect);
        EXPECT_EQ(slurp(c.expect), "");
        std::string said = host->console().substr(consoleBefore.size());
        EXPECT_EQ(said.find("A QUARN work file already exists.") != std::string::npos, c.warned);
        dosClose(spillHandle);
    }
}

TEST_F(SpillStart, WhenEveryNameExistsTheFirstIsCreatedAnew) {
    // With all 26 letters taken the search comes back to "add", whose "old" content is then
    // truncated.
    for (char c = 'a'; c <= 'z'; ++c) put(std::string("qntemp.ad") + c, "old");
    noRecurse = 1;
    setTextSettings(textSettingsFromOptions());
    keys("key Space");
    ASSERT_EQ(createSpillFile(), 0);
    EXPECT_STREQ(spillName, "qntemp.add");
    EXPECT_EQ(slurp("qntemp.add"), "");
    EXPECT_NE(host->console().find("from proceeding.  Press any key to continue.\r\n"), std::string::npos);
}

TEST_F(SpillStart, ACreateFailureIsReported) {
    ASSERT_TRUE(pc::dos::faults::configure("create=5"));
    // Creation returns the DOS error negated, whereas deleteSpillFile() returns it as a positive
    // number.
    EXPECT_EQ(createSpillFile(), -5) << "the DOS error, for the message";
    EXPECT_EQ(spillHandle, -1);
    EXPECT_STREQ(spillName, "qntemp.add") << "the name tried";
}

using Spill = EdText;

TEST_F(Spill, ShutdownDeletesTheSpillFile) {
    spill("some text");
    EXPECT_EQ(deleteSpillFile(), 0);
    EXPECT_FALSE(fs::exists(tmp / "qntemp.add"));
    EXPECT_EQ(spillHandle, -1);
}

// A work file that cannot be deleted is told to the caller, which names it.
TEST_F(Spill, AWorkFileLeftBehindIsTold) {
    spill("some text");
    ASSERT_TRUE(pc::dos::faults::configure("remove=5"));
    EXPECT_EQ(deleteSpillFile(), 5);
    EXPECT_TRUE(fs::exists(tmp / "qntemp.add"));
    // The handle is given up even though the removal failed, but the name stays for the message.
    EXPECT_EQ(spillHandle, -1);
    EXPECT_EQ(std::string(spillName), "qntemp.add");
}

TEST_F(Spill, CanonicalNames) {
    fs::create_directories(tmp / "DIR");
    // Relative names resolve against this directory, so "a\..\..\b" becomes C:\DIR\a\..\..\b and
    // folds to C:\b. A ".." at the root is dropped, while a trailing ".." and a single "." stay as
    // written.
    ASSERT_EQ(dosSetCurrentDir("\\DIR"), 0);
    struct Case {
        const char* name;
        const char* canonical;  // null: refused
    } cases[] = {
        {"x.c", "C:\\DIR\\x.c"},
        {"Mixed.Txt", "C:\\DIR\\Mixed.Txt"},
        {"\\x.c", "C:\\x.c"},
        {"c:x.c", "C:\\DIR\\x.c"},
        {"C:\\a\\b\\..\\c", "C:\\a\\c"},
        {"..\\x", "C:\\x"},
        {"a\\..\\..\\b", "C:\\b"},
        {"C:\\..\\x", "C:\\x"},
        {"C:\\a\\..", "C:\\a\\.."},
        {"C:\\.\\a", "C:\\.\\a"},
        {"sub/y.c", "C:\\DIR\\sub\\y.c"},
        {"C:\\", "C:\\"},
        {"", "C:\\DIR\\"},
        // DOS drops the blanks after a name or its base.
        {"TEXT.TMP ", "C:\\DIR\\TEXT.TMP"},
        {"TEXT .TMP  ", "C:\\DIR\\TEXT.TMP"},
        {"sub \\y.c", "C:\\DIR\\sub\\y.c"},
        {"a b.c", "C:\\DIR\\a b.c"},
    };
    for (const auto& c : cases) {
        const char* got = canonicalName(c.name);
        ASSERT_NE(got, nullptr) << c.name;
        EXPECT_STREQ(got, c.canonical) << c.name;
    }
    // The limit applies to the finished name: 3 + 76 = 79 characters pass, and one more gives
    // null.
    std::string fits = "C:\\" + std::string(76, 'n');  // 79 characters
    EXPECT_NE(canonicalName(fits.c_str()), nullptr);
    EXPECT_EQ(canonicalName((fits + "n").c_str()), nullptr);
    EXPECT_EQ(canonicalName(std::string(200, 'n').c_str()), nullptr);
}

TEST_F(Spill, RootStartDirectoryGivesPlainNames) {
    EXPECT_STREQ(canonicalName("x.c"), "C:\\x.c");
}

TEST_F(Spill, CloseWithoutSavingReleasesTheEntry) {
    put("A.TXT", std::string(3000, 'a'));
    int16_t id = openFile("A.TXT");
    int16_t handle = fileTable[id].handle;
    // Reading at 2500 brings a block of the file into the buffers, which the last close must drop.
    EXPECT_EQ(getChar(id, 2500), 'a');
    EXPECT_EQ(openFile("a.txt"), id);
    logChange(ChangeKind::deleted, id, 0, 1, newPiece());
    EXPECT_EQ(closeFile(id, closeDiscard), 0);  // the first of two sharers
    EXPECT_EQ(fileTable[id].handle, handle);
    EXPECT_EQ(fileTable[id].useCount, 1);
    EXPECT_EQ(closeFile(id, closeDiscard), 0);
    EXPECT_EQ(fileTable[id].handle, -1);
    EXPECT_EQ(changeLog[logIndex].kind, ChangeKind::empty) << "no undo may read a closed file";
    // DOS reuses handle numbers, so a block left under this one could be taken for part of a later
    // file.
    for (int i = 0; i < buffers; ++i) EXPECT_NE(blockHeaders[i].handle, handle);
    EXPECT_EQ(dosClose(handle), 6) << "the handle was closed";
}

TEST_F(Spill, ChangedTextsAreWrittenBackOrKept) {
    put("A.TXT", "abcdef");
    int16_t id = openFile("A.TXT");
    // One piece covering the first 3 of 6 characters makes the text "abc", which differs from the
    // file.
    setPieces(id, {{0, 0, 3}});
    setTextAsker(nullptr);
    EXPECT_EQ(closeFile(id, closeAsk), -1) << "a question nobody answers cancels";
    EXPECT_EQ(fileTable[id].useCount, 1);
    EXPECT_EQ(slurp("A.TXT"), "abcdef");
    EXPECT_EQ(closeFile(id, closeSaveBack), 0);
    EXPECT_EQ(slurp("A.TXT"), "abc");
    id = openFile("A.TXT");
    // The file now holds just "abc", so the same piece covers all of it and no question arises
    // despite the missing asker.
    setPieces(id, {{0, 0, 3}});
    EXPECT_EQ(closeFile(id, closeAsk), 0);  // unchanged: nothing to write
    EXPECT_EQ(fileTable[id].handle, -1);
}

TEST_F(Spill, UnnamedTextsCloseWithoutTouchingTheSpill) {
    int16_t id = openFile(nullptr);
    int32_t at = spill("typed");
    setPieces(id, {{1, at, 5}});
    EXPECT_EQ(closeFile(id, closeAsk), 0);
    EXPECT_EQ(fileTable[id].handle, -1);
    spill("more");  // the spill file is still open
    int16_t again = openFile(nullptr);
    // "more" lands directly behind "typed", so 5 + 4 = 9 characters from the same start read both.
    setPieces(again, {{1, at, 9}});
    EXPECT_EQ(textOf(again), "typedmore");
}

TEST_F(Spill, ClosingDetachesTheCutBufferFromTheFile) {
    put("A.TXT", "cut me");
    int16_t id = openFile("A.TXT");
    freePieceList(cutBuffer.pieces);
    Piece* p = newPiece();
    *p = Piece{PieceSource::file, 4, 2, nullptr, nullptr};
    // The piece covers offset 4, length 2 of "cut me", and the handle ties the buffer to the open
    // file.
    cutBuffer = CutBuffer{p, 2, fileTable[id].handle, 0, 0};
    EXPECT_EQ(closeFile(id, closeDiscard), 0);
    EXPECT_EQ(cutBuffer.detached, 1);
    int16_t u = openFile(nullptr);
    // After the close srcPos is a position in the spill file, where the cut text was copied, so it
    // is read with source 1.
    setPieces(u, {{1, cutBuffer.pieces->srcPos, 2}});
    EXPECT_EQ(textOf(u), "me");
}

TEST_F(Spill, ClosingAFreeEntryReports) {
    keys("key Enter");
    EXPECT_EQ(closeFile(4, closeDiscard), 0);
    EXPECT_EQ(closeFile(-1, closeDiscard), 0);
}

}  // namespace
}  // namespace mvqn
