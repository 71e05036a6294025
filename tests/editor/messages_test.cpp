/*
 * Checks the message line and the texts behind it. Each test starts from a fresh editor, puts
 * messages up with showMessage and compares the shadow screen, lastMessageKind and the standing
 * message with what the message kind calls for. Later tests write a catalogue or a help file into
 * the temporary directory and read its entries back by number. The fixture owns that directory and
 * the headless host, so nothing carries over from test to test.
 */
#include "editor/core/input.h"
#include "editor/display/messages.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/editor.h"
#include "../support/fixture.h"
#include "editor/common/keytables.h"
#include "editor/common/loopstate.h"
#include "editor/common/options.h"
#include "editor/core/startup.h"
#include "editor/display/screen.h"
#include "editor/display/windows.h"
#include "editor/text/filetable.h"
#include "pc/bios.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace mvqn {
namespace {

namespace fs = std::filesystem;

// A fresh machine with C: on a temporary directory and a fresh editor screen.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EditorStart how;
        how.dirPrefix = "edcore-msg-";
        // With no text store set up here, the help test has to call initFileio itself before it
        // opens a file.
        how.textStore = false;
        testsupport::startEditor(how, dir_, host_);
    }
    void TearDown() override { testsupport::stopEditor(dir_); }
    void writeFile(const char* name, const std::string& bytes) { testsupport::putFile(dir_ / name, bytes); }
    // Reads the shadow copy of the screen, not the page: byte 0 of a cell is its character, byte 1
    // its colour.
    static std::string rowText(int row) {
        std::string s;
        for (int c = 0; c < kScreenCols; ++c) s += char(shadowCell(row, c)[0]);
        return s;
    }
    static std::string rowText(int row, int from, int n) { return rowText(row).substr(from, n); }
    static uint8_t attrAt(int row, int col) { return shadowCell(row, col)[1]; }

    fs::path dir_;
    std::unique_ptr<pc::HeadlessHost> host_;
};

// Every case first puts up STAND as the standing message, so the result shows whether the kind
// under test keeps it, clears it or takes its place. An info text clears it and therefore survives
// beforeEvent; a passing or input text leaves it, and beforeEvent brings it back. The error kind
// is left to the Kind3 test because it waits for a key.
TEST_F(Messages, KindsDecideColourStandingMessageAndWhatTheNextEventShows) {
    struct Case {
        int kind;
        int part;               // colour of the text
        const char* standing;   // standing message afterwards
        const char* afterEvent; // what the row shows after beforeEvent
    };
    const Case cases[] = {
        {kMsgInfo, partInfoMsgs, "", "hello"},
        {kMsgPassing, partInfoMsgs, "STAND", "STAND"},
        {kMsgInput, partUserInput, "STAND", "STAND"},
        {kMsgStanding, partInfoMsgs, "hello", "hello"},
        {5, partUserInput, "STAND", "STAND"},
    };
    // Three different colours, so that a message drawn with the wrong part's colour cannot pass.
    displayAttr[partInfoMsgs] = 0x07;
    displayAttr[partUserInput] = 0x0F;
    displayAttr[partErrorMsgs] = 0xF0;
    int row = screenRows - 1;
    for (const Case& c : cases) {
        showMessage("STAND", kMsgStanding);
        showMessage("hello", c.kind);
        // Text starts at column 1. The sixth character checks that the cell after the five letters
        // is blank.
        EXPECT_EQ(rowText(row, 1, 6), "hello ") << c.kind;
        EXPECT_EQ(attrAt(row, 1), displayAttr[c.part]) << c.kind;
        EXPECT_STREQ(standingMessage, c.standing) << c.kind;
        EXPECT_EQ(lastMessageKind, c.kind);
        beforeEvent();
        EXPECT_EQ(rowText(row, 1, 5), std::string(c.afterEvent).substr(0, 5)) << c.kind;
    }
}

