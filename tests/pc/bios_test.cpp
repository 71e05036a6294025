/*
 * Drives the emulated video and keyboard services through their public calls and checks the
 * results in the text page, the data area and the emulated ports. Machine state is shared by all
 * calls, so each test starts from a reset, and loops over adapters reset again for each case.
 * Several tests first fill the page with a known pattern, so that a move, a clear or an untouched
 * cell can be told apart afterwards. The last test swaps in a host that records how the keyboard
 * calls wait for input.
 */
#include <gtest/gtest.h>

#include "pc/bios.h"
#include "pc/host.h"
#include "pc/memory.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace {

using namespace pc;

// A negative mode picks the adapter's usual text mode: 7 for the two monochrome adapters, 3 for
// the others. The profile must be set before resetMachine, which starts the machine from it.
void startWith(Adapter adapter, int mode = -1) {
    Profile p;
    p.adapter = adapter;
    p.initialMode = mode >= 0 ? mode : (adapter == Adapter::mda || adapter == Adapter::egaMono) ? 7 : 3;
    setProfile(p);
    resetMachine();
}

class BiosTest : public ::testing::Test {
protected:
    void SetUp() override { startWith(Adapter::vga); }
};

// A row takes 160 bytes, 80 cells of character then attribute, so row 1, column 10 is bytes 180
// and 181. The stride stays 160 even after a 40-column mode is set.
uint8_t charAt(int row, int col) { return bios::page()[row * 160 + col * 2]; }
uint8_t attrAt(int row, int col) { return bios::page()[row * 160 + col * 2 + 1]; }

// Gives each row its own letter and its number as attribute: row 3 is 'D' with attribute 3.
// Letters repeat from row 26, so on the usual 25 rows a letter names exactly one row.
void fillRows() {
    for (int r = 0; r < bios::textRows(); ++r)
        for (int c = 0; c < 80; ++c) {
            uint8_t cell[2] = {uint8_t('A' + r % 26), uint8_t(r)};
            bios::writePage(uint16_t(r * 160 + c * 2), cell, 2);
        }
}

TEST_F(BiosTest, SetVideoModeSetsGeometryAndClearsThePage) {
    struct Case {
        int mode, columns;
        uint16_t segment;
        uint8_t cursorStart, cursorEnd;
    } cases[] = {
        {0, 40, 0xB800, 6, 7}, {1, 40, 0xB800, 6, 7}, {2, 80, 0xB800, 6, 7}, {3, 80, 0xB800, 6, 7},
        {4, 40, 0xB800, 6, 7}, {5, 40, 0xB800, 6, 7}, {6, 80, 0xB800, 6, 7}, {7, 80, 0xB000, 11, 12},
    };
    // The mode chosen at startup does not count as set by the program; only the setVideoMode calls
    // below turn this on.
    EXPECT_FALSE(machine::videoModeSet());
    for (const Case& c : cases) {
        // The page and the cursor are disturbed first, otherwise a mode set that cleared nothing
        // would pass. The version is read after that, so only the mode set can account for its
        // increase.
        fillRows();
        bios::setCursorPos(5, 5);
        uint64_t before = machine::pageVersion();
        bios::setVideoMode(c.mode);
        EXPECT_GT(machine::pageVersion(), before);
        EXPECT_EQ(bios::getVideoMode(), c.mode);
        EXPECT_EQ(bios::getVideoColumns(), c.columns);
        EXPECT_EQ(bios::pageSegment(), c.segment);
        EXPECT_EQ(bios::page(), farPtr(c.segment, 0));
        uint8_t s, e;
        bios::getCursorShape(s, e);
        EXPECT_EQ(s, c.cursorStart) << c.mode;
        EXPECT_EQ(e, c.cursorEnd) << c.mode;
        int row, col;
        bios::getCursorPos(row, col);
        EXPECT_EQ(row * 100 + col, 0);
        EXPECT_EQ(bios::textRows(), 25);
        // This is byte 3998, beyond the 2000 bytes a 40-column page shows, so the clear has to
        // cover the full 4000 bytes in every mode.
        EXPECT_EQ(charAt(24, 79), ' ');
        EXPECT_EQ(attrAt(24, 79), 0x07);
        EXPECT_TRUE(machine::videoModeSet());
    }
}

