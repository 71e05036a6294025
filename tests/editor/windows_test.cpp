// The window list: creation, closing, reordering and the redraws they cause.
#include "display_fixture.h"
#include "editor/core/filecmds.h"

namespace mvqn::test {
namespace {

class WindowsTest : public DisplayTest {
protected:
    // Overriding SetUp replaces the base version, so it has to be called by hand. A.TXT ends its
    // lines with CR LF and B.TXT with a bare LF, which matters for offsets: the line feed of
    // "bravo" is at offset 5.
    void SetUp() override {
        DisplayTest::SetUp();
        writeFile("A.TXT", "alpha\r\nsecond\r\n");
        writeFile("B.TXT", "bravo\n");
    }
};

TEST_F(WindowsTest, RectangleCornersInAnyOrderAreNormalised) {
    struct Case {
        int top, left, bottom, right;
    };
    // The same two opposite corners are given in all four possible orders, and each must end as
    // top 2, left 3, bottom 10, right 40. initWindows starts each round afresh.
    for (const Case& k : {Case{2, 3, 10, 40}, Case{10, 40, 2, 3}, Case{10, 3, 2, 40}, Case{2, 40, 10, 3}}) {
        initWindows();
        Window* w = createWindow("A.TXT", k.top, k.left, k.bottom, k.right, placeAtFront, drawLater);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->top, 2);
        EXPECT_EQ(w->left, 3);
        EXPECT_EQ(w->bottom, 10);
        EXPECT_EQ(w->right, 40);
    }
}

TEST_F(WindowsTest, DegenerateRectanglesAndMissingFilesAreRefused) {
    struct Case {
        const char* name;
        int top, left, bottom, right;
    };
    // The frame takes the outer rows and columns, so rows 2 to 3 leave no text row and columns 3
    // to 4 no text column. The third case has a usable rectangle but no file.
    for (const Case& k : {Case{"A.TXT", 2, 3, 3, 40}, Case{"A.TXT", 2, 3, 10, 4}, Case{"NONE.TXT", 2, 3, 10, 40}}) {
        EXPECT_EQ(createWindow(k.name, k.top, k.left, k.bottom, k.right, placeAtFront, drawLater), nullptr) << k.name;
        // A lineEnds of 0 marks a free slot in windowTable, so a refused creation must not leave
        // it set, or the slot would be lost.
        EXPECT_EQ(windowTable[0].lineEnds, 0) << "the slot stays free";
    }
    EXPECT_EQ(windowList, nullptr);
}

TEST_F(WindowsTest, ElevenWindowsFitAndATwelfthDoesNot) {
    for (int i = 0; i < kMaxWindows; ++i) ASSERT_NE(createWindow("A.TXT", 1, 0, 24, 79, placeAtFront, drawLater), nullptr) << i;
    EXPECT_EQ(windowCount(), kMaxWindows);
    EXPECT_EQ(createWindow("A.TXT", 1, 0, 24, 79, placeAtFront, drawLater), nullptr);
    // All the windows show one file and share its id, with one use counted for each. The refused
    // creation must not leave a use behind, or the count would be 12 here.
    EXPECT_EQ(fileUseCount(windowTable[0].fileId), kMaxWindows);
}

TEST_F(WindowsTest, ListOrderAtFrontOrBackAndTheFirstWindowGetsTheCaret) {
    Window* a = createWindow("A.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    Window* b = createWindow("B.TXT", 1, 0, 24, 79, placeAtBack, drawWindowNow);
    Window* c = createWindow("B.TXT", 3, 5, 12, 50, placeAtFront, drawWindowNow);
    ASSERT_TRUE(a && b && c);
    // The two placements give the order c, a, b: a is first, b goes behind it and c in front of
    // both. The caret stays in a, the first window made, although c is now the current one.
    EXPECT_EQ(windowList, c);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(currentWindow, c);
    EXPECT_EQ(selWindow, a);
    EXPECT_EQ(selFirst, 0);
    EXPECT_EQ(selLast, 0);
}

TEST_F(WindowsTest, CaretOnALeadingCrLfCoversThePair) {
    writeFile("C.TXT", "\r\nx\n");
    ASSERT_NE(createWindow("C.TXT", 1, 0, 24, 79, placeAtFront, drawLater), nullptr);
    EXPECT_EQ(selFirst, 0);
    // selLast is inclusive, so 0 to 1 covers both the CR and the LF. A caret on the CR alone would
    // split a line end.
    EXPECT_EQ(selLast, 1);
}

TEST_F(WindowsTest, SwitchSecondToFront) {
    Window* a = createWindow("A.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    ASSERT_NE(a, nullptr);
    switchWindow(a, switchSecondToFront);  // one window: only the redraw
    EXPECT_EQ(windowList, a);
    EXPECT_EQ(currentWindow, a);
    // With top 1 and left 0, the first text cell inside the frame is row 2, column 1. The last two
    // arguments are the first and last column, both included, so 1 to 5 gives five characters.
    EXPECT_EQ(shadowText(2, 1, 5), "alpha");
    Window* b = createWindow("B.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    ASSERT_EQ(windowList, b);
    switchWindow(b, switchSecondToFront);
    EXPECT_EQ(windowList, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(currentWindow, a);
    EXPECT_EQ(pageText(2, 1, 5), "alpha");
    switchWindow(a, switchSecondToFront);
    EXPECT_EQ(windowList, b);
    EXPECT_EQ(pageText(2, 1, 5), "bravo");
}

TEST_F(WindowsTest, SwitchToFrontAndToBack) {
    Window* a = createWindow("A.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    Window* b = createWindow("B.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    ASSERT_TRUE(a && b);
    switchWindow(a, switchToFront);
    EXPECT_EQ(windowList, a);
    EXPECT_EQ(currentWindow, a);
    // switchFrontOrBack depends on where the window is: one already in front goes to the back, and
    // any other comes to the front, as the second call shows.
    switchWindow(a, switchFrontOrBack);  // already in front: to the back
    EXPECT_EQ(windowList, b);
    EXPECT_EQ(currentWindow, b);
    switchWindow(a, switchFrontOrBack);
    EXPECT_EQ(windowList, a);
    switchWindow(a, switchToBack);
    EXPECT_EQ(windowList, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(currentWindow, b);
}

TEST_F(WindowsTest, WindowInTheGapBetweenTwoFullWidthWindowsIsDrawn) {
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += std::string(30, 'g') + "\n";
    writeFile("G.TXT", lines);
    Window* hidden = createWindow("G.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    // The upper window covers rows 1 to 8 and the lower one rows 11 to 24, so rows 9 and 10 are
    // left to the hidden window.
    Window* upper = createWindow("A.TXT", 1, 0, 8, 79, placeAtFront, drawWindowNow);
    Window* lower = createWindow("B.TXT", 11, 0, 24, 79, placeAtFront, drawWindowNow);
    ASSERT_TRUE(hidden && upper && lower);
    // Wipes the screen first, so whatever text is found afterwards was drawn by switchWindow and
    // is not left from the creation of the windows.
    openRegion(0, 0, 24, 79, regionClear, 0x07);
    refreshRows(0, 24);
    switchWindow(lower, switchToFront);
    // Rows 9 and 10 are only covered by the window behind: its text shows there.
    EXPECT_EQ(pageText(9, 1, 30), std::string(30, 'g'));
    EXPECT_EQ(pageText(10, 1, 30), std::string(30, 'g'));
    EXPECT_EQ(pageText(2, 1, 5), "alpha");
    EXPECT_EQ(pageText(12, 1, 5), "bravo");
}

TEST_F(WindowsTest, ClosingTheSelectionWindowMovesTheCaretToTheNewFront) {
    Window* a = createWindow("A.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    Window* b = createWindow("B.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(selWindow, a);
    // The caret belongs to a because it was created first. Bringing a to the front makes the
    // window being closed both the current one and the holder of the selection, so both have to
    // pass to b.
    switchWindow(a, switchToFront);  // a in front and current, holding the caret
    ASSERT_EQ(windowList, a);
    a->savedCaret = 0;
    b->savedCaret = 5;  // the line feed after "bravo"
    ASSERT_EQ(closeWindow(a, closeDiscard, 1), 0);
    EXPECT_EQ(windowList, b);
    EXPECT_EQ(currentWindow, b);
    EXPECT_EQ(selWindow, b);
    EXPECT_EQ(selFirst, 5);
    EXPECT_EQ(selLast, 5);
    EXPECT_EQ(a->lineEnds, 0);
    EXPECT_EQ(pageText(2, 1, 5), "bravo");
    // Text starts at column 1, so offset 5 on the first line is at column 6 of row 2. The caret
    // must be drawn there, not just recorded in selFirst.
    EXPECT_EQ(shadowAttr(2, 6), b->attrSelection);
}

TEST_F(WindowsTest, ClosingTheLastWindowLeavesTheMenuLine) {
    Menu* m = menuRecord(1);
    ASSERT_NE(m, nullptr);
    // The menu line is built from entry 1 onwards: "Quit" is expected at column 0, and entry 0,
    // "File", does not appear on it.
    m->entryCount = 2;
    m->entryText[0] = "File";
    m->entryText[1] = "Quit";
    m->entryCommand[1] = 49;
    m->entryHotkey[1] = 1;
    menuLineCount = 1;
    menuLineCommandTable[1] = 50;
    Window* a = createWindow("A.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(closeWindow(a, closeDiscard, 1), 0);
    EXPECT_EQ(windowList, nullptr);
    EXPECT_EQ(currentWindow, nullptr);
    EXPECT_EQ(selWindow, nullptr);
    EXPECT_EQ(shadowText(0, 0, 3), "Quit");
    // A whole row of blanks shows that the closed window's frame and text were cleared from the
    // page, not just from the list.
    EXPECT_EQ(pageText(5), std::string(80, ' '));
}

TEST_F(WindowsTest, UncoveredCornersShowSquaresInTheBorderAttribute) {
    Window* a = createWindow("A.TXT", 2, 4, 12, 40, placeAtFront, drawWindowNow);
    ASSERT_NE(a, nullptr);
    // No other window covers these cells, so all four corners show character FE, the small square
    // of the PC character set.
    for (auto [r, c] : {std::pair{2, 4}, {2, 40}, {12, 4}, {12, 40}}) {
        EXPECT_EQ(shadowCell(r, c)[0], 0xFE) << r << "," << c;
        EXPECT_EQ(shadowAttr(r, c), a->attrBorder);
    }
}

TEST_F(WindowsTest, NewWindowWithoutAChosenNameIsCancelled) {
    struct Case {
        WindowDraw drawMode;
        const char* name;
    };
    // The three ways to end without a file: a cancelled choice, a name of blanks only, and a
    // missing file whose creation is refused. Each must return null and say so on the message
    // line.
    for (const Case& k :
         {Case{drawCancelled, "A.TXT"}, Case{drawWindowNow, "   "}, Case{drawWindowNow, "MISSING.TXT"}}) {
        // The answer to the offer to create the missing file.
        if (std::string(k.name) == "MISSING.TXT") pc::machine::pushKey('n', 0x31);
        Window* w = k.drawMode == drawCancelled ? newWindowCommand(drawCancelled) : newWindowNamed(k.name, k.drawMode);
        EXPECT_EQ(w, nullptr) << k.name;
        EXPECT_NE(shadowText(messageLineRow()).find("Window create cancelled"), std::string::npos) << k.name;
        // Clears the message line, so the next case cannot pass on the text left by this one.
        showMessage("", kMsgInfo);
    }
    // Blanks around the name are dropped before the file is looked up. A window made this way
    // takes the full height, rows 0 to 24.
    Window* w = newWindowNamed("  B.TXT  ", drawWindowNow);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->top, 0);
    EXPECT_EQ(w->bottom, 24);
    EXPECT_EQ(currentWindow, w);
}

}  // namespace
}  // namespace mvqn::test

namespace mvqn::test {
namespace {

TEST_F(WindowsTest, NamesThatDoNotFitAreRefusedNotCut) {
    // An 80-character name would be cut to 79 characters, another file.
    const std::string longName(80, 'N');
    EXPECT_EQ(newWindowNamed(longName.c_str(), drawWindowNow), nullptr);
    EXPECT_NE(shadowText(messageLineRow()).find("Window create cancelled"), std::string::npos);
    EXPECT_EQ(windowList, nullptr);
}

TEST_F(WindowsTest, LoadFileNamedByTheSelection) {
    struct Case {
        std::string text;   // the file of the window; its first line is selected
        bool loads;
    };
    const std::string tooLong = std::string(64, 'X') + ".TXT";
    // The over-long name has 68 characters. A file named by its first 63 does exist, so code that
    // cut the name would load this file instead of refusing.
    writeFile(tooLong.substr(0, 63), "cut name\n");
    for (const Case& k : {Case{"  B.TXT \n", true}, Case{"MISSING.TXT\n", false}, Case{"   \n", false},
                          Case{tooLong + "\n", false}}) {
        Window* w = freshWindow(k.text, 1, 0, 24, 79);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(selWindow, w);
        // The selection ends on the last character before the line feed: "MISSING.TXT\n" has 12
        // characters, so the last one selected is at offset 10. Blanks around the name are
        // selected too and must be trimmed.
        setSelectionRange(0, int32_t(k.text.size()) - 2);
        const int16_t before = w->fileId;
        // The answer to the offer to create the missing file.
        if (k.text == "MISSING.TXT\n") pc::machine::pushKey('n', 0x31);
        loadFileCommand(w);
        if (k.loads) {
            // The window stays the same and only its file id changes. The old file has no other
            // window, so it must be closed, and the caret returns to offset 0 of the new text.
            EXPECT_NE(w->fileId, before) << k.text;
            EXPECT_EQ(pageText(2, 1, 5), "bravo");
            EXPECT_EQ(selFirst, 0);
            EXPECT_FALSE(isFileOpen(before)) << "the old file is released";
        } else {
            // A refused load keeps the old file in the window, so the user loses nothing by a
            // wrong selection.
            EXPECT_EQ(w->fileId, before) << k.text;
            EXPECT_NE(shadowText(messageLineRow()).find("File load cancelled"), std::string::npos) << k.text;
        }
        showMessage("", kMsgInfo);
    }
}

}  // namespace
}  // namespace mvqn::test

namespace mvqn::test {
namespace {

TEST_F(WindowsTest, BottomFramesOnTheLastRowAreRepaired) {
    Window* back = createWindow("A.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    Window* front = createWindow("B.TXT", 10, 20, 24, 60, placeAtFront, drawWindowNow);
    ASSERT_TRUE(back && front);
    openRegion(24, 0, 24, 79, regionClear, 0x07);  // a message wiped the row
    // The front window spans columns 20 to 60, so column 30 of the last row shows its bottom edge,
    // and column 10 that of the window behind. Each edge takes its character from the frame set
    // for its state, current or other.
    redrawFrames(1);
    EXPECT_EQ(shadowCell(24, 20)[0], 0xFE);
    EXPECT_EQ(shadowCell(24, 30)[0], frameCurrent[6]);  // the front window is current
    EXPECT_EQ(shadowCell(24, 0)[0], 0xFE);
    EXPECT_EQ(shadowCell(24, 10)[0], frameOther[6]);
    EXPECT_EQ(shadowCell(1, 0)[0], 0xFE) << "only the last row is touched";
}

TEST_F(WindowsTest, ALoneCaretFollowsIntoTheCurrentWindow) {
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "row" + std::to_string(i) + "\n";
    writeFile("L.TXT", lines);
    Window* a = createWindow("A.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    Window* l = createWindow("L.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    ASSERT_TRUE(a && l);
    ASSERT_EQ(selWindow, a);
    ASSERT_EQ(currentWindow, l);
    struct Case {
        int32_t savedCaret;
        int32_t expected;  // shown: the saved caret; else the middle text row's start
    };
    // Rows 2..23 show lines 0..21; the middle row (10 down) starts "row10".
    for (const Case& k : {Case{9, 9}, Case{400, 50}}) {
        // Puts the caret back in a, since the round before moved it to l and there would be
        // nothing left to follow.
        setSelection(a, 0, 0);
        l->savedCaret = k.savedCaret;
        followCaret();
        EXPECT_EQ(selWindow, l);
        EXPECT_EQ(selFirst, k.expected) << k.savedCaret;
        EXPECT_EQ(selLast, k.expected);
        EXPECT_EQ(l->savedCaret, k.expected);
    }
    // A selection of more than one character stays where it is.
    setSelection(a, 0, 3);
    // The selection 0 to 3 covers four characters. Moving it would lose what the user marked, so
    // it stays in a although l is the current window.
    followCaret();
    EXPECT_EQ(selWindow, a);
}

}  // namespace
}  // namespace mvqn::test
