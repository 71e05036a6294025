// The commands that ask on the prompt line: loading the selected name into
// a window (with the offer to create a missing file) and creating a window
// for a chosen name.
#include "display_fixture.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "editor/core/filecmds.h"
#include "editor/menus/prompt.h"
#include "editor/text/edits.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"
#include "pc/dos/faults.h"
#include "pc/input.h"

namespace mvqn::test {
namespace {

// Drives the commands that ask a question while they run, and checks the window's fileId, the
// message line and the files on disk afterwards. The command does not return until it has its
// answer, so a test queues the whole script with answer() first and only then makes the call. A
// "screen" action in the script saves the display at that moment, and row() reads the saved
// picture once the command is over.
class Asking : public MouseDisplayTest {
protected:
    void SetUp() override {
        MouseDisplayTest::SetUp();
        writeFile("B.TXT", "bravo\r\n");
    }
    void TearDown() override {
        // Injected faults are cleared first, so that they reach neither the rest of the clean-up
        // nor the next test.
        pc::dos::faults::configure("");
        DisplayTest::TearDown();
    }
    // A window whose text is the name, selected.
    Window* selecting(const std::string& name) {
        Window* w = freshWindow(name + "\r\nrest\r\n", 1, 0, 23, 79);
        EXPECT_NE(w, nullptr);
        // The last position is inclusive: "B.TXT" is selected as 0 to 4.
        setSelection(w, 0, int32_t(name.size()) - 1);
        return w;
    }
    // Puts the test directory in front of each screen file name, so "screen asked.txt" is saved
    // where row() looks for it. A script the host refuses ends only this helper, as ASSERT does,
    // and the test itself runs on.
    void answer(std::string script) {
        for (size_t at = 0; (at = script.find("screen ", at)) != std::string::npos; at += 7)
            script.insert(at + 7, dir.string() + "/");
        ASSERT_TRUE(host->queue(script)) << host->error();
        pc::input::activity();
    }
    std::string row(const char* shot, int r) { return testsupport::screenRow(dir / shot, r); }
    bool exists(const char* name) { return std::filesystem::exists(dir / name); }
    // The result is 40 columns with trailing blanks, so expected texts are padded: "File load
    // cancelled" has 19 characters and takes 21 blanks.
    static std::string message() { return shadowText(messageLineRow(), 1, 40); }
};

TEST_F(Asking, LoadsTheSelectedExistingFile) {
    // The blanks around the name are selected too, yet the file loaded must be C:\B.TXT.
    Window* w = selecting("  B.TXT ");
    startMarkMode(7);  // the name selected in mark mode
    const int16_t before = w->fileId;
    loadFileCommand(w);
    EXPECT_EQ(markMode, 0) << "the anchor belonged to the old text";
    EXPECT_NE(w->fileId, before);
    // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part
    // of the \xB3 escape.
    EXPECT_EQ(pageText(2, 0, 6), "\xB3" "bravo ") << "the window shows the file from its start";
    EXPECT_NE(pageText(1).find("C:\\B.TXT"), std::string::npos) << pageText(1);
    EXPECT_EQ(selFirst, 0);
    EXPECT_FALSE(isFileOpen(before)) << "the old file is released";
}

TEST_F(Asking, MissingFileOfferedForCreation) {
    struct Case {
        const char* script;
        bool created;
        const char* what;
    };
    const Case cases[] = {
        {"key y", true, "y"},
        {"key Y", true, "Y"},
        {"key Enter", true, "Enter takes the offered y"},
        {"mouse click 24 3 left", true, "the left button answers y"},
        {"key n", false, "n"},
        {"key j", false, "any other letter"},
        {"key Esc", false, "Escape"},
        {"key Backspace Enter", false, "an empty answer"},
        {"mouse click 24 3 right", false, "the second button answers n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Window* w = selecting("NEW.TXT");
        const int16_t before = w->fileId;
        // The screen is saved before the answer is given, so the picture shows the prompt still
        // waiting with its offered y.
        answer(std::string("screen asked.txt\n") + k.script + "\n");
        loadFileCommand(w);
        // The prompt takes 25 columns and the 55 blanks fill the row to 80. Each quotation mark is
        // one column but two bytes of UTF-8.
        EXPECT_EQ(row("asked.txt", 24), " y to create \xC2\xABNEW.TXT\xC2\xBB: y" + std::string(55, ' '))
            << "offered as y, on the message line";
        EXPECT_EQ(exists("NEW.TXT"), k.created);
        if (k.created) {
            EXPECT_NE(w->fileId, before);
            EXPECT_NE(pageText(1).find("C:\\NEW.TXT"), std::string::npos) << pageText(1);
            EXPECT_EQ(std::filesystem::file_size(dir / "NEW.TXT"), 0u);
            // The next case needs the name to be missing again, or no question would be asked.
            std::filesystem::remove(dir / "NEW.TXT");
        } else {
            EXPECT_EQ(w->fileId, before);
            EXPECT_EQ(message(), "File load cancelled" + std::string(21, ' '));
        }
    }
}

TEST_F(Asking, AFileThatCannotBeCreated) {
    Window* w = selecting("NEW.TXT");
    const int16_t before = w->fileId;
    ASSERT_TRUE(pc::dos::faults::configure("create=5"));
    // The y accepts the creation, which then fails; the picture has to be taken before Enter
    // dismisses the error.
    answer("key y\nscreen error.txt\nkey Enter\n");  // the error message waits for a key
    loadFileCommand(w);
    // These 28 bytes are the fixed start of the message; the reason after the colon is left
    // unchecked.
    EXPECT_EQ(row("error.txt", 24).substr(0, 28), " Cannot create \xC2\xABNEW.TXT\xC2\xBB: ");
    EXPECT_EQ(message(), "File load cancelled" + std::string(21, ' '));
    EXPECT_EQ(w->fileId, before);
    EXPECT_FALSE(exists("NEW.TXT"));
}

TEST_F(Asking, AChangedTextKeepsItsWindow) {
    Window* w = selecting("B.TXT");
    const int16_t before = w->fileId;
    // A changed text: its release asks whether to save it, and Escape
    // keeps it.
    ASSERT_EQ(createSpillFile(), 0);
    typeInto(before, fileLength(before), 'x');  // after the selected name
    ASSERT_TRUE(isModified(before));
    // B.TXT exists, so there is no offer to create it and Escape answers the question about
    // saving.
    answer("key Escape\n");
    loadFileCommand(w);
    EXPECT_EQ(w->fileId, before);
    EXPECT_EQ(message(), "File load cancelled" + std::string(21, ' '));
    // The window is still the one user of its old text: the cancelled load neither released it nor
    // counted it twice.
    EXPECT_EQ(fileUseCount(before), 1);
    // A file created for the load is deleted again.
    Window* v = selecting("NEW.TXT");
    typeInto(v->fileId, fileLength(v->fileId), 'x');
    // Two questions this time: y creates NEW.TXT, then Escape refuses to give up the changed text,
    // which cancels the load after the file was made.
    answer("key y\nkey Escape\n");
    loadFileCommand(v);
    EXPECT_FALSE(exists("NEW.TXT"));
    EXPECT_EQ(message(), "File load cancelled" + std::string(21, ' '));
}

TEST_F(Asking, NewWindowForAMissingName) {
    struct Case {
        const char* script;
        bool created;
    };
    for (const Case& k : {Case{"key y", true}, Case{"key n", false}, Case{"key Esc", false}}) {
        while (windowList) closeWindow(windowList, closeDiscard, 0);
        answer(std::string("screen asked.txt\n") + k.script + "\n");
        // Returns null when the creation is declined. The name is passed with blanks around it,
        // and the prompt must show it without them.
        Window* w = newWindowNamed(" NEW.TXT ", drawWindowNow);
        // 27 bytes are the 25 columns of the prompt plus one extra byte for each quotation mark.
        EXPECT_EQ(row("asked.txt", 24).substr(0, 27), " y to create \xC2\xABNEW.TXT\xC2\xBB: y") << k.script;
        EXPECT_EQ(w != nullptr, k.created) << k.script;
        EXPECT_EQ(exists("NEW.TXT"), k.created) << k.script;
        if (!k.created) {
            EXPECT_EQ(message(), "Window create cancelled" + std::string(17, ' '));
        }
        // Run for the declined cases too: removing a file that is not there only returns false.
        std::filesystem::remove(dir / "NEW.TXT");
    }
}

}  // namespace
}  // namespace mvqn::test
