#include "editor/common/loopstate.h"

#include <gtest/gtest.h>

#include "editor/common/keytables.h"

namespace mvqn {
namespace {

TEST(MainLoopKeys, KeysMapThroughTheTablesWithTheKeypadOverrides) {
    initKeyTables();
    asciiCommandTable[int('+')] = 7;
    asciiCommandTable[int('-')] = 7;
    asciiCommandTable[17] = 49;
    const struct { uint8_t ascii, scan; int16_t command; } cases[] = {
        {'a', 0x1E, 1},       // ordinary characters insert
        {27, 0x01, 22},       // escape
        {17, 0x10, 49},       // Ctrl+Q as bound
        {0x82, 0x00, 1},      // code page 437 letters always insert
        {'+', 0x4E, 42},      // keypad plus
        {'-', 0x4A, 43},      // keypad minus
        {'+', 0x0D, 7},       // main-keyboard plus uses the table
        {'-', 0x0C, 7},
        {0, 0x48, 34},        // Up
        {0, 0x3B, 64},        // F1
        {0, 0x3D, 0},         // F3 unbound by default
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyToCommand(c.ascii, c.scan), c.command) << int(c.ascii) << "/" << int(c.scan);
}

}  // namespace
}  // namespace mvqn
