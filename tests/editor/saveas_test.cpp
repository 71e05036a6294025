// The save command and the messages of saving as the user sees them: the
// name asked for, the refusals, the shortened names, the kept text.
#include "display_fixture.h"

#include <filesystem>
#include <fstream>
#include <cstring>
#include <sstream>

#include "editor/common/commands.h"
#include "editor/core/saving.h"
#include "editor/text/closefile.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"
#include "pc/dos.h"
#include "pc/dos/faults.h"
#include "pc/input.h"

namespace mvqn::test {
namespace {

// The message row of a screen shot begins with the expected text.
#define EXPECT_ROW(shot, expected)                            \
    do {                                                      \
        const std::string want_ = (expected);                 \
        EXPECT_EQ(row(shot, 24).substr(0, want_.size()), want_); \
    } while (0)

// Runs the save prompt, its refusals and close-time saving against files in a scratch directory,
// with keys and screen shots scripted in advance. A test makes a window whose text differs from
// its file, queues the answers, then calls saveAs or closeFile, which consume them. It then checks
// three places: the shots for what was shown during the call, the message line for what remained
// after it, and the disk for what was written. Several tests reuse one window, so a refused save
// has to leave its changed text intact.
class SaveAs : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        setupScreenAndMouse(5, 10, false);
        std::filesystem::copy_file(std::filesystem::path(SOURCE_DIR) / "data" / "mvqn.err", dir / "mvqn.err");
        loadMessageCatalogue();
        std::snprintf(messageCatalogue[50], kCatalogueEntrySize, "%s", "%c%s %s%s%s%s%s %d-%d %d-%d");
        // changedWindow puts its extra text in the spill file, so that file has to exist before a
        // test starts.
        ASSERT_EQ(createSpillFile(), 0);
    }
    void TearDown() override {
        // A test may end with a fault plan still set, such as create=5, so the plan is replaced
        // before the base class takes the fixture down.
        pc::dos::faults::configure("");
        DisplayTest::TearDown();
    }
    // Queue the script before the call under test, because that call reads the keys itself. Each
    // "screen asked.txt" becomes "screen <dir>/asked.txt", so row() finds the shot in the test's
    // directory. Stepping 7 past each match keeps the loop from finding the same word again.
    void answer(std::string script) {
        for (size_t at = 0; (at = script.find("screen ", at)) != std::string::npos; at += 7)
            script.insert(at + 7, dir.string() + "/");
        ASSERT_TRUE(host->queue(script)) << host->error();
        pc::input::activity();
    }
    std::string row(const char* shot, int r) { return testsupport::screenRow(dir / shot, r); }
    // Binary mode keeps \r\n as two bytes for the comparisons. A file that cannot be opened reads
    // as an empty string.
    std::string slurp(const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The message line without its trailing blanks.
    static std::string message() {
        std::string s = shadowText(messageLineRow(), 1, 78);
        // On a blank line find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an
        // empty string.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    // Keys that type text into the prompt.
    static std::string typed(const std::string& text) { return "text \"" + text + "\"\n"; }
    // A window whose text differs from its file: "changed " in front.
    Window* changedWindow(const std::string& bytes) {
        Window* w = freshWindow(bytes, 1, 0, 23, 79);
        EXPECT_NE(w, nullptr);
        // The bytes go to the spill file and the new piece refers to them by offset; the file on
        // disk keeps its old text.
        const int32_t at = appendSpill(reinterpret_cast<const uint8_t*>("changed "), 8);
        FileDesc& f = fileTable[w->fileId];
        Piece* p = newPiece();
        p->source = PieceSource::spill;
        p->srcPos = at;
        p->length = 8;
        p->next = f.firstPiece;
        // The old first piece has to be linked back before firstPiece is overwritten.
        f.firstPiece->prev = p;
        f.firstPiece = p;
        f.length += 8;
        // The cached piece and its bounds must agree with the new head of the list: 8 bytes at
        // offset 0 cover 0 to 7, both ends included.
        f.cachedPiece = p;
        f.pieceStart = 0;
        f.pieceEnd = 7;
        f.spanEnd = -1;
        return w;
    }
};

TEST_F(SaveAs, FitMessageShortensTheName) {
    const std::string tail = " was written";
    struct Case {
        std::string name;
        // Columns counted on top of the text's own length against the limit of 77. In the first
        // case the shortened text has 29 characters, and 29 + 48 is exactly 77.
        int extra;
        std::string expect;
    } cases[] = {
        // Five columns too wide: the directories give way to three dots.
        {"C:\\DIR1\\DIR2\\FILE.TXT", 77 + 5 - 34, "C:\\...\\FILE.TXT"},
        {"C:\\DIR1\\DIR2\\FILE.TXT", 0, "C:\\DIR1\\DIR2\\FILE.TXT"},  // fits
        {"DIR1\\DIR2\\FILE.TXT", 60, "DIR1\\DIR2\\FILE.TXT"},       // no drive
        {"C:\\FILE.TXT", 70, "C:\\FILE.TXT"},                       // too short to help
        {"C:\\" + std::string(60, 'D') + "\\A.TXT", 10, "C:\\...\\A.TXT"},
        {"C:\\AB\\" + std::string(60, 'D') + ".TXT", 10, "C:\\AB\\" + std::string(60, 'D') + ".TXT"},  // no backslash late enough
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char text[200];
        std::snprintf(text, sizeof text, "\xAE%s\xAF%s", c.name.c_str(), tail.c_str());
        fitMessage(text, c.extra);
        EXPECT_EQ(std::string(text), "\xAE" + c.expect + "\xAF" + tail);
        // A name may stay too long when it cannot be shortened, but one that was changed must then
        // fit.
        EXPECT_TRUE(c.expect == c.name || std::strlen(text) + size_t(c.extra) <= 77u);
    }
    // Without the name marks there is nothing to shorten, so the text stays whole although it is
    // over the limit with the 10 extra columns.
    char plain[] = "no name here but a long text that goes on and on and on and on and on and on";
    fitMessage(plain, 10);
    EXPECT_STREQ(plain, "no name here but a long text that goes on and on and on and on and on and on");
}

TEST_F(SaveAs, AsksForTheNameBesideTheFile) {
    Window* w = changedWindow("text\r\n");
    answer("screen asked.txt\n" + typed("OUT.TXT") + "key Enter\n");
    EXPECT_EQ(saveAs(w, 0), 0);
    // The shot comes before any typing, so it shows the current name offered as the default.
    EXPECT_ROW("asked.txt", " Save as: C:\\CASE1.TXT  ");
    EXPECT_EQ(slurp("OUT.TXT"), "changed text\r\n");
    EXPECT_EQ(slurp("CASE1.TXT"), "text\r\n");
    EXPECT_STREQ(fileName(w->fileId), "C:\\OUT.TXT");
    // The 14 characters are the 8 of "changed " plus the 6 of "text\r\n". The literal is split
    // after \xAE because the C of the drive would otherwise be read as another hex digit.
    EXPECT_EQ(message(), "\xAE" "C:\\OUT.TXT\xAF written, 14 characters");
    // Escape: nothing written.
    answer("key Esc\n");
    EXPECT_EQ(saveAs(w, 0), -1);
    EXPECT_EQ(message(), "File not saved");
}

TEST_F(SaveAs, RefusalsSayWhyAndWriteNothing) {
    Window* w = changedWindow("text\r\n");
    writeFile("RO.TXT", "keep");
    ASSERT_EQ(pc::dos::setAttributes("RO.TXT", pc::dos::kReadOnly), 0);
    answer(typed("RO.TXT") + "key Enter\nscreen error.txt\nkey Space\n");
    EXPECT_EQ(saveAs(w, 0), -1);
    // Shots hold the name marks in UTF-8, as \xC2\xAB and \xC2\xBB, while message() returns the
    // single bytes \xAE and \xAF.
    EXPECT_ROW("error.txt", " \xC2\xAB" "C:\\RO.TXT\xC2\xBB is read-only");
    EXPECT_EQ(message(), "Cannot write \xAE" "C:\\RO.TXT\xAF (DOS error 5)");
    EXPECT_EQ(slurp("RO.TXT"), "keep");

    writeFile("OLD.TXT", "old");
    // Enter alone accepts the offered n, so the existing file is refused with DOS error 80, file
    // exists.
    answer(typed("OLD.TXT") + "key Enter\nscreen asked.txt\nkey Enter\n");
    EXPECT_EQ(saveAs(w, kCmdSaveQuit), -1) << "way 48 asks, offering the no letter";
    EXPECT_ROW("asked.txt", " \xC2\xAB" "C:\\OLD.TXT\xC2\xBB already exists. Overwrite it? n");
    EXPECT_EQ(message(), "Cannot write \xAE" "C:\\OLD.TXT\xAF (DOS error 80)");
    EXPECT_EQ(slurp("OLD.TXT"), "old");

    // A write that fails: the disk-full message, then the save is refused.
    ASSERT_TRUE(pc::dos::faults::configure("write#1=5"));
    answer(typed("OLD.TXT") + "key Enter\nscreen full.txt\nkey Space\n");
    EXPECT_EQ(saveAs(w, 0), -1);
    EXPECT_ROW("full.txt", " Error writing file: the disk may be full");
    EXPECT_EQ(message(), "File not saved");
    EXPECT_EQ(slurp("OLD.TXT"), "old");
    // None of the refused saves may give the window the name that was typed.
    EXPECT_STREQ(fileName(w->fileId), "C:\\CASE1.TXT");

    // Appending to a file that cannot be created.
    ASSERT_TRUE(pc::dos::faults::configure("create=5"));
    answer(typed("NEW.TXT") + "key Enter\nkey Space\n");
    EXPECT_EQ(saveAs(w, kCmdSaveQuit5), -1);
    EXPECT_EQ(message(), "Cannot write \xAE" "C:\\NEW.TXT\xAF (DOS error 5)");
}

TEST_F(SaveAs, TheKeptTextIsNamed) {
    Window* w = changedWindow("text\r\n");
    // The id is kept apart from the window because closeFile and isFileOpen work on the file.
    const int16_t id = w->fileId;
    // The first rename succeeds and the second fails with error 5; the message expected below
    // shows that this is the one giving the temporary file its final name.
    ASSERT_TRUE(pc::dos::faults::configure("rename#2=5"));
    answer("screen rename.txt\nkey Space\nscreen kept.txt\nkey Space\n");
    EXPECT_EQ(closeFile(id, closeSaveBack), -1);
    EXPECT_ROW("rename.txt", " Cannot rename the temporary file to \xC2\xAB" "C:\\CASE1.TXT\xC2\xBB");
    EXPECT_ROW("kept.txt", " Your text was kept in \xC2\xAB" "C:\\tempfile.qn\xC2\xBB");
    // After the failure both versions exist: the new text in the temporary file and the old text
    // under the original name, with the file still open for another try.
    EXPECT_EQ(slurp("tempfile.qn"), "changed text\r\n");
    EXPECT_EQ(slurp("CASE1.TXT"), "text\r\n");
    EXPECT_TRUE(isFileOpen(id));
    // The save-back question: Escape keeps the text, y writes it back.
    ASSERT_TRUE(pc::dos::faults::configure(""));
    answer("screen question.txt\nkey Esc\n");
    EXPECT_EQ(closeFile(id, closeAsk), -1);
    EXPECT_ROW("question.txt", " Save the changes to \xC2\xAB" "C:\\CASE1.TXT\xC2\xBB? y");
    EXPECT_EQ(message(), "Close cancelled");
    answer("key y\n");
    EXPECT_EQ(closeFile(id, closeAsk), 0);
    EXPECT_EQ(slurp("CASE1.TXT"), "changed text\r\n");
    EXPECT_EQ(message(), "\xAE" "C:\\CASE1.TXT\xAF written, 14 characters");
}

}  // namespace
}  // namespace mvqn::test
