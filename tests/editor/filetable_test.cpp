/*
 * Opens, shares and refuses texts through openFile, then reads fileTable, the message state and
 * the block read count to see what each call left behind. Every test starts from a freshly started
 * editor with a spill file, so entry numbers and blockReads count from zero. Failures are observed
 * in two ways: with the normal reporter the test first queues a key for each message that waits,
 * and with noteFault installed it reads the fault from lastFault.
 */
#include "edtext_fixture.h"

#include <cctype>

#include "editor/text/spill.h"
#include "editor/text/texterror.h"

namespace mvqn {
namespace {

using FileTable = EdText;

// The 14 bytes are two lines of 7. One piece covers offsets 0 to 13, so pieceEnd is the last
// offset inside the piece. spanEnd has to be checked before textOf, because the first read sets a
// span. The 14 getChar calls then cost a single block read.
TEST_F(FileTable, OpenSetsUpOneSourcePieceAndTheCaches) {
    put("DIR/NOTE.TXT", "hello\r\nworld\r\n");
    int16_t id = openFile("c:\\dir\\note.txt");
    ASSERT_GE(id, 0);
    const FileDesc& f = fileTable[id];
    EXPECT_STREQ(f.name, "c:\\dir\\note.txt");  // letters keep their case
    EXPECT_EQ(f.length, 14);
    EXPECT_EQ(f.origSize, 14);
    EXPECT_EQ(f.useCount, 1);
    EXPECT_EQ(f.readOnly, 0);
    ASSERT_NE(f.firstPiece, nullptr);
    EXPECT_EQ(f.firstPiece->next, nullptr);
    EXPECT_EQ(f.firstPiece->source, PieceSource::file);
    EXPECT_EQ(f.firstPiece->length, 14);
    EXPECT_EQ(f.pieceStart, 0);
    EXPECT_EQ(f.pieceEnd, 13);
    EXPECT_EQ(f.spanEnd, -1);
    EXPECT_EQ(isModified(id), 0);
    EXPECT_EQ(textOf(id), "hello\r\nworld\r\n");
    EXPECT_EQ(blockReads, 1);
}

TEST_F(FileTable, SameNameInAnyCaseSharesOneEntry) {
    put("A.TXT", "abc");
    int16_t a = openFile("A.TXT");
    int16_t b = openFile("c:\\a.txt");
    ASSERT_GE(a, 0);
    EXPECT_EQ(b, a);
    EXPECT_EQ(fileTable[a].useCount, 2);
    // Unnamed texts share too.
    int16_t u1 = openFile(nullptr), u2 = openFile(nullptr);
    ASSERT_GE(u1, 0);
    EXPECT_EQ(u2, u1);
    EXPECT_EQ(fileTable[u1].handle, spillHandle);
    EXPECT_EQ(fileTable[u1].length, 0);
    EXPECT_EQ(fileTable[u1].name[0], 0);
}

class ManyHandles : public EdText {
protected:
    // Enough DOS files for kFileCount texts to be open at once, so the table is what runs out.
    void configure(pc::Profile& p) override { p.files = 40; }
};

TEST_F(ManyHandles, AFullTableRefusesANewName) {
    for (int i = 0; i < kFileCount; ++i) {
        std::string name = numbered("F", i, ".TXT");
        put(name, "x");
        ASSERT_EQ(openFile(name.c_str()), i);
    }
    put("ONEMORE.TXT", "y");
    EXPECT_EQ(openFile("ONEMORE.TXT"), -1);
    EXPECT_EQ(lastMessageKind, kMsgPassing);
    EXPECT_EQ(openFile("F3.TXT"), 3);  // an open name is still shared
}

// The final loop looks at the whole table, so an entry taken by any of the four failed opens and
// not given back would show.
TEST_F(FileTable, FailuresLeaveTheEntryFree) {
    fs::create_directories(tmp / "SUB");
    EXPECT_EQ(openFile("SUB"), -1);  // a directory: no message, no key wait
    keys("key Enter");
    EXPECT_EQ(openFile("MISSING.TXT"), -1);  // an error message that waits for the key
    keys("key Enter\nkey Enter");
    EXPECT_EQ(openFile("CON"), -1);  // devices are no texts
    EXPECT_EQ(openFile("NUL.TXT"), -1);
    for (int i = 0; i < kFileCount; ++i) EXPECT_EQ(fileTable[i].handle, -1);
}

TEST_F(FileTable, TooManyHandlesDuringStartUpIsNoted) {
    put("A.TXT", "a");
    ASSERT_TRUE(pc::dos::faults::configure("open=4"));
    // The failed open moves startupState from 1 to 2, which is how the caller learns of it. No key
    // is queued here.
    startupState = 1;
    EXPECT_EQ(openFile("A.TXT"), -1);
    EXPECT_EQ(startupState, 2);
}

TEST_F(FileTable, ReadOnlyComesFromTheAttributeOrTheOption) {
    put("RO.TXT", "r");
    put("RW.TXT", "w");
    fs::permissions(tmp / "RO.TXT", fs::perms::owner_read | fs::perms::group_read);
    int16_t ro = openFile("RO.TXT"), rw = openFile("RW.TXT");
    EXPECT_EQ(fileTable[ro].readOnly, 1);
    EXPECT_EQ(fileTable[rw].readOnly, 0);
    readOnly = 1;
    // The option changes after start-up, so it is handed to the text layer again before the next
    // open.
    setTextSettings(textSettingsFromOptions());
    put("X.TXT", "x");
    EXPECT_EQ(fileTable[openFile("X.TXT")].readOnly, 1);
}

// The reporter is a plain function, so the fault reaches the test body through this variable.
TextFault lastFault;
void noteFault(const TextError& e) { lastFault = e.fault; }

// Beyond 4 GiB a DOS position no longer reaches the end: such a file is too
// large as well, not one that cannot be opened.
TEST_F(FileTable, FilesOf2GiBOrMoreAreRefused) {
    // The largest size accepted is 2^31 - 1, which is INT32_MAX. The last two cases guard against
    // looking at the low 32 bits only: 2^32 would then seem empty, and 5 * 2^30 would seem to be 1
    // GiB.
    struct Case {
        int64_t size;
        bool opens;
    } cases[] = {{(int64_t(1) << 31) - 1, true}, {int64_t(1) << 31, false}, {(int64_t(1) << 32) - 1, false},
                 {int64_t(1) << 32, false},        {int64_t(5) << 30, false}};
    int n = 0;
    for (const auto& c : cases) {
        std::string name = numbered("S", n++, ".BIN");
        std::ofstream(tmp / name).close();
        fs::resize_file(tmp / name, uintmax_t(c.size));
        // Reset for each case, so a tooLarge left by the case before cannot satisfy the check.
        lastFault = TextFault::badCall;
        setTextReporter(noteFault);
        int16_t id = openFile(name.c_str());
        setTextReporter(nullptr);
        EXPECT_EQ(id >= 0, c.opens) << c.size;
        if (!c.opens) {
            EXPECT_EQ(int(lastFault), int(TextFault::tooLarge)) << c.size;
        }
        if (id >= 0) {
            EXPECT_EQ(fileLength(id), INT32_MAX);
            EXPECT_EQ(blockReads, 0);  // opening reads nothing
        }
    }
}

// The spill file is no text to edit: it grows under the text read from it.
TEST_F(FileTable, TheSpillFileIsRefused) {
    ASSERT_GE(spillHandle, 0);
    std::string name = spillName;
    // Upper case shows that the refusal does not depend on how the name is typed. OTHER.ADD opens
    // below, so the extension alone is no reason to refuse.
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    lastFault = TextFault::badCall;
    setTextReporter(noteFault);
    EXPECT_EQ(openFile(name.c_str()), -1) << name;
    setTextReporter(nullptr);
    EXPECT_EQ(int(lastFault), int(TextFault::workFile));
    put("OTHER.ADD", "x");
    EXPECT_GE(openFile("OTHER.ADD"), 0);
}

TEST_F(FileTable, ANameTooLongForItsFieldIsRefused) {
    // The full name has 3 + 70 + 10 = 83 characters.
    std::string dir(70, 'd');
    put(dir + "/SHORT.TXT", "s");
    keys("key Enter");
    EXPECT_EQ(openFile((dir + "\\SHORT.TXT").c_str()), -1);  // C:\ + 70 + \SHORT.TXT > 79
    for (int i = 0; i < kFileCount; ++i) EXPECT_EQ(fileTable[i].handle, -1);
}

TEST_F(FileTable, GetSpanOnAClosedFileReports) {
    uint8_t *first, *last;
    // Entry 3 was never opened and -1 lies outside the table. getSpan answers both with 1, and
    // getChar gives 0 in place of a character.
    keys("key Enter\nkey Enter\nkey Enter");  // each error message takes one
    EXPECT_EQ(getSpan(3, 0, first, last, 0), 1);
    EXPECT_EQ(getSpan(-1, 0, first, last, 0), 1);
    EXPECT_EQ(getChar(3, 0), 0);
}

}  // namespace
}  // namespace mvqn
