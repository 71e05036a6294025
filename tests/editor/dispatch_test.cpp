// The dispatcher: command bookkeeping, the assist range, mark mode, escape,
// going to a written line number.
#include "display_fixture.h"

#include <cstring>

#include "editor/core/dispatch.h"
#include "editor/core/input.h"
#include "editor/display/motion.h"

namespace mvqn::test {
namespace {

// Puts known texts into the catalogue entries these tests provoke, so that a test can tell from
// the message row which entry a command showed, whatever the wording in the data file.
class DispatchTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        std::snprintf(messageCatalogue[3], kCatalogueEntrySize, "Mark on");
        std::snprintf(messageCatalogue[6], kCatalogueEntrySize, "Mark off");
        std::snprintf(messageCatalogue[13], kCatalogueEntrySize, "Mark was not on");
        std::snprintf(messageCatalogue[14], kCatalogueEntrySize, "No line number selected");
        std::snprintf(messageCatalogue[15], kCatalogueEntrySize, "No action");
        std::snprintf(messageCatalogue[63], kCatalogueEntrySize, "Mark ended");
    }
    // Returns 40 columns of the row, padding included, so the tests compare only the start of it,
    // or all 40 when the row must be blank.
    std::string messageLine() { return shadowText(messageLineRow(), 1, 40); }
};

TEST_F(DispatchTest, LastAndPreviousCommandBookkeeping) {
    struct Case {
        int command;
        int16_t last, previous;
    };
    // lastCommand starts at 7 in every case.
    for (const Case& k : {
             Case{0, 7, 0},       // nothing, not worth help
             Case{31, 7, 31},     // no-operation
             Case{45, 7, 45},     // gesture menus are not remembered
             Case{46, 7, 46},
             Case{-3, 7, -3},     // negative: message 15, not remembered
             Case{16, 16, 16},    // an edit command
             Case{58, 58, 58},    // a command of the upper range
             Case{120, 120, 120}, // no action, still remembered
             Case{201, 201, 201}, // an assist command
             Case{255, 255, 255},
         }) {
        // Set again for each case, as the case before may have left its own number. After 201 the
        // next dispatch would also turn the last command into 64.
        lastCommand = 7;
        dispatchCommand(k.command, 0, nullptr);
        EXPECT_EQ(lastCommand, k.last) << k.command;
        EXPECT_EQ(previousCommand, k.previous) << k.command;
    }
}

TEST_F(DispatchTest, AnAssistCommandAsLastCommandBecomesHelpAtTheNextDispatch) {
    for (int assist : {201, 230, 250}) {
        dispatchCommand(assist, 0, nullptr);
        ASSERT_EQ(lastCommand, assist);
        // Command 0 is not remembered itself, so the change to 64 comes from the dispatcher's
        // handling of the old value.
        dispatchCommand(0, 0, nullptr);
        EXPECT_EQ(lastCommand, 64) << assist;
    }
    lastCommand = 200;
    dispatchCommand(0, 0, nullptr);
    EXPECT_EQ(lastCommand, 200) << "only numbers above 200";
}

TEST_F(DispatchTest, AssistRangeAndCommandsWithoutAction) {
    struct Case {
        int command;
        const char* message;
    };
    // The numbers sit at the edges: 199 is still an ordinary command without action, 200 is
    // already an assist command, and 209 and 246 lie just outside the range 210 to 245 that has
    // help text.
    for (const Case& k : {Case{200, "Invalid Assist command"}, Case{209, "Invalid Assist command"},
                          Case{246, "Invalid Assist command"}, Case{300, "Invalid Assist command"},
                          Case{11, "No action"}, Case{53, "No action"}, Case{150, "No action"},
                          Case{199, "No action"}}) {
        // Clears the row first, or the message of the case before could satisfy this one.
        showMessage("", kMsgInfo);
        EXPECT_EQ(dispatchCommand(k.command, 0, nullptr), 0);
        EXPECT_EQ(messageLine().substr(0, std::strlen(k.message)), k.message) << k.command;
    }
    showMessage("", kMsgInfo);
    dispatchCommand(220, 0, nullptr);  // mouse set up again: no message
    EXPECT_EQ(messageLine().find("Invalid"), std::string::npos);
}

