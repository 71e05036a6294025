// Save and go on (command 109): the front window's text written over its
// own file, the editor going on with the same text at the same place, undo
// reading across the save, and the file from then on the text's: reads,
// the next save and the banner's change mark agree with the bytes on disk.
#include "editing_fixture.h"
#include "piecebytes.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "editor/common/commands.h"
#include "editor/core/dispatch.h"
#include "editor/display/motion.h"
#include "editor/display/view.h"
#include "editor/editing/typing.h"
#include "editor/editing/undo.h"
#include "editor/text/blockcache.h"
#include "editor/text/closefile.h"
#include "editor/text/linemarks.h"
#include "editor/text/saveon.h"
#include "editor/text/texterror.h"
#include "pc/dos.h"
#include "pc/dos/fileinfo.h"

namespace mvqn::test {
namespace {

std::vector<TextFault> faults;
void record(const TextError& e) { faults.push_back(e.fault); }

class SaveOn : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        faults.clear();
        // Typing looks for keys typed ahead, which these lines answer.
        std::string idle;
        for (int i = 0; i < 4000; ++i) idle += "wait 0\n";
        ASSERT_TRUE(host->queue(idle));
    }
    void TearDown() override {
        setTextReporter(nullptr);
        EditingTest::TearDown();
    }
    void type(const std::string& s) {
        for (char c : s) typeChar(uint8_t(c), 1);
    }
    std::string disk(const char* name = "T.TXT") { return testsupport::readFile(dir / name); }
    // The command as a key runs it: the front window's text.
    void saveGoOn() { dispatchCommand(kCmdSaveGoOn, 0, windowList); }
    static std::string lines(int n) {
        std::string s;
        for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + " of the text\r\n";
        return s;
    }
};

// Each kind of change, a save after each; then undo all the way back, a
// save after each step: the file holds the text before each undone change.
TEST_F(SaveOn, UndoReadsAcrossEverySave) {
    const std::string original = lines(40);
    Window* w = fullWindow(original);
    ASSERT_TRUE(w);
    std::vector<std::string> texts{original};
    const char* steps[] = {"typing", "a deletion of the file's bytes", "a cut", "the cut pasted elsewhere",
                           "typing over a selection", "a move", "the cut pasted at the end"};
    for (int step = 0; step < int(std::size(steps)); ++step) {
        SCOPED_TRACE(steps[step]);
        switch (step) {
        case 0: select(w, 30, 30), type("TYPED"); break;
        case 1: select(w, 100, 180), deleteRange(w->fileId, 1, DeleteMode::log); break;
        case 2: select(w, 200, 260), deleteRange(w->fileId, 1, DeleteMode::logAndCut); break;
        case 3: select(w, 10, 10), pasteCut(); break;
        case 4: select(w, 300, 320), type("OVER"); break;
        case 5: transferText(w, 400, 450, w, 5, 1); break;
        default: select(w, fileLength(w->fileId), fileLength(w->fileId)), pasteCut(); break;
        }
        texts.push_back(textOf(w));
        ASSERT_NE(texts.back(), texts[texts.size() - 2]) << "the step changed the text";
        saveGoOn();
        EXPECT_EQ(disk(), texts.back());
        EXPECT_EQ(textOf(w), texts.back());
        EXPECT_EQ(isModified(w->fileId), 0);
        EXPECT_EQ(pieceCount(w->fileId), 1) << "the text is the file written";
    }
    for (size_t k = texts.size() - 1; k > 0; --k) {
        SCOPED_TRACE(testing::Message() << "undo back to text " << k - 1);
        undoChange(0);
        EXPECT_EQ(textOf(w), texts[k - 1]);
        EXPECT_EQ(isModified(w->fileId), 1);
        saveGoOn();
        EXPECT_EQ(disk(), texts[k - 1]);
        EXPECT_EQ(isModified(w->fileId), 0);
    }
    EXPECT_EQ(disk(), original);
}

// The brief's sequence: save, undo, save: the text before the undone change.
TEST_F(SaveOn, SaveUndoSave) {
    Window* w = fullWindow("first line\r\nsecond line\r\n");
    select(w, 6, 10);
    type("row");  // "first row\r\n..."
    const std::string changed = textOf(w);
    saveGoOn();
    EXPECT_EQ(disk(), changed);
    undoChange(0);
    saveGoOn();
    EXPECT_EQ(disk(), "first line\r\nsecond line\r\n");
    EXPECT_EQ(textOf(w), disk());
}

// Typing after a save is a change of its own: undo takes back only that.
TEST_F(SaveOn, TypingAfterASaveIsUndoneByItself) {
    Window* w = fullWindow("0123456789\r\n");
    select(w, 5, 5);
    type("abc");
    saveGoOn();
    type("de");
    EXPECT_EQ(textOf(w), "01234abcde56789\r\n");
    undoChange(0);
    EXPECT_EQ(textOf(w), "01234abc56789\r\n");
    EXPECT_EQ(isModified(w->fileId), 0) << "back to the file as saved";
    undoChange(0);
    EXPECT_EQ(textOf(w), "0123456789\r\n");
}

