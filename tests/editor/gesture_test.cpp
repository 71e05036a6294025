// Gesture menus: the direction chosen by the pointer's move away from the
// click, the marks, cancelling with a second button, the help texts.
#include <cstring>
#include <fstream>
#include <sstream>

#include "editing_fixture.h"
#include "editor/common/keytables.h"
#include "editor/core/dispatch.h"
#include "editor/core/gesture.h"
#include "editor/core/input.h"
#include "editor/services/dosio.h"

namespace mvqn::test {
namespace {

enum : uint16_t { kLeft = 1, kRight = 2 };

class Gesture : public EditingTest {
protected:
    bool mouse() const override { return true; }
    Window* w = nullptr;
    void SetUp() override {
        EditingTest::SetUp();
        w = fullWindow("alpha beta gamma\r\ndelta epsilon\r\nzeta\r\n");
        select(w, 0, 4);
        // Harmless commands that tell the directions apart.
        const int16_t table[9] = {31, 10, 58, 103, 31, 31, 31, 31, 31};
        std::memcpy(gestureTables[0], table, sizeof table);
        previousCommand = 0;
    }
    // Driver events as the callback would record them; the index of the first.
    int events(std::initializer_list<std::array<int, 3>> list) {
        int first = -1;
        for (const auto& e : list) {
            mouseCallback(e[2] ? 2 : 4, uint16_t(e[2]), uint16_t(e[1] * 8), uint16_t(e[0] * 8));
            if (first < 0) first = takeMouseEvent();
        }
        return first;
    }
    void gesture(int row, int col, std::initializer_list<std::array<int, 3>> moves) {
        int click = events({{row, col, kLeft}});
        events(moves);
        // The click was taken; the moves wait in the ring.
        mouseRingTail = int16_t(click);
        gestureMenu(45, w, 0, row, col, click, dispatchCommand);
    }
};

TEST_F(Gesture, Directions) {
    struct Case {
        int dy, dx;
        int16_t upRight;   // table entry 2
        int direction;
    } cases[] = {
        {0, 0, 58, 0},   {3, 0, 58, 1},   {-3, 0, 58, 5},
        {1, 2, 58, 2},   {1, 2, 31, 1},    // s = 50: up-right, else up
        {1, 3, 58, 2},   {1, 3, 31, 3},    // s = 33: up-right, else right
        {1, 5, 58, 3},   {-1, -5, 58, 7},  // shallow: right, left
        {2, 1, 58, 1},   {1, -3, 58, 8},  {-1, 3, 58, 4}, {-1, -2, 58, 6},
    };
    for (const auto& c : cases) {
        int16_t table[9] = {1, 1, c.upRight, 1, 1, 1, 1, 1, 1};
        EXPECT_EQ(gestureDirection(table, c.dy, c.dx), c.direction) << c.dy << "," << c.dx << " " << c.upRight;
    }
}

TEST_F(Gesture, ReleaseRunsTheDirectionsCommand) {
    struct Case {
        int dy, dx;
        int16_t upRight;
        int command;
    } cases[] = {
        {1, 2, 58, 58}, {1, 2, 31, 10},   // s = 50
        {1, 3, 58, 58}, {1, 3, 31, 103},  // s = 33
        {0, 0, 58, 0},                    // on the click cell: entry 0 is 31, nothing runs
    };
    for (const auto& c : cases) {
        gestureTables[0][2] = c.upRight;
        previousCommand = 0;
        gesture(10, 20, {{10 - c.dy, 20 + c.dx, kLeft}, {10 - c.dy, 20 + c.dx, 0}});
        EXPECT_EQ(previousCommand, c.command) << c.dy << "," << c.dx << " " << c.upRight;
    }
}

TEST_F(Gesture, SecondButtonCancels) {
    gesture(10, 20, {{9, 22, kLeft}, {9, 22, kLeft | kRight}, {9, 22, kLeft}, {9, 22, 0}});
    EXPECT_EQ(previousCommand, 0) << "the release runs nothing";
}

TEST_F(Gesture, DragCopyToTheWordUnderTheClick) {
    gestureTables[0][7] = 69;   // left: copy the selection to the click point
    setSelUnit(1);
    // The click lands inside "epsilon" on the window's second text row.
    gesture(3, 10, {{3, 6, kLeft}, {3, 6, 0}});
    EXPECT_EQ(textOf(w), "alpha beta gamma\r\ndelta alphaepsilon\r\nzeta\r\n");
}

TEST_F(Gesture, HelpTextsOnlyWithHelpMode) {
    showMessage("kept", kMsgInfo);
    const std::string before = row(24);
    helpMode = 0;
    gesture(10, 20, {{9, 22, kLeft}, {9, 22, 0}});
    EXPECT_EQ(row(24), before) << "helpMode 0 leaves the message line alone";
    EXPECT_EQ(previousCommand, 58);
}

// The help text goes before the command runs, so what the command says
// stays on the message line.
TEST_F(Gesture, CommandMessageOutlastsTheHelp) {
    helpMode = 1;
    gestureTables[0][7] = 70;  // left: move the selection to the click point
    // The click lands inside the selected "alpha": a move into itself.
    gesture(2, 3, {{2, 1, kLeft}, {2, 1, 0}});
    EXPECT_EQ(textOf(w), "alpha beta gamma\r\ndelta epsilon\r\nzeta\r\n");
    EXPECT_NE(row(24).find("Cannot move text into itself"), std::string::npos) << row(24);
}

// Extend as a gesture's entry runs after the release: the driver's status
// still shows the click's press once, yet no drag follows, and the next
// click is left for the main loop.
TEST_F(Gesture, ExtendAfterTheReleaseFollowsNoDrag) {
    gestureTables[0][0] = 39;
    ASSERT_TRUE(host->queue("mouse press 3 8 middle\nmouse release 3 8\nmouse click 2 10 left\n"));
    while (!mouseEventPending()) keyWaiting();
    const int click = takeMouseEvent();
    // What the main loop stores for a click in the text.
    popupRow = 3, popupCol = 8, clickPos = 25, clickEventIndex = int16_t(click);
    gestureMenu(45, w, clickPos, 3, 8, click, dispatchCommand);
    EXPECT_EQ(selFirst, 0);
    EXPECT_EQ(selLast, 25) << "up to the click's character in \"epsilon\", and no further";
    for (int polls = 0; polls < 100 && !mouseEventPending(); ++polls) keyWaiting();
    ASSERT_TRUE(mouseEventPending()) << "the next click was not taken by a drag";
    EXPECT_EQ(mouseEventAt(takeMouseEvent()).buttons, 1);
}

// The marks while the button is held, through the scripted host.
class GestureScreen : public Gesture {};

TEST_F(GestureScreen, MarksFollowThePointer) {
    const std::string snap = (dir / "held.txt").string();
    const std::string after = (dir / "after.txt").string();
    ASSERT_TRUE(host->queue("mouse press 10 20 left\nmouse move 9 22 left\nscreen " + snap +
                            "\nmouse release 9 22\nscreen " + after + "\n"));
    // Two looks at the input with nothing there take the press.
    keyWaiting();
    keyWaiting();
    ASSERT_TRUE(mouseEventPending());
    const int click = takeMouseEvent();
    gestureMenu(45, w, 0, 10, 20, click, dispatchCommand);
    keyWaiting();
    keyWaiting();
    std::ifstream in(snap);
    std::stringstream s;
    s << in.rdbuf();
    const std::string held = s.str();
    ASSERT_FALSE(held.empty());
    std::vector<std::string> rows;
    std::istringstream lines(held);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_GT(rows.size(), 11u);
    EXPECT_NE(rows[10].find("•"), std::string::npos) << "the dot on the click cell";
    EXPECT_NE(rows[9].find("╗"), std::string::npos) << "the up-right mark";
    EXPECT_EQ(previousCommand, 58);
    // Afterwards the cells around the click show the text again.
    EXPECT_EQ(row(10).find('\x07'), std::string::npos);
}

}  // namespace
}  // namespace mvqn::test
