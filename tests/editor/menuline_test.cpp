// The menu line and the hot-letter attribute.
#include "display_fixture.h"

namespace mvqn::test {
namespace {

// In mode 0 the hot letter flips bit 3 of the attribute, so 0x07 becomes 0x0F and 0x1F becomes
// 0x17. In mode 1 the low three bits become 1 and the rest stay, so 0x0F becomes 0x09.
TEST(HotLetter, AttributeVariants) {
    struct Case {
        int16_t highlightMode;
        uint8_t attr, hot;
    };
    for (const Case& k : {Case{0, 0x07, 0x0F}, Case{0, 0x70, 0x78}, Case{0, 0x1F, 0x17}, Case{0, 0xF0, 0xF8},
                          Case{1, 0x07, 0x01}, Case{1, 0x70, 0x71}, Case{1, 0x0F, 0x09}}) {
        highlightMode = k.highlightMode;
        EXPECT_EQ(hotLetterAttr(k.attr), k.hot) << int(k.highlightMode) << " " << int(k.attr);
    }
    // The mode is a global, so it is put back for the tests that follow.
    highlightMode = 0;
}

TEST(MenuOpening, CommandToMenu) {
    // The position in this list fixes the menu number: 50 opens menu 1 and 100 opens menu 16.
    // Codes that open no menu give 0.
    const int commands[] = {50, 51, 52, 60, 65, 67, 79, 80, 93, 94, 95, 96, 97, 98, 99, 100};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(menuForCommand(commands[i]), i + 1) << commands[i];
    for (int other : {0, 31, 49, 53, 92, 101}) EXPECT_EQ(menuForCommand(other), 0) << other;
}

class MenuLineTest : public DisplayTest {
protected:
    // Rebuilds menu n from nothing. Entry 0 is the title, which the menu line does not show, and
    // the items follow from entry 1.
    void define(int n, std::initializer_list<std::pair<const char*, int>> items) {
        Menu* m = menuRecord(n);
        ASSERT_NE(m, nullptr);
        m->entryCount = 0;
        m->entryText[m->entryCount] = "Title";
        m->entryCommand[m->entryCount] = 31;
        m->entryHotkey[m->entryCount++] = -1;
        for (auto [text, hot] : items) {
            m->entryText[m->entryCount] = text;
            m->entryCommand[m->entryCount] = 31;
            m->entryHotkey[m->entryCount++] = int16_t(hot);
        }
    }
};

TEST_F(MenuLineTest, ItemsFromColumnZeroWithHotLetters) {
    // Hot positions count from 1 within the item, and -1 means none. " Edit " starts at column 6,
    // so position 3 is column 8.
    define(2, {{" File ", 2}, {" Edit ", 3}, {" Quit", -1}});
    displayAttr[partTopLine] = 0x30;
    struct Case {
        int16_t count;
        int row;
    };
    // A positive count puts the line on the top row, a negative one on the bottom row.
    for (const Case& k : {Case{1, 0}, Case{-2, 24}}) {
        menuLineCount = k.count;
        openRegion(0, 0, 24, 79, regionClear, 0x07);
        EXPECT_EQ(drawMenuLine(2), 0);
        EXPECT_EQ(menuLineMenu, 2);
        EXPECT_EQ(shadowText(k.row), " File  Edit  Quit" + std::string(63, ' '));
        EXPECT_EQ(shadowAttr(k.row, 0), 0x30);
        EXPECT_EQ(shadowAttr(k.row, 1), hotLetterAttr(0x30));
        EXPECT_EQ(shadowAttr(k.row, 2), 0x30);
        EXPECT_EQ(shadowAttr(k.row, 8), hotLetterAttr(0x30));
        EXPECT_EQ(shadowAttr(k.row, 79), 0x30);
    }
}

TEST_F(MenuLineTest, NoMenuLineDrawsNothing) {
    define(1, {{"Item", 1}});
    menuLineCount = 0;
    openRegion(0, 0, 24, 79, regionClear, 0x07);
    // Without a menu line the result is 28 instead of 0, and no menu is recorded as shown.
    EXPECT_EQ(drawMenuLine(1), 28);
    EXPECT_EQ(shadowText(0), std::string(80, ' '));
    EXPECT_EQ(menuLineMenu, 0);
}

TEST_F(MenuLineTest, LongMenusStopAtTheLastColumn) {
    define(1, {{"0123456789012345678901234567890123456789", -1}, {"0123456789012345678901234567890123456789", -1}, {"tail", 1}});
    menuLineCount = 1;
    openRegion(0, 0, 24, 79, regionClear, 0x07);
    drawMenuLine(1);
    // Two items of 40 characters fill the row exactly, so "tail" would start at column 80. Row 1
    // is checked because text running on would show there.
    EXPECT_EQ(shadowText(0, 75, 79), "56789");
    EXPECT_EQ(shadowText(1, 0, 3), "    ");
}

TEST_F(MenuLineTest, ChoosesTheMenuOfTheFirstMenuLineBinding) {
    define(1, {{"one", -1}});
    define(5, {{"five", -1}});
    menuLineCount = 1;
    struct Case {
        int index;
        uint8_t command;
        int16_t menu;
    };
    // Command 65 selects menu 5. Command 19 and an empty table both end at menu 1, even though
    // menu 5 was shown just before.
    for (const Case& k : {Case{9, 65, 5}, Case{3, 19, 1}, Case{-1, 0, 1}}) {
        for (auto& c : menuLineCommandTable) c = 0;
        if (k.index >= 0) menuLineCommandTable[k.index] = k.command;
        openRegion(0, 0, 24, 79, regionClear, 0x07);
        chooseMenuLineMenu();
        EXPECT_EQ(menuLineMenu, k.menu) << int(k.command);
    }
    EXPECT_EQ(shadowText(0, 0, 2), "one");
}

}  // namespace
}  // namespace mvqn::test
