#include <gtest/gtest.h>

#include "pc/memory.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace {

using namespace pc;

TEST(MemoryTest, SegmentsOverlapWordsAreLittleEndianAndTheTopWraps) {
    setProfile(Profile{});
    resetMachine();
    pokew(0x1234, 0x0010, 0xBEEF);
    EXPECT_EQ(peekb(0x1235, 0x0000), 0xEF);  // 1234:0010 is 1235:0000
    EXPECT_EQ(peekb(0x1235, 0x0001), 0xBE);
    EXPECT_EQ(peekw(0x1235, 0), 0xBEEF);
    pokeb(0xFFFF, 0x0010, 0x5A);             // past the megabyte: address 0
    EXPECT_EQ(peekb(0, 0), 0x5A);
    EXPECT_EQ(farPtr(0xFFFF, 0x0010), farPtr(0, 0));
    EXPECT_EQ(linear(0xB800, 0x00A0), 0xB80A0u);
    resetMachine();
    EXPECT_EQ(peekw(0x1235, 0), 0);
    EXPECT_EQ(peekb(0, 0), 0);
}

// Clearing hands whole pages back: every byte reads as zero again, at the
// edges of the megabyte and of its pages and in the guard segment past it.
TEST(MemoryTest, ClearingZeroesEveryByte) {
    setProfile(Profile{});
    resetMachine();
    const uint32_t spots[] = {0, 1, 4095, 4096, 4097, 0x7FFFF, 0xB8000, 0xFFFFF};
    for (uint32_t a : spots) pokeb(uint16_t(a >> 4), uint16_t(a & 15), 0xA5);
    uint8_t* guard = farPtr(0xF000, 0xFFF0) + 0x100;  // inside the guard segment past the top
    guard[0] = 0x77;
    for (uint32_t a = 0; a < 0x100000; a += 512) pokeb(uint16_t(a >> 4), uint16_t(a & 15), uint8_t(a >> 9 | 1));
    clearMemory();
    for (uint32_t a : spots) EXPECT_EQ(peekb(uint16_t(a >> 4), uint16_t(a & 15)), 0) << a;
    for (uint32_t a = 0; a < 0x100000; a += 512) ASSERT_EQ(peekb(uint16_t(a >> 4), uint16_t(a & 15)), 0) << a;
    EXPECT_EQ(guard[0], 0);
}

}  // namespace
