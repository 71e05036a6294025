/*
 * Checks the tables and rules that turn PC text attributes, cursor shapes and code page 437
 * characters into terminal colour codes, cursor styles and UTF-8, and typed Unicode back into
 * characters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pc/host/render.h"

namespace {

// The low four bits are the foreground, the high ones the background. PC blue is 1 but terminal
// blue is 4, so 1F gives 97;44. Bit 7 blinks or brightens the background: 8C gives 40;5 with
// blink, 100 without.
TEST(Render, Colours) {
    struct Case {
        uint8_t attr;
        bool blink;
        const char* sgr;
    };
    const Case cases[] = {
        {0x07, true, "0;37;40"},       {0x1F, true, "0;97;44"},  {0x4E, true, "0;93;41"},
        {0x70, true, "0;30;47"},       {0x8C, true, "0;91;40;5"}, {0x8C, false, "0;91;100"},
        {0xF0, false, "0;30;107"},     {0x2A, true, "0;92;42"},  {0x63, true, "0;36;43"},
        {0x05, true, "0;35;40"},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::sgrFor(c.attr, c.blink), c.sgr) << std::hex << int(c.attr);
}

TEST(Render, MonochromeAttributes) {
    struct Case {
        uint8_t attr;
        const char* sgr;
    };
    const Case cases[] = {
        {0x07, "0;37;40"}, {0x0F, "0;97;40"}, {0x01, "0;37;40;4"}, {0x09, "0;97;40;4"},
        {0x70, "0;30;47"}, {0x00, "0;30;40"}, {0x87, "0;37;40;5"},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::sgrFor(c.attr, true, true), c.sgr) << std::hex << int(c.attr);
}

// Style 0 hides the cursor: start has bit 20h set, or end comes before start, as in 7-6.
TEST(Render, CursorStyleFromScanLines) {
    struct Case {
        uint8_t start, end;
        int height, style;
    };
    const Case cases[] = {
        {6, 7, 8, 3},   {12, 13, 14, 3}, {14, 15, 16, 3}, {0, 7, 8, 1},   {0, 13, 14, 1},
        {3, 7, 8, 1},   {10, 14, 16, 5}, {0x20, 7, 8, 0}, {0x26, 7, 8, 0}, {7, 6, 8, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::cursorStyle(c.start, c.end, c.height), c.style) << int(c.start) << "-" << int(c.end);
}

// Typed characters map back to code page 437; the control-code glyphs do not
// (a typed smiley is not Ctrl+A).
TEST(Render, GlyphsRoundTripThroughUnicode) {
    for (int ch = 0x20; ch < 256; ++ch) {
        if (ch == 0x7F) {
            EXPECT_EQ(pc::glyphFromUnicode(0x2302), -1);
            continue;
        }
        const unsigned char* s = reinterpret_cast<const unsigned char*>(pc::glyphUtf8(uint8_t(ch)));
        // Decodes one to three UTF-8 bytes by the lead byte. C3 87 gives 3 << 6 | 7 = C7h.
        uint32_t cp = s[0] < 0x80   ? s[0]
                      : s[0] < 0xE0 ? uint32_t(s[0] & 0x1F) << 6 | (s[1] & 0x3F)
                                    : uint32_t(s[0] & 0x0F) << 12 | uint32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
        EXPECT_EQ(pc::glyphFromUnicode(cp), ch) << ch;
    }
}

}  // namespace
