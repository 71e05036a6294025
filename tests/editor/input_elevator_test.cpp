// The elevator on a file whose position arithmetic passes 2^31.
#include "display_fixture.h"

#include <fstream>

#include "editor/core/input.h"

namespace mvqn::test {
namespace {

class ElevatorTest : public DisplayTest {
protected:
    bool mouse() const override { return true; }
};

TEST_F(ElevatorTest, DraggedNearTheEndOfABigFile) {
    // 120 MB of NULs (a sparse file) with a line feed every million bytes.
    constexpr int32_t kSize = 120000000, kStep = 1000000;
    {
        std::ofstream f(dir / "BIG.TXT", std::ios::binary);
        for (int32_t at = kStep - 1; at < kSize; at += kStep) {
            f.seekp(at);
            f.put('\n');
        }
    }
    Window* w = createWindow("BIG.TXT", 1, 0, 24, 79, placeAtFront, drawWindowNow);
    ASSERT_NE(w, nullptr);
    // Middle button on the elevator, released on text row 20 of 21.
    mouseCallback(0x21, 4, 0, 3 * 8);
    mouseCallback(0x41, 0, 0, 22 * 8);
    EXPECT_EQ(handleMouseEvent(takeMouseEvent()), 0);
    // (length + 1) * 20 / 21 lies in the 115th million: the next line starts
    // after its line feed.
    EXPECT_EQ(w->topPos, 115 * kStep);
    EXPECT_EQ(w->topLine, 116);
}

}  // namespace
}  // namespace mvqn::test