TEST_F(DispatchTest, LineNumberInTheSelectedText) {
    struct Case {
        const char* text;
        int number;
    };
    // The first run of digits counts and ends at the first other character, so "a1b2" gives 1. No
    // digits give 0, and a number too large for 32 bits stops at 2147483647.
    for (const Case& k : {Case{"abc 12 d", 12}, Case{"line", 0}, Case{"", 0}, Case{"7", 7},
                          Case{"x99999999", 99999999}, Case{"9999999999", 2147483647}, Case{"a1b2", 1}}) {
        EXPECT_EQ(lineNumberIn(k.text, int(std::strlen(k.text))), k.number) << k.text;
    }
    // Only the first 63 characters count.
    const std::string late = std::string(63, 'x') + "5";
    // The 5 is character 64, just past the limit, so the text counts as having no number.
    EXPECT_EQ(lineNumberIn(late.c_str(), int(late.size())), 0);
}

TEST_F(DispatchTest, GoToTheWrittenLine) {
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "row " + std::to_string(i) + "\n";
    text += "abc 12 d\n";
    Window* w = freshWindow(text, 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    linesOverFind = 4;
    // Select "abc 12 d" (line 61).
    const int32_t at = int32_t(text.find("abc"));
    // The end of a selection is inclusive: the eight characters of "abc 12 d" run from at to at +
    // 7.
    setSelection(w, at, at + 7);
    dispatchCommand(84, 0, w);
    EXPECT_EQ(w->topLine, 8) << "line 12 four rows below the top";
    EXPECT_EQ(selFirst, int32_t(text.find("row 12\n")));
    EXPECT_EQ(selLast, selFirst);

    setSelectionRange(selFirst, selFirst + 2);  // "row": no digits
    // The second dispatch finds no number and must leave the window where the first one put it.
    const int16_t top = w->topLine;
    dispatchCommand(84, 0, w);
    EXPECT_EQ(messageLine().substr(0, 23), "No line number selected");
    EXPECT_EQ(w->topLine, top);
}

// Stricter than lineNumberIn, which picks a number out of other text: here a sign, a letter or a
// blank between digits refuses the whole answer. Zero is accepted, since the range is not checked
// at this stage; the go-to-line command refuses it.
TEST(ParseLineNumber, DigitsWithBlanksAroundAndNothingElse) {
    const struct {
        const char* text;
        bool number;
        int32_t line;
    } cases[] = {
        {"150", true, 150},        {" 7 ", true, 7},         {"0", true, 0},       {"007", true, 7},
        {"99999999999", true, INT32_MAX}, {"", false, 0},    {"   ", false, 0},     {"12x", false, 0},
        {"x12", false, 0},         {"1 2", false, 0},        {"-3", false, 0},     {"+3", false, 0},
        {"3.", false, 0},
    };
    for (const auto& k : cases) {
        int32_t line = -1;
        EXPECT_EQ(parseLineNumber(k.text, line), k.number) << '"' << k.text << '"';
        // The value is compared only for accepted text, so nothing is promised about line after a
        // refusal.
        if (k.number) {
            EXPECT_EQ(line, k.line) << k.text;
        }
    }
}

TEST_F(DispatchTest, GoToALineAskedForOfferingTheCaretsLine) {
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "row " + std::to_string(i) + "\n";
    Window* w = freshWindow(text, 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    linesOverFind = 4;
    const int32_t row12 = int32_t(text.find("row 12\n"));
    setSelection(w, row12 + 2, row12 + 2);
    // Enter takes the offered line: the caret's own, which then stands four
    // rows below the top, the caret at its start.
    ASSERT_TRUE(host->queue("key Enter\n")) << host->error();
    dispatchCommand(111, 0, w);
    EXPECT_EQ(w->topLine, 8);
    EXPECT_EQ(selFirst, row12);
    ASSERT_TRUE(host->queue("text \"40\\r\"\n")) << host->error();
    dispatchCommand(111, 0, w);
    EXPECT_EQ(w->topLine, 36);
    EXPECT_EQ(selFirst, int32_t(text.find("row 40\n")));
    // Refused answers leave the window and the caret where they are.
    for (const char* answer : {"62", "0", "4a"}) {
        ASSERT_TRUE(host->queue(std::string("text \"") + answer + "\\r\"\n")) << host->error();
        dispatchCommand(111, 0, w);
        EXPECT_EQ(w->topLine, 36) << answer;
        EXPECT_EQ(selFirst, int32_t(text.find("row 40\n"))) << answer;
    }
    EXPECT_EQ(messageLine().substr(0, 21), "Not a line number: \"4");
    ASSERT_TRUE(host->queue("text \"61\\r\"\n")) << host->error();  // the empty line after the last line end
    dispatchCommand(111, 0, w);
    EXPECT_EQ(selFirst, int32_t(text.size()));
}

TEST_F(DispatchTest, MarkModeOnOffAndEscape) {
    Window* w = freshWindow("one two\r\nthree\r\n", 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    setSelectionRange(4, 4);
    dispatchCommand(102, 0, w);
    EXPECT_EQ(markMode, 1);
    // The anchor is the caret's position when mark mode was turned on.
    EXPECT_EQ(markAnchor, 4);
    EXPECT_EQ(messageLine().substr(0, 7), "Mark on");
    dispatchCommand(103, 0, w);
    EXPECT_EQ(markMode, 0);
    EXPECT_EQ(messageLine().substr(0, 8), "Mark off");
    dispatchCommand(103, 0, w);
    EXPECT_EQ(messageLine().substr(0, 15), "Mark was not on");

    // Escape in mark mode: the selection shrinks to a caret at its first
    // character, over the whole pair on a carriage return.
    dispatchCommand(102, 0, w);
    // Offset 7 is the carriage return after "one two" and 12 lies inside "three". Escape goes back
    // to 7, and the caret there covers 7 and 8, the return and its line feed.
    setSelectionRange(7, 12);
    dispatchCommand(22, 0, w);
    EXPECT_EQ(markMode, 0);
    EXPECT_EQ(selFirst, 7);
    EXPECT_EQ(selLast, 8);
    EXPECT_EQ(messageLine().substr(0, 10), "Mark ended");
}

TEST_F(DispatchTest, StartOfFileAndOverType) {
    std::string text = "\r\n";
    for (int i = 0; i < 80; ++i) text += "x\r\n";
    Window* w = freshWindow(text, 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    dispatchCommand(9, 0, w);  // to the end
    ASSERT_GT(w->topLine, 1);
    const int16_t before = w->topLine;
    dispatchCommand(78, 0, w);
    EXPECT_EQ(w->topPos, 0);
    EXPECT_EQ(w->topLine, 1);
    EXPECT_EQ(w->prevTopLine, before);
    EXPECT_EQ(selFirst, 0);
    EXPECT_EQ(selLast, 1) << "the caret covers the leading pair";
    overType = 0;
    dispatchCommand(59, 0, w);
    EXPECT_EQ(overType, 1);
    // Both 0 and 5 become 1, and only then does 1 become 0. A plain logical not would turn 5 into
    // 0 and fail here.
    overType = 5;
    dispatchCommand(59, 0, w);
    EXPECT_EQ(overType, 1);
    dispatchCommand(59, 0, w);
    EXPECT_EQ(overType, 0);
}

}  // namespace
}  // namespace mvqn::test

namespace mvqn::test {
namespace {

TEST_F(DispatchTest, MouseCommandsFromAKeyPlaceTheCaretWithoutWaiting) {
    Window* w = freshWindow("alpha beta\r\ngamma\r\n", 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    struct Case {
        int32_t click;
        int32_t first, last;
    };
    // A stale click position is kept inside the text.
    for (const Case& k : {Case{6, 6, 6}, Case{10, 10, 11}, Case{500, 19, 19}, Case{-1, 0, 0}}) {
        clickPos = k.click;
        clickEventIndex = 0;
        EXPECT_EQ(dispatchCommand(26, 0, w), 0) << k.click;
        EXPECT_EQ(selFirst, k.first) << k.click;
        EXPECT_EQ(selLast, k.last) << k.click;
    }
}

TEST_F(DispatchTest, AKeyRunsItsCommandOnTheCurrentWindow) {
    Window* w = freshWindow("alpha\nbeta\ngamma\n", 1, 0, 24, 79);
    ASSERT_NE(w, nullptr);
    setCurrentWindow(w);
    struct Case {
        uint8_t ascii, scan;
        int32_t caret;
        int16_t command;
    };
    // Down, Down, Ctrl+PgUp, End.
    for (const Case& k : {Case{0, 0x50, 6, 35}, Case{0, 0x50, 11, 35}, Case{0, 0x84, 0, 8},
                          Case{0, 0x4F, 5, 106}}) {
        // Cleared before each key so that 4 and 24 below must have been set by that key.
        popupRow = popupCol = 0;
        EXPECT_EQ(handleKey(k.ascii, k.scan), 0);
        EXPECT_EQ(selFirst, k.caret) << k.command;
        EXPECT_EQ(previousCommand, k.command);
        EXPECT_EQ(lastCommand, k.command);
        EXPECT_EQ(popupRow, 4);
        EXPECT_EQ(popupCol, 24);
    }
}

}  // namespace
}  // namespace mvqn::test

namespace mvqn::test {
namespace {

TEST_F(DispatchTest, MenuChoiceChainsIntoMenus) {
    // Menu 1's item opens menu 2, whose item is dispatched as if typed.
    auto define = [](int n, std::initializer_list<std::pair<const char*, int>> entries) {
        // Entry 0 is the menu's title and the items follow it. The count is also the index being
        // filled, so it goes up only with the last of the three stores.
        Menu* m = menuRecord(n);
        m->entryCount = 0;
        for (auto [text, command] : entries) {
            m->entryText[m->entryCount] = text;
            m->entryCommand[m->entryCount] = int16_t(command);
            m->entryHotkey[m->entryCount++] = 1;
        }
    };
    define(1, {{"One", 31}, {"more", 51}});
    define(2, {{"Two", 31}, {"overtype", 59}});
    helpMode = 0;
    overType = 0;
    // In menu 1 the m picks "more", whose command 51 opens menu 2; there the o picks "overtype",
    // command 59, which turns overType from 0 to 1.
    ASSERT_TRUE(host->queue("key m\nkey o\n"));
    EXPECT_EQ(dispatchCommand(50, 0, nullptr), 0);
    EXPECT_EQ(overType, 1);
    // The command chosen at the end of the chain is remembered, not 50 or 51, which only opened
    // the menus.
    EXPECT_EQ(lastCommand, 59);
    // Cancelled at the second menu: its title's command, 31, does nothing.
    ASSERT_TRUE(host->queue("key m\nkey Esc\n"));
    EXPECT_EQ(dispatchCommand(50, 0, nullptr), 0);
    EXPECT_EQ(overType, 1);
    EXPECT_EQ(previousCommand, 31);
    // A menu the ini files did not define opens as nothing, silently.
    showMessage("", kMsgInfo);
    EXPECT_EQ(dispatchCommand(94, 0, nullptr), 0);
    // The whole 40 columns are compared, so no message of any wording can pass.
    EXPECT_EQ(messageLine(), std::string(40, ' '));
}

}  // namespace
}  // namespace mvqn::test