TEST_F(BiosTest, ScrollUpMovesTheRectangleAndFillsWithTheAttribute) {
    fillRows();
    // Two lines up within rows 1 to 5 and columns 10 to 19: rows 3 to 5 land on rows 1 to 3, and
    // rows 4 and 5 become blanks with attribute 1E. The checks at columns 9 and 20 and at row 6
    // sit just outside the edges.
    bios::scrollUp(2, 1, 10, 5, 19, 0x1E);
    EXPECT_EQ(charAt(1, 10), 'D');  // row 3 moved up to row 1
    EXPECT_EQ(charAt(3, 19), 'F');
    EXPECT_EQ(charAt(1, 9), 'B');   // outside the rectangle
    EXPECT_EQ(charAt(1, 20), 'B');
    EXPECT_EQ(charAt(4, 10), ' ');
    EXPECT_EQ(attrAt(5, 19), 0x1E);
    EXPECT_EQ(charAt(6, 10), 'G');
    bios::scrollUp(0, 0, 0, 24, 79, 0x07);  // 0 lines clears
    for (int r = 0; r < 25; ++r) EXPECT_EQ(charAt(r, 40), ' ');
}

TEST_F(BiosTest, WriteCharAttrRepeatsOnIntoTheNextRowAndLeavesTheCursor) {
    bios::setCursorPos(0, 78);
    // Four cells from column 78 are 78 and 79 of row 0, then 0 and 1 of row 1, so column 2 must
    // still be blank.
    bios::writeCharAttr('x', 0x4F, 4);
    EXPECT_EQ(charAt(0, 78), 'x');
    EXPECT_EQ(charAt(0, 79), 'x');
    EXPECT_EQ(charAt(1, 0), 'x');
    EXPECT_EQ(attrAt(1, 1), 0x4F);
    EXPECT_EQ(charAt(1, 2), ' ');
    int row, col;
    bios::getCursorPos(row, col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 78);
    bios::setCursorPos(24, 79);
    bios::writeCharAttr('y', 0x07, 10);  // stops at the end of the page
    EXPECT_EQ(charAt(24, 79), 'y');
}

TEST_F(BiosTest, TeletypeHandlesControlsWrapsAndScrolls) {
    fillRows();
    bios::setCursorPos(3, 5);
    // 'a' goes to column 5, the backspace returns there and 'b' replaces it. After the carriage
    // return 'c' lands in column 0, and the line feed keeps column 1, so 'd' lands at row 4,
    // column 1. The bell leaves the page alone.
    for (uint8_t c : {'a', '\b', 'b', '\r', 'c', '\n', 'd', '\a'}) bios::teletype(c);
    EXPECT_EQ(charAt(3, 0), 'c');
    EXPECT_EQ(charAt(3, 5), 'b');
    EXPECT_EQ(charAt(4, 1), 'd');
    EXPECT_EQ(attrAt(3, 5), 3) << "teletype keeps the cell's attribute";
    bios::setCursorPos(24, 79);
    bios::teletype('z');  // wraps past the last row: the page scrolls
    EXPECT_EQ(charAt(23, 79), 'z');
    EXPECT_EQ(charAt(0, 0), 'B');
    EXPECT_EQ(charAt(24, 0), ' ');
    EXPECT_EQ(attrAt(24, 0), 24) << "the new row takes the attribute under the cursor";
    int row, col;
    bios::getCursorPos(row, col);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(col, 0);
}

TEST_F(BiosTest, ScanLinesAndTheSmallFontGiveMoreRows) {
    struct Case {
        Adapter adapter;
        int scanLines, rows;
    } cases[] = {
        {Adapter::vga, 350, 43}, {Adapter::vga, 400, 50}, {Adapter::vga, 200, 25},
        {Adapter::ega, 400, 43}, {Adapter::egaMono, 350, 43}, {Adapter::cga, 400, 25},
        {Adapter::mda, 350, 25},
    };
    for (const Case& c : cases) {
        startWith(c.adapter);
        // The scan line choice takes effect at the next mode set, so the current mode is set
        // again. Rows stay at 25 until the 8-line font is loaded; then VGA shows 350 / 8 = 43
        // rows, the part row dropped. EGA gives 43 even when asked for 400, and CGA and MDA ignore
        // both calls.
        bios::selectScanLines(c.scanLines);
        bios::setVideoMode(bios::getVideoMode());
        EXPECT_EQ(bios::textRows(), 25);
        bios::loadFont8x8();
        EXPECT_EQ(bios::textRows(), c.rows) << int(c.adapter) << " " << c.scanLines;
        if (c.rows > 25) {
            // The data area holds the number of the last row, not the count: 42 for 43 rows.
            EXPECT_EQ(peekb(bda::kSeg, bda::kRows), c.rows - 1);
        }
        bios::setCursorPos(c.rows - 1, 0);
        bios::teletype('\n');  // scrolls at the last of the rows
        int row, col;
        bios::getCursorPos(row, col);
        EXPECT_EQ(row, c.rows - 1);
    }
}

