// Keys to command numbers: both tables, ini changes, the keypad overrides.
#include "display_fixture.h"

#include "editor/common/keytables.h"
#include "editor/core/input.h"

namespace mvqn::test {
namespace {

class KeyTranslationTest : public DisplayTest {};

// The ini keys and these tables use one numbering: k17 is character 17 in asciiCommandTable, while
// the leading 0 of k060 selects scan code 60 in extendedCommandTable.
TEST_F(KeyTranslationTest, KeysThroughBothTablesAndTheOverrides) {
    // As the ini files would change single entries.
    asciiCommandTable[17] = 49;        // k17=49
    extendedCommandTable[60] = 48;     // k060=48
    // Both entries get values other than the keypad's 42 and 43, so the last four cases can tell a
    // table lookup from an override: '+' with scan 0Dh gives 19, with 4Eh it gives 42.
    asciiCommandTable[uint8_t('+')] = 19;       // the main keyboard's plus follows the table
    asciiCommandTable[uint8_t('-')] = 20;
    struct Case {
        uint8_t ascii, scan;
        int16_t command;
        const char* what;
    };
    for (const Case& k : {
             Case{'a', 0x1E, 1, "a letter types itself"},
             Case{27, 0x01, 22, "escape"},
             Case{17, 0x10, 49, "Ctrl+Q changed by the ini"},
             Case{0, 60, 48, "F2 changed by the ini"},
             Case{0, 0x48, 34, "Up"},
             Case{0, 0x84, 8, "Ctrl+PgUp"},
             Case{0, 0x76, 9, "Ctrl+PgDn"},
             Case{0, 0x13, 20, "Alt+R"},
             Case{0, 0x3D, 0, "F3 unbound: command 0"},
             Case{0, 0xFF, 0, "an unknown scan code"},
             Case{0x82, 0x00, 1, "code page 437 letter typed on the keypad"},
             Case{0xE0, 0x48, 1, "above 7Fh always types, even with a scan code"},
             Case{'+', 0x4E, 42, "keypad plus"},
             Case{'-', 0x4A, 43, "keypad minus"},
             Case{'+', 0x0D, 19, "main keyboard plus uses the table"},
             Case{'-', 0x0C, 20, "main keyboard minus uses the table"},
         }) {
        EXPECT_EQ(keyToCommand(k.ascii, k.scan), k.command) << k.what;
    }
}

// An entry of 31 matches neither expected result, so 42 and 43 can come only from the scan codes
// 4Eh and 4Ah.
TEST_F(KeyTranslationTest, KeypadOverridesWinOverAnyTableEntry) {
    asciiCommandTable[uint8_t('+')] = 31;
    asciiCommandTable[uint8_t('-')] = 31;
    EXPECT_EQ(keyToCommand('+', 0x4E), 42);
    EXPECT_EQ(keyToCommand('-', 0x4A), 43);
}

TEST_F(KeyTranslationTest, ModifierFoldsTheShiftState) {
    // Bits of the BIOS shift state: 1 right shift, 2 left shift, 4 Ctrl, 8 Alt.
    struct Case {
        uint8_t shift;
        int modifier;
    };
    // One or both Shift bits give 1, Ctrl gives 2 and Alt gives 4, so 0Eh (left Shift, Ctrl and
    // Alt) becomes 1 + 2 + 4 = 7. Bit 10h is no modifier and adds nothing.
    for (const Case& k : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{4, 2}, Case{8, 4},
                          Case{0x0E, 7}, Case{0x10, 0}}) {
        pc::machine::setShiftState(k.shift);
        EXPECT_EQ(mouseModifier(), k.modifier) << int(k.shift);
    }
}

}  // namespace
}  // namespace mvqn::test
