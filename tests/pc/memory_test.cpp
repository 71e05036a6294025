/*
 * Writes bytes and words through one segment:offset pair and reads them back through another that
 * names the same linear address, one pair running past the megabyte to 0, and checks that a reset
 * zeroes both places.
 */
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

}  // namespace