TEST_F(BiosTest, DataAreaAndDisplayCombinationFollowTheAdapter) {
    struct Case {
        Adapter adapter;
        int mode;
        uint8_t switches, modeSelect;
        int combination, active;
    } cases[] = {
        {Adapter::vga, 3, 0xF9, 0x29, 0x1A, 8},
        {Adapter::vga, 7, 0xF9, 0x29, 0x1A, 7},
        {Adapter::ega, 3, 0xF9, 0x29, 0, 0},
        {Adapter::egaMono, 7, 0xFB, 0x29, 0, 0},
        {Adapter::cga, 3, 0x00, 0x29, 0, 0},
        {Adapter::cga, 2, 0x00, 0x2D, 0, 0},
        {Adapter::cga, 0, 0x00, 0x2C, 0, 0},
        {Adapter::mda, 7, 0x00, 0x29, 0, 0},
    };
    for (const Case& c : cases) {
        startWith(c.adapter, c.mode);
        EXPECT_EQ(peekb(bda::kSeg, bda::kEgaSwitches), c.switches) << int(c.adapter);
        EXPECT_EQ(peekb(bda::kSeg, bda::kModeSelect), c.modeSelect) << int(c.adapter) << " " << c.mode;
        EXPECT_EQ(bios::getVideoMode(), c.mode);
        int active = -1;
        int al = bios::displayCombination(active);
        // Only VGA answers 1Ah. For the other adapters the exact return value is left open, and
        // the active code is compared only when the call is supported.
        EXPECT_EQ(al == 0x1A, c.combination == 0x1A) << int(c.adapter);
        if (al == 0x1A) {
            EXPECT_EQ(active, c.active);
        }
    }
}

TEST_F(BiosTest, BlinkByServiceOnEgaAndVgaByPortOnCga) {
    struct Case {
        Adapter adapter;
        bool viaService;  // 10h/03h, else bit 5 written to 3D8h
        bool changes;
    } cases[] = {
        {Adapter::vga, true, true},   {Adapter::ega, true, true},  {Adapter::cga, true, false},
        {Adapter::cga, false, true},  {Adapter::vga, false, false},
    };
    for (const Case& c : cases) {
        startWith(c.adapter);
        EXPECT_TRUE(bios::blinkEnabled());
        if (c.viaService) {
            bios::setBlink(false);
        } else {
            // Clears the blink bit alone, so 29h becomes 09h. The port reads back what was written
            // on VGA too, although blinking there does not follow it.
            bios::outPort(0x3D8, uint8_t(peekb(bda::kSeg, bda::kModeSelect) & ~0x20));
            EXPECT_EQ(bios::inPort(0x3D8) & 0x20, 0);
        }
        EXPECT_EQ(bios::blinkEnabled(), !c.changes) << int(c.adapter) << c.viaService;
    }
}

TEST_F(BiosTest, RetraceBitsToggleSoWaitLoopsFinish) {
    uint8_t a = bios::inPort(0x3DA), b = bios::inPort(0x3DA);
    // Bits 0 and 3 must both flip between two successive reads. The loops below share one count of
    // 10, so a stuck bit fails the check instead of hanging the test.
    EXPECT_EQ((a ^ b) & 0x09, 0x09);
    // The snow-free copy's wait: while bit 0 is set, then until it is set.
    int reads = 0;
    while ((bios::inPort(0x3DA) & 1) && reads < 10) ++reads;
    while (!(bios::inPort(0x3DA) & 1) && reads < 10) ++reads;
    EXPECT_LT(reads, 10);
}