// The passing text hides the standing message without replacing it, so the empty text still finds
// "Duplicate mode" to show. No key is queued: a wait here would have nothing to end it.
TEST_F(Messages, EmptyTextShowsTheStandingMessageAsKind4) {
    showMessage("Duplicate mode", kMsgStanding);
    showMessage("passing", kMsgPassing);
    showMessage("", kMsgError);  // no wait: an empty text counts as kind 4
    EXPECT_EQ(lastMessageKind, kMsgStanding);
    EXPECT_EQ(rowText(screenRows - 1, 1, 15), "Duplicate mode ");
}

// Two keys are queued so that both mistakes would show: with none consumed the peek would find
// 'a', with two it would find nothing.
TEST_F(Messages, Kind3WaitsForExactlyOneKeyAndConsumesIt) {
    pc::machine::pushKey('a', 0x1E);
    pc::machine::pushKey('b', 0x30);
    showMessage("STAND", kMsgStanding);
    showMessage("broken", kMsgError);
    uint16_t key = 0;
    ASSERT_TRUE(pc::bios::peekKey(key));
    EXPECT_EQ(key & 0xFF, 'b');
    // The standing message is back (an empty text counts as kind 4).
    EXPECT_EQ(lastMessageKind, kMsgStanding);
    EXPECT_EQ(rowText(screenRows - 1, 1, 6), "STAND ");
}

// Markers in columns 0 and 79 prove that a message owns columns 1 to 78 only. Of the 100
// characters 78 are drawn, and "short" is then padded with 73 blanks to the same 78, which wipes
// the rest of the long text.
TEST_F(Messages, LongTextIsCutBeforeTheLastColumnAndTheEdgesStay) {
    int row = screenRows - 1;
    shadowCell(row, 0)[0] = '<';
    shadowCell(row, 79)[0] = '>';
    std::string text(100, 'x');
    showMessage(text.c_str(), kMsgPassing);
    EXPECT_EQ(rowText(row), "<" + std::string(78, 'x') + ">");
    showMessage("short", kMsgPassing);
    EXPECT_EQ(rowText(row), "<short" + std::string(73, ' ') + ">");
}

// A repaint of the same message over a line that still shows it is skipped;
// whatever changed the line since, on the shadow, on the page or in the
// colours, brings the full repaint back, and the mask ends as the full
// repaint leaves it.
TEST_F(Messages, SameMessageAgainRepaintsWhatChangedOnItsLine) {
    struct Case {
        const char* name;
        void (*disturb)(int row);
        uint8_t attr;  // of the message afterwards
    };
    const Case cases[] = {
        {"nothing", [](int) {}, 0x07},
        {"a shadow cell", [](int row) { shadowCell(row, 5)[0] = '#'; }, 0x07},
        {"a page cell",
         [](int row) {
             // A character and colour pair written straight to the page, at two bytes a cell, so
             // the shadow does not know of it and a comparison against the shadow alone would miss
             // it.
             const uint8_t cell[2] = {'#', 0x4E};
             pc::bios::writePage(uint16_t((row * kScreenCols + 5) * 2), cell, 2);
         },
         0x07},
        {"the mask", [](int) { std::memset(cellMask, 1, sizeof cellMask); }, 0x07},
        {"the colour", [](int) { displayAttr[partInfoMsgs] = 0x1E; }, 0x1E},
    };
    const int row = screenRows - 1;
    for (const Case& c : cases) {
        displayAttr[partInfoMsgs] = 0x07;
        showMessage("STAND", kMsgStanding);
        // The empty text leaves the standing message on the line as a passing one. The identical
        // call after the disturbance is then a true repeat, and the mask saved between them is
        // what a full repaint leaves.
        showMessage("", kMsgPassing);
        uint8_t mask[sizeof cellMask];
        std::memcpy(mask, cellMask, sizeof mask);
        c.disturb(row);
        showMessage("", kMsgPassing);
        EXPECT_EQ(rowText(row), " STAND" + std::string(74, ' ')) << c.name;
        EXPECT_EQ(attrAt(row, 5), c.attr) << c.name;
        // Compares all 160 bytes of the row, since the page could still hold the foreign cell
        // while the shadow looks right.
        EXPECT_EQ(std::memcmp(pc::bios::page() + row * kScreenCols * 2, shadowCell(row, 0), kScreenCols * 2), 0)
            << c.name;
        // The mask is held to the saved one only where the colour stayed 0x07; a new colour
        // changes the cells themselves.
        if (c.attr == 0x07) {
            EXPECT_EQ(std::memcmp(mask, cellMask, sizeof mask), 0) << c.name;
        }
    }
}

