/*
 * Gives the keys that the BIOS reports a readable name and a rank for sorting. One table, built on
 * the first lookup and constant afterwards, is indexed by ASCII code for character keys and by
 * scan code for extended keys. Its constructor fills whole runs by rule and then overwrites single
 * entries, so the order of its steps matters. The lookup functions return pointers that stay valid
 * until the program ends.
 */
#include "editor/common/keynames.h"

#include <cstdio>
#include <cstring>

namespace mvqn {

namespace {

// The longest name here, "Ctrl+Backspace", needs 15 bytes with its zero; snprintf would cut a name
// that does not fit.
constexpr int kNameSize = 16;
// Above the rank of every named key (the highest is 626, for '~'), so unnamed scan codes sort
// after them, in scan code order.
constexpr int kUnknownOrder = 1000;  // + the scan code

struct Names {
    char extended[256][kNameSize] = {};
    int16_t extendedOrder[256] = {};
    char character[128][kNameSize] = {};
    int16_t characterOrder[128] = {};

    void key(uint8_t scan, const char* name, int order) {
        std::snprintf(extended[scan], kNameSize, "%s", name);
        extendedOrder[scan] = int16_t(order);
    }
    // A keyboard row has consecutive scan codes, but the rank follows the alphabet: in the row
    // from 0x10, 'r' is at index 3, so scan code 0x13 gets "Alt+R" and rank 200 + 17 = 217.
    void letters(uint8_t from, const char* row) {
        for (int i = 0; row[i]; ++i) {
            char name[kNameSize];
            std::snprintf(name, sizeof name, "Alt+%c", row[i] - 'a' + 'A');
            key(uint8_t(from + i), name, 200 + (row[i] - 'a'));
        }
    }
    void charKey(uint8_t ascii, const char* name, int order) {
        std::snprintf(character[ascii], kNameSize, "%s", name);
        characterOrder[ascii] = int16_t(order);
    }

    Names() {
        for (int s = 0; s < 256; ++s) extendedOrder[s] = int16_t(kUnknownOrder + s);
        // F1 to F10 plain, with Shift, Ctrl and Alt: four runs of scan codes.
        static const char* const prefix[4] = {"", "Shift+", "Ctrl+", "Alt+"};
        static const uint8_t first[4] = {0x3B, 0x54, 0x5E, 0x68};
        for (int m = 0; m < 4; ++m)
            for (int n = 1; n <= 10; ++n) {
                char name[kNameSize];
                std::snprintf(name, sizeof name, "%sF%d", prefix[m], n);
                // Ranks step by four per key number, so Shift+F2 (n 2, m 1) gets 5, right after F2
                // with 4.
                key(uint8_t(first[m] + n - 1), name, (n - 1) * 4 + m);
            }
        key(0x03, "Ctrl+2", 100);
        letters(0x10, "qwertyuiop");
        letters(0x1E, "asdfghjkl");
        letters(0x2C, "zxcvbnm");
        const char* digits = "1234567890-=";  // Alt+1 ... Alt+= have scan codes of their own
        for (int i = 0; digits[i]; ++i) {
            char name[kNameSize];
            std::snprintf(name, sizeof name, "Alt+%c", digits[i]);
            key(uint8_t(0x78 + i), name, 230 + i);
        }
        key(0x0F, "Shift+Tab", 303);
        key(0x52, "Ins", 307);
        key(0x53, "Del", 308);
        static const struct {
            uint8_t scan;
            const char* name;
        } motion[] = {{0x48, "Up"},        {0x50, "Down"},     {0x4B, "Left"},      {0x4D, "Right"},
                      {0x73, "Ctrl+Left"}, {0x74, "Ctrl+Right"}, {0x47, "Home"},    {0x4F, "End"},
                      {0x77, "Ctrl+Home"}, {0x75, "Ctrl+End"}, {0x49, "PgUp"},      {0x51, "PgDn"},
                      {0x84, "Ctrl+PgUp"}, {0x76, "Ctrl+PgDn"}};
        int order = 400;
        for (const auto& k : motion) key(k.scan, k.name, order++);

        // Names the control codes by rule. The charKey calls below must come later, since they
        // replace some of these, such as 13 from "Ctrl+M" to "Enter".
        for (int c = 1; c < 32; ++c) {
            char name[kNameSize];
            std::snprintf(name, sizeof name, "Ctrl+%c", c + '@');
            charKey(uint8_t(c), name, 100 + c);
        }
        charKey(0, "Ctrl+2", 100);
        charKey(30, "Ctrl+6", 130);  // Ctrl+^ on the US layout
        charKey(31, "Ctrl+-", 131);  // Ctrl+_
        charKey(27, "Esc", 300);
        charKey(13, "Enter", 301);
        charKey(9, "Tab", 302);
        charKey(8, "Backspace", 304);
        charKey(127, "Ctrl+Backspace", 305);
        charKey(32, "Space", 306);
        for (int c = 33; c < 127; ++c) {
            const char name[2] = {char(c), 0};
            charKey(uint8_t(c), name, 500 + c);
        }
    }
};

const Names& names() {
    static const Names table;
    return table;
}

}  // namespace

const char* characterKeyName(uint8_t ascii) { return ascii < 128 ? names().character[ascii] : ""; }

const char* extendedKeyName(uint8_t scan) {
    const char* name = names().extended[scan];
    return name[0] ? name : nullptr;
}

int keyOrder(bool extended, uint8_t code) {
    if (extended) return names().extendedOrder[code];
    return code < 128 ? names().characterOrder[code] : 2 * kUnknownOrder;
}

}  // namespace mvqn