TEST_F(BiosTest, PicMaskAndMicroChannelComeFromTheProfile) {
    for (bool mca : {false, true}) {
        Profile p;
        p.picMask = 0x5A;
        p.microChannel = mca;
        setProfile(p);
        resetMachine();
        // The mask starts from the profile, but a write replaces it; the reset in each pass brings
        // 5Ah back.
        EXPECT_EQ(bios::inPort(0x21), 0x5A);
        bios::outPort(0x21, 0x12);
        EXPECT_EQ(bios::inPort(0x21), 0x12);
        const uint8_t* t = bios::systemConfiguration();
        // The first two bytes are a little-endian length, 8; bit 1 of byte 5 tells of the Micro
        // Channel.
        EXPECT_EQ(t[0] | (t[1] << 8), 8);
        EXPECT_EQ((t[5] & 0x02) != 0, mca);
    }
}

TEST_F(BiosTest, KeyboardQueueHoldsSixteenAndPeekKeeps) {
    // A key is the scan code in the high byte and the character in the low one, so the first is
    // 0061h. After sixteen reads the queue is empty, and with no host to supply more the next read
    // ends the program.
    for (int i = 0; i < 17; ++i) machine::pushKey(uint8_t('a' + i), uint8_t(i));
    uint16_t k = 0;
    ASSERT_TRUE(bios::peekKey(k));
    EXPECT_EQ(k, 0x0061);
    ASSERT_TRUE(bios::peekKey(k));
    EXPECT_EQ(k, 0x0061) << "peek leaves the key";
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bios::readKey(), uint16_t((i << 8) | ('a' + i)));
    EXPECT_THROW(bios::readKey(), ProgramExit) << "the 17th key was dropped";
}

TEST_F(BiosTest, ShiftStateKeepsTheToggleBits) {
    pokeb(bda::kSeg, bda::kShiftFlags, 0x20);  // NumLock
    // The host's state replaces the low bits only: 20h with 06h gives 26h, and 0 gives 20h again.
    machine::setShiftState(0x06);
    EXPECT_EQ(bios::shiftFlags(), 0x26);
    machine::setShiftState(0);
    EXPECT_EQ(bios::shiftFlags(), 0x20);
}

TEST_F(BiosTest, CursorStateForHosts) {
    struct Case {
        uint8_t start, end;
        bool visible;
    } cases[] = {{6, 7, true}, {0x20, 0, false}, {15, 0, false}, {0, 13, true}};
    // A shape hides the cursor when bit 5 of its start is set or when the start lies below the end
    // line, as in 15 to 0. The start is reported unchanged even then.
    for (const Case& c : cases) {
        bios::setCursorShape(c.start, c.end);
        bios::setCursorPos(7, 9);
        machine::CursorState s = machine::cursor();
        EXPECT_EQ(s.visible, c.visible) << int(c.start) << "-" << int(c.end);
        EXPECT_EQ(s.row, 7);
        EXPECT_EQ(s.col, 9);
        EXPECT_EQ(s.start, c.start);
    }
}

}  // namespace

namespace {

// Records each wait; on a blocking wait it types 'k'.
class RecordingHost : public pc::Host {
public:
    std::string waits;
    void pollInput(pc::InputWait w) override {
        waits += w == pc::InputWait::check ? "c" : w == pc::InputWait::idle ? "i" : "b";
        if (w == pc::InputWait::block) pc::machine::pushKey('k', 0x25);
    }
    // A clock that stands still shows that the step from check to idle does not depend on elapsed
    // time.
    uint64_t clockMs() override { return 0; }
    void consoleText(const char*, size_t) override {}
    void shutdown(int) override {}
};

TEST_F(BiosTest, EmptyQueriesCheckFirstThenIdleAndActivityStartsANewRun) {
    RecordingHost h;
    pc::setHost(&h);
    uint16_t k;
    std::string steps;
    auto peek = [&] { steps += pc::bios::peekKey(k) ? "K" : "-"; };
    peek();
    peek();
    peek();
    pc::machine::pushKey('a', 0x1E);
    peek();  // pending: no poll
    pc::bios::readKey();
    peek();
    peek();
    EXPECT_EQ(pc::bios::readKey(), 0x256B);  // nothing queued: waits, the host types
    peek();
    pc::machine::mouseState(3, 3, 0);  // delivered input starts a new run too
    peek();
    pc::setHost(nullptr);
    // The three first peeks give "cii"; the peek with a key pending and the read that takes it
    // poll nothing. The next two peeks give "ci", the empty read "b", and the peeks after the read
    // and after the mouse report each begin again with "c".
    EXPECT_EQ(h.waits, "ciicibcc");
    EXPECT_EQ(steps, "---K----");
}

}  // namespace