// Caret, selection, window top, column scroll and the line numbers stay;
// two windows on the file keep their own tops and both lose the change mark.
TEST_F(SaveOn, ThePlaceStaysInEveryWindow) {
    const std::string text = lines(300);
    Window* back = window("T.TXT", text, 1, 0, 12, 79);
    Window* w = window("T.TXT", text, 13, 0, 23, 79);
    ASSERT_TRUE(back && w);
    ASSERT_EQ(back->fileId, w->fileId);
    gotoLine(back, 120, 1);
    gotoLine(w, 200, 1);
    setHScroll(w, 3);
    select(w, w->topPos + 30, w->topPos + 30);
    type("x");
    select(w, w->topPos + 40, w->topPos + 52);
    const Window beforeBack = *back, beforeFront = *w;
    const int32_t first = selFirst, last = selLast;
    const Window* selected = selWindow;
    EXPECT_NE(row(w->top).find("T.TXT*"), std::string::npos) << row(w->top);
    EXPECT_NE(row(back->top).find("T.TXT*"), std::string::npos) << row(back->top);
    saveGoOn();
    EXPECT_EQ(disk(), textOf(w));
    EXPECT_EQ(selWindow, selected);
    EXPECT_EQ(selFirst, first);
    EXPECT_EQ(selLast, last);
    for (auto [now, was] : {std::pair{back, &beforeBack}, std::pair{w, &beforeFront}}) {
        EXPECT_EQ(now->topPos, was->topPos);
        EXPECT_EQ(now->topLine, was->topLine);
        EXPECT_EQ(now->endPos, was->endPos);
        EXPECT_EQ(now->hScroll, was->hScroll);
        EXPECT_EQ(row(now->top).find("T.TXT*"), std::string::npos) << row(now->top);
        EXPECT_NE(row(now->top).find("T.TXT"), std::string::npos) << row(now->top);
    }
    EXPECT_NE(row(messageLineRow()).find("T.TXT\xAF saved, "), std::string::npos) << row(messageLineRow());
    EXPECT_EQ(lineFeedsBefore(w->fileId, w->topPos) + 1, w->topLine);
    undoChange(0);
    EXPECT_NE(row(w->top).find("T.TXT*"), std::string::npos) << "changed again after the undo";
}

// Later reads come from the file written: the cache holds nothing of the old
// file, the next save writes what the disk holds, the own save is no change
// by another program, and a change by another program to the new file is
// seen. Many saves in a row leak no DOS handle.
TEST_F(SaveOn, TheFileWrittenIsTheTextsFromThenOn) {
    setTextReporter(record);
    // Without the read lease (the next test has it): a rewrite from this
    // process would wait for its own lease.
    setFileWatching(false);
    struct Restore {
        ~Restore() { setFileWatching(true); }
    } restore;
    Window* w = fullWindow(lines(2000));  // far more than the cache holds
    const int16_t id = w->fileId;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        select(w, round * 7, round * 7);
        type("<" + std::to_string(round) + ">");
        const std::string text = textOf(w);
        saveGoOn();
        ASSERT_EQ(disk(), text);
        EXPECT_EQ(textOf(w), disk());
        EXPECT_EQ(isModified(id), 0);
        EXPECT_FALSE(fileChangedOnDisk(id));
    }
    for (TextFault f : faults) EXPECT_NE(f, TextFault::changedOnDisk);
    // Nothing left beside the file, and handles to spare.
    for (auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().rfind("tempfile.", 0), std::string::npos) << e.path();
    writeFile("OTHER.TXT", "other\r\n");
    const int16_t other = openFile("OTHER.TXT");
    EXPECT_GE(other, 0) << "a handle was lost on the way";
    closeFile(other, closeDiscard);
    // Another program now rewrites the file the save made.
    ASSERT_FALSE(fileWatched(id));
    const auto stamp = std::filesystem::last_write_time(dir / "T.TXT");
    writeFile("T.TXT", "rewritten by another program\r\n");
    std::filesystem::last_write_time(dir / "T.TXT", stamp + std::chrono::seconds(5));
    EXPECT_TRUE(fileChangedOnDisk(id)) << "the new file is watched";
}

