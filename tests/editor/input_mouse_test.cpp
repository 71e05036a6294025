// Mouse waits on the event ring: clean clicks, the release position, and
// polling with keys that move the caret.
#include "display_fixture.h"

#include <vector>

#include "editor/core/input.h"
#include "editor/services/dosio.h"
#include "pc/input.h"

namespace mvqn::test {
namespace {

class MouseInputTest : public DisplayTest {
protected:
    bool mouse() const override { return true; }
    // Events as the driver callback appends them.
    static void events(const std::vector<MouseEvent>& list) {
        for (const MouseEvent& e : list) mouseCallback(e.mask, e.buttons, e.x, e.y);
    }
};

TEST_F(MouseInputTest, CleanClickOrNot) {
    struct Case {
        std::vector<MouseEvent> after;
        bool key;
        int result;
        const char* what;
    };
    const Case cases[] = {
        {{{4, 0, 80, 40}}, false, 0, "released"},
        {{{1, 1, 88, 40}, {1, 1, 96, 40}, {4, 0, 96, 40}}, false, 0, "moved while held, then released"},
        {{{8, 3, 80, 40}, {4, 0, 80, 40}}, false, 1, "a second button joined"},
        {{{0x20, 5, 80, 40}}, false, 1, "the middle button joined"},
        {{}, true, 1, "a key"},
    };
    for (const Case& k : cases) {
        mouseRingHead = mouseRingTail = 0;
        // Polling loops take script lines while they wait: give them some.
        for (int i = 0; i < 20; ++i) host->queue("wait 1");
        events(k.after);
        if (k.key) pc::machine::pushKey('a', 0x1E);
        EXPECT_EQ(isCleanClick() != 0, k.result != 0) << k.what;
        uint8_t scan;
        if (k.key) readKey(scan);
    }
}

TEST_F(MouseInputTest, ReleasePositionAndTheRing) {
    events({{1, 1, 8, 16}, {1, 1, 24, 32}, {4, 0, 40, 48}, {2, 1, 0, 0}});
    int row = -1, col = -1;
    waitButtonRelease(row, col);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(col, 5);
    EXPECT_TRUE(mouseEventPending()) << "the press after the release stays";
    EXPECT_EQ(mouseEventRing[takeMouseEvent()].mask, 2);
    EXPECT_FALSE(mouseEventPending());
    // The tail wraps from 29 to 0.
    mouseRingHead = mouseRingTail = 29;
    events({{2, 1, 0, 0}});
    EXPECT_EQ(takeMouseEvent(), 0);
}

TEST_F(MouseInputTest, PollingMovesTheCaretWithMotionKeysOnly) {
    Window* w = freshWindow("one\r\ntwo\r\n", 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(selWindow, w);
    pc::machine::pushKey(0, 0x50);  // Down
    EXPECT_FALSE(pollMouse(true));
    EXPECT_EQ(selFirst, 5);
    pc::machine::pushKey('x', 0x2D);  // would type: not during a mouse wait
    EXPECT_FALSE(pollMouse(true));
    EXPECT_EQ(selFirst, 5);
    EXPECT_EQ(fileLength(w->fileId), 10);
    pc::machine::pushKey(0, 0x48);  // Up, but keys are not looked at
    events({{2, 1, 0, 0}});
    EXPECT_TRUE(pollMouse(false));
    EXPECT_EQ(selFirst, 5);
}

}  // namespace
}  // namespace mvqn::test