// A negative menuLineCount puts the menu on the bottom row, which pushes messages up by one; a
// positive one leaves them the last row. The short text after the longer one shows that the moved
// line is blanked to its end as well.
TEST_F(Messages, MessageLineMovesAboveABottomMenuLine) {
    menuLineCount = -1;
    EXPECT_EQ(messageLineRow(), screenRows - 2);
    showMessage("a longer message", kMsgPassing);
    showMessage("up", kMsgPassing);
    EXPECT_EQ(rowText(screenRows - 2, 0, 20), " up                 ");
    menuLineCount = 1;
    EXPECT_EQ(messageLineRow(), screenRows - 1);
}

// Entries are numbered from 0 by line. Only the line feed ends an entry, so "one" keeps its
// carriage return. The 90-character line is cut to 79 and its tail is dropped, not carried into
// entry 3. Numbers without a line, negative ones included, give an empty string.
TEST_F(Messages, CatalogueReadsLinesAsTheyStand) {
    std::string longLine(90, 'L');
    writeFile("mvqn.err", "zero\none\r\n" + longLine + "\n%s and %d\n");
    loadMessageCatalogue();
    EXPECT_STREQ(catalogueMessage(0), "zero");
    EXPECT_STREQ(catalogueMessage(1), "one\r");
    EXPECT_EQ(std::string(catalogueMessage(2)), std::string(79, 'L'));
    EXPECT_STREQ(catalogueMessage(3), "%s and %d");
    EXPECT_STREQ(catalogueMessage(4), "");
    EXPECT_STREQ(catalogueMessage(68), "");
    EXPECT_STREQ(catalogueMessage(69), "");
    EXPECT_STREQ(catalogueMessage(-1), "");
    char out[80];
    // One argument for two placeholders: %s takes it and %d, left without one, stays in the text
    // as it is.
    formatCatalogueMessage(out, sizeof out, 3, {"name"});
    EXPECT_STREQ(out, "name and %d");
}

TEST_F(Messages, MissingCatalogueLeavesEveryEntryEmpty) {
    loadMessageCatalogue();
    for (int n = 0; n < kCatalogueEntries; ++n) EXPECT_STREQ(catalogueMessage(n), "") << n;
}

// Each record is 78 characters plus CR LF, 80 bytes, so the record of command 3 starts at byte
// 240. The text comes back with its padding, 13 characters and 65 blanks, but without the line
// end. Numbers outside 0 to 255 have no record and give an empty string.
TEST_F(Messages, HelpRecordsComeFromTheirSlot) {
    std::string file;
    for (int c = 0; c < 256; ++c) {
        std::string t = c == 3 ? "help of three" : c == 4 ? std::string(78, 'h') : "";
        t.resize(78, ' ');
        file += t + "\r\n";
    }
    writeFile("mvqn.msg", file);
    EXPECT_STREQ(commandHelpText(3), "");  // no help file yet
    initFileio();
    commandHelpFile = openFile("mvqn.msg");
    ASSERT_GE(commandHelpFile, 0);
    EXPECT_EQ(std::string(commandHelpText(3)), "help of three" + std::string(65, ' '));
    EXPECT_EQ(std::string(commandHelpText(4)), std::string(78, 'h'));
    EXPECT_STREQ(commandHelpText(-1), "");
    EXPECT_STREQ(commandHelpText(256), "");
}

}  // namespace
}  // namespace mvqn