// The read lease moves to the file written: the editor's own save is no
// change coming, and another program's write to the new file is told.
TEST_F(SaveOn, TheLeaseMovesToTheFileWritten) {
    setTextReporter(record);
    Window* w = fullWindow(lines(200));
    const int16_t id = w->fileId;
    if (!fileWatched(id)) GTEST_SKIP() << "the host gives no read lease here";
    select(w, 3, 3);
    type("abc");
    saveGoOn();
    EXPECT_EQ(isModified(id), 0);
    EXPECT_TRUE(fileWatched(id));
    EXPECT_FALSE(pc::dos::anyChangeComing()) << "its own save is nothing coming";
    const std::string path = (dir / "T.TXT").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
        _exit(fd >= 0 && ::write(fd, "x\n", 2) == 2 ? 0 : 1);
    }
    const auto started = std::chrono::steady_clock::now();
    while (!pc::dos::anyChangeComing() && std::chrono::steady_clock::now() - started < std::chrono::seconds(5))
        usleep(100);
    EXPECT_TRUE(pc::dos::anyChangeComing()) << "the lease is on the new file";
    const std::string text = textOf(w);
    keepTextsOfChangingFiles();
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(textOf(w), text) << "the text is kept whole";
    EXPECT_EQ(isModified(id), 1);
    // Saved again, the text is the file once more, and watched again.
    saveGoOn();
    EXPECT_EQ(disk(), text);
    EXPECT_EQ(isModified(id), 0);
    EXPECT_TRUE(fileWatched(id));
}

// A file removed behind the editor is made again, and the text goes on
// from it.
TEST_F(SaveOn, AFileRemovedBehindIsMadeAgain) {
    Window* w = fullWindow(lines(50));
    select(w, 10, 10);
    type("new");
    const std::string text = textOf(w);
    std::filesystem::remove(dir / "T.TXT");
    saveGoOn();
    EXPECT_EQ(disk(), text);
    EXPECT_EQ(isModified(w->fileId), 0);
    EXPECT_EQ(pieceCount(w->fileId), 1);
    undoChange(0);
    saveGoOn();
    EXPECT_EQ(disk(), lines(50));
}

// The cut buffer and the log keep their bytes: a cut of bytes the new file
// no longer holds goes to the spill file, while bytes it holds are only
// re-pointed (no copy); pasting and undoing after the save read them right.
TEST_F(SaveOn, CutBufferAndLogKeepTheirBytes) {
    const std::string original = lines(100);
    Window* w = fullWindow(original);
    const int16_t id = w->fileId;
    select(w, 500, 899);
    deleteRange(id, 1, DeleteMode::logAndCut);  // cut 400 bytes
    const std::string cut = original.substr(500, 400);
    select(w, 100, 100);
    pasteCut();  // elsewhere: the new file holds them at another place
    const std::string moved = original.substr(0, 100) + cut + original.substr(100, 400) + original.substr(900);
    ASSERT_EQ(textOf(w), moved);
    const int32_t spillBefore = spillLength;
    saveGoOn();
    EXPECT_EQ(disk(), moved);
    EXPECT_LT(spillLength - spillBefore, 10) << "bytes the new file holds are not copied";
    EXPECT_EQ(cutBuffer.handle, fileTable[id].handle);
    EXPECT_EQ(bytesOf(cutBuffer.pieces, cutBuffer.handle), cut);
    // The newest insertion (the paste) repeated reads the log's pieces.
    select(w, 0, 0);
    repeatInsertion();
    EXPECT_EQ(textOf(w), cut + moved);
    undoChange(0);
    EXPECT_EQ(textOf(w), moved);
    select(w, 0, 0);
    pasteCut();
    EXPECT_EQ(textOf(w), cut + moved);
    // Now a cut and a deletion the new file will not hold.
    select(w, 0, 399);
    deleteRange(id, 1, DeleteMode::logAndCut);
    select(w, 1000, 1099);
    deleteRange(id, 1, DeleteMode::log);
    const std::string deleted = moved.substr(1000, 100);
    const std::string text = textOf(w);
    saveGoOn();
    EXPECT_EQ(disk(), text);
    EXPECT_EQ(bytesOf(cutBuffer.pieces, cutBuffer.handle), cut);
    EXPECT_EQ(bytesOf(changeLog[logIndex].pieces, fileTable[id].handle), deleted);
    undoChange(0);
    EXPECT_EQ(textOf(w), moved) << "the deletion is back";
    select(w, 0, 0);
    pasteCut();
    EXPECT_EQ(textOf(w), cut + moved);
}

// The front window's text is written, and only it: another window's changed
// text stays changed and its file as it was.
TEST_F(SaveOn, OnlyTheFrontWindowsTextIsWritten) {
    Window* a = window("A.TXT", "aaa\r\n", 1, 0, 10, 79);
    Window* b = window("B.TXT", "bbb\r\n", 11, 0, 23, 79);
    select(a, 0, 0);
    type("1");
    select(b, 0, 0);
    type("2");
    ASSERT_EQ(windowList, b);
    saveGoOn();
    EXPECT_EQ(disk("B.TXT"), "2bbb\r\n");
    EXPECT_EQ(disk("A.TXT"), "aaa\r\n");
    EXPECT_EQ(isModified(a->fileId), 1);
    EXPECT_EQ(isModified(b->fileId), 0);
}

}  // namespace
}  // namespace mvqn::test
