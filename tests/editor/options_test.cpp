/*
 * Checks the option table and the code that fills it from text. The tests look an option up by
 * name, hand setOption a value and read the result through the table's variable pointer or the
 * global behind it. The last test sets unixMode directly and checks which line ends lineEndsFor
 * chooses for an opened file.
 */
#include "editor/config/setoption.h"
#include "edtext_fixture.h"

namespace mvqn {
namespace {

using Options = EdText;

// Walks the table up to its kTypeEnd entry, so an unknown name gives -1, not a valid index.
int indexOf(const char* name) {
    for (int i = 0; optionTable[i].type != kTypeEnd; ++i)
        if (std::strcmp(optionTable[i].name, name) == 0) return i;
    return -1;
}

TEST_F(Options, TheTableHasItsDefaults) {
    int n = 0;
    while (optionTable[n].type != kTypeEnd) ++n;
    EXPECT_EQ(n, kOptionCount);
    EXPECT_EQ(indexOf("autoIndent"), 0);
    // Pins the position as well as the name: an entry inserted earlier in the table would shift
    // this index.
    EXPECT_EQ(indexOf("makeLas"), 33);
    EXPECT_EQ(optionTable[indexOf("autoIndent")].hotLetter, 5);
    EXPECT_EQ(optionTable[indexOf("overType")].hotLetter, 1);
    EXPECT_EQ(optionTable[indexOf("ignoreCase")].hotLetter, 7);
    EXPECT_EQ(autoIndent, 1);
    EXPECT_EQ(rightMargin, 999);
    EXPECT_EQ(tabWidth, 8);
    EXPECT_EQ(linesOverFind, 4);
    EXPECT_EQ(buffers, 50);
    EXPECT_EQ(undoSize, 50);
    EXPECT_EQ(overlayVector, 97);
    EXPECT_EQ(makeBaks, 1);
    EXPECT_EQ(makeLas, 1);
    EXPECT_EQ(unixMode, 0);
}

// Without a window a switch takes its value from the text, and a missing text gives 0; with one,
// overType flips whatever the text says. Numbers are read up to the first other character, so
// "12abc" gives 12 and "junk" 0, then held to the option's range: 101 for undoSize becomes 100 and
// -7 becomes 4.
TEST_F(Options, SetOptionByKind) {
    Window* w = &windowTable[0];
    struct Case {
        const char* option;
        const char* text;
        Window* window;
        int16_t before, after;
    } cases[] = {
        {"overType", "1", nullptr, 0, 1},
        {"overType", "7x", nullptr, 0, 7},    // the first digit only
        {"overType", "Yes", nullptr, 0, 1},
        {"overType", "true", nullptr, 1, 0},
        {"overType", "1", w, 0, 1},           // with a window it switches
        {"overType", "1", w, 1, 0},
        {"overType", nullptr, nullptr, 5, 0},
        {"makeBaks", "0", w, 1, 0},           // hidden switches read the text
        {"43lines", "1", nullptr, 0, 0},
        {"43lines", nullptr, nullptr, 0, 0},
        {"tabWidth", "-3", nullptr, 8, 1},
        {"tabWidth", "12abc", nullptr, 8, 12},
        {"rightMargin", "0", nullptr, 999, 0},
        {"rightMargin", "junk", nullptr, 999, 0},
        {"buffers", "25", nullptr, 50, 25},
        {"buffers", "4", nullptr, 50, 5},
        {"undoSize", "101", nullptr, 50, 100},
        {"undoSize", "-7", nullptr, 50, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + "=" + (c.text ? c.text : "(none)"));
        int i = indexOf(c.option);
        // A misspelt name must stop here, before -1 is used as a subscript.
        ASSERT_GE(i, 0);
        *optionTable[i].variable = c.before;
        setOption(i, c.text, c.window);
        EXPECT_EQ(*optionTable[i].variable, c.after);
    }
}

// The longest accepted pattern goes in first, so that the refused one has a known value to leave
// untouched.
TEST_F(Options, FilePatternOver79Refused) {
    setOption(indexOf("filePattern"), std::string(79, 'p').c_str(), nullptr);
    EXPECT_EQ(std::string(defaultPattern), std::string(79, 'p'));
    // Longer, it is not cut into another pattern: the one before stays.
    keys("key Space");
    setOption(indexOf("filePattern"), std::string(80, 'q').c_str(), nullptr);
    EXPECT_EQ(std::string(defaultPattern), std::string(79, 'p'));
    EXPECT_NE(host->console().find("filePattern is longer than 79 characters"), std::string::npos);
}

// Modes 0 and 1 fix the answer whatever the text holds. Mode 2 searches the first 300 characters
// for a carriage return: after 299 letters it is the 300th and is found, after 300 it is missed.
// Texts of one character or none give 1.
TEST_F(Options, LineEndsForByOptionAndContent) {
    struct Case {
        int16_t mode;
        std::string text;
        int16_t ends;
    } cases[] = {
        {0, "a\nb", 1},
        {1, "a\r\nb", 3},
        {2, "a\r\nb", 1},
        {2, "a\nb", 3},
        {2, "x", 1},
        {2, "", 1},
        {2, "ab\r", 3},                                // the last character is not looked at
        {2, std::string(300, 'a') + "\r\n", 3},        // beyond the first 300
        {2, std::string(299, 'a') + "\r\n", 1},
        {5, "a\nb", 3},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new file name for each case, so no case opens the text of another.
        std::string name = numbered("L", n++, ".TXT");
        put(name, c.text);
        int16_t id = openFile(name.c_str());
        unixMode = c.mode;
        EXPECT_EQ(lineEndsFor(id), c.ends) << n;
        closeFile(id, closeDiscard);
    }
}

}  // namespace
}  // namespace mvqn
