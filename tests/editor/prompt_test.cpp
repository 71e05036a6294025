// The prompt line: every type, the editing keys, the mouse and the selection.
#include "display_fixture.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "editor/core/input.h"
#include "editor/menus/prompt.h"
#include "pc/input.h"

namespace mvqn::test {
namespace {

// Puts scripted answers to the one-line prompt and checks the text returned, the keys used up and
// the look of the row. A test calls ask(), which queues the script, runs promptLine() to its end
// and returns a copy of the answer, with "(none)" standing for a cancel. Tests of the right button
// first set a selection in a window, because the prompt pastes from it. The answer buffer, the
// selection and the position of the menu line are globals shared with the prompt.
class Prompt : public MouseDisplayTest {
protected:
    void TearDown() override {
        menuLineCount = 0;
        DisplayTest::TearDown();
    }
    // Asks with the script as the user's answer; "(none)" for a cancel.
    std::string ask(const std::string& script, const char* offered = "", int type = kPromptText,
                    const char* prompt = "Name: ") {
        std::string s = script;
        // Each place where these words occur is taken as a verb, even inside a line, so a script
        // must not type them as part of an answer.
        for (const char* verb : {"screen ", "attrs "})
            for (size_t at = 0; (at = s.find(verb, at)) != std::string::npos; at += std::strlen(verb))
                s.insert(at + std::strlen(verb), dir.string() + "/");
        EXPECT_TRUE(host->queue(s)) << host->error();
        pc::input::activity();
        const char* answer = promptLine(prompt, offered, type);
        uint16_t key = 0;
        EXPECT_FALSE(pc::bios::peekKey(key)) << "the prompt takes its keys and no more";
        if (!answer) return "(none)";
        // Compares addresses, not text: the prompt hands out its own buffer. The string returned
        // below is a copy, which the next prompt cannot overwrite.
        EXPECT_EQ(answer, answerBuffer);
        return answer;
    }
    std::vector<std::string> lines(const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST_F(Prompt, KeysEditTheAnswer) {
    struct Case {
        const char* offered;
        const char* script;
        const char* answer;
        const char* what;
    };
    // The offered answer counts as untouched until the first editing key. A character then
    // replaces all of it, while Backspace keeps it and removes one character. After that, keys
    // edit normally: ab, then c, gives c, two Backspaces leave nothing, and d gives d.
    const Case cases[] = {
        {"abc", "key Enter", "abc", "the offered answer unchanged"},
        {"y", "key x Enter", "x", "the first key replaces the offered answer"},
        {"y", "key Backspace x Enter", "x", "Backspace, then x"},
        {"abc", "key Backspace Enter", "ab", "Backspace takes the last character"},
        {"abc", "key x Right", "(none)", "an arrow key cancels"},
        {"abc", "key F1", "(none)", "a function key cancels"},
        {"abc", "key x Esc", "(none)", "Escape cancels"},
        {"abc", "key Ctrl+Backspace d Enter", "d", "Ctrl+Backspace empties the answer"},
        {"", "key Backspace Enter", "", "Backspace on nothing"},
        {"", "text \"a b\\tc\"\nkey Enter", "a b\tc", "blanks and tabs are characters"},
        {"ab", "key c Backspace Backspace d Enter", "d", "editing after the first key"},
    };
    for (const Case& k : cases) EXPECT_EQ(ask(std::string(k.script) + "\n", k.offered), k.answer) << k.what;
}

TEST_F(Prompt, AnswersHoldAtMost99Characters) {
    const std::string long120(120, 'q'), exact(99, 'e'), offered(150, 'o');
    EXPECT_EQ(ask("text \"" + long120 + "\"\nkey Enter\n"), std::string(99, 'q'));
    EXPECT_EQ(ask("text \"" + exact + "\"\nkey Enter\n"), exact);
    // Characters past the limit are dropped, but the answer can still be edited: Backspace makes
    // it 98 long and z fills it again.
    EXPECT_EQ(ask("text \"" + exact + "\"\nkey Backspace z Enter\n"), std::string(98, 'e') + "z");
    // The limit holds for the offered text too, which is cut from 150 characters to 99.
    EXPECT_EQ(ask("key Enter\n", offered.c_str()), std::string(99, 'o'));
    EXPECT_EQ(std::strlen(answerBuffer), 99u);
}

TEST_F(Prompt, OneKeyTypes) {
    struct Case {
        int type;
        const char* script;
        const char* answer;
    };
    // Each case offers y. A character answers at once without Enter, whereas Backspace only
    // empties the offer and the prompt goes on waiting. A left click gives y, and a click with
    // another button, or with left and right together, gives n.
    const Case cases[] = {
        {kPromptKey, "key n", "n"},
        {kPromptKey, "key Y", "Y"},
        {kPromptKey, "key Enter", "y"},
        {kPromptKey, "key Backspace Enter", ""},
        {kPromptKey, "key Backspace q", "q"},
        {kPromptKey, "key Esc", "(none)"},
        {kPromptKey, "key Down", "(none)"},
        {kPromptKey, "mouse click 24 5 left", "y"},
        {kPromptKey, "mouse click 24 5 right", "n"},
        {kPromptKey, "mouse click 24 5 left+right", "n"},
        {kPromptKey, "mouse click 24 5 middle", "n"},
        {kPromptKey, "mouse click 12 5 left\nkey q", "q"},  // above the prompt row: ignored
        {kPromptKeyLastRow, "key j", "j"},
        {kPromptKeyLastRow, "mouse click 24 0 right", "n"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ask(std::string(k.script) + "\n", "y", k.type), k.answer) << k.type << " " << k.script;
    // Under a bottom menu line a one-key prompt is on the row above it; a
    // click there or below answers, a last-row prompt ignores the row above.
    menuLineCount = -1;
    EXPECT_EQ(ask("mouse click 23 5 left\n", "y", kPromptKey), "y");
    EXPECT_EQ(ask("mouse click 24 5 right\n", "y", kPromptKey), "n");
    // This prompt is on row 24, so the click on row 23 lies above it and z has to give the answer.
    EXPECT_EQ(ask("mouse click 23 5 left\nkey z\n", "y", kPromptKeyLastRow), "z");
}

TEST_F(Prompt, LineTypesAndTheMouseButtons) {
    // The left button ends like Enter, anywhere; middle and releases do nothing.
    EXPECT_EQ(ask("mouse click 3 40 left\n", "abc"), "abc");
    // Neither the middle click nor the movement counts as an edit, so x still replaces the offered
    // abc.
    EXPECT_EQ(ask("mouse click 24 40 middle\nmouse move 3 3\nkey x Enter\n", "abc"), "x");
    EXPECT_EQ(ask("key d\nmouse click 24 10 left\n", "abc", kPromptTextLastRow), "d");
}

TEST_F(Prompt, RightButtonPastesTheSelection) {
    // Offsets used below: hello is 4 to 8, the line end 9 and 10, quiet 11 to 15 and the lone line
    // feed 16.
    Window* w = freshWindow("say hello\r\nquiet\nend", 1, 0, 23, 79);
    ASSERT_NE(w, nullptr);
    struct Case {
        int32_t first, last;
        const char* offered;
        const char* script;
        const char* answer;
        const char* what;
    };
    // Both ends of a selection are included, so first equal to last is a caret and pastes the one
    // character it is on. A pasted carriage return and line feed act as Enter, which is why two of
    // the scripts have no Enter of their own. The first paste replaces an untouched offer and
    // later ones append, so h pasted twice gives hh.
    const Case cases[] = {
        {4, 8, "zz", "mouse click 10 10 right\nkey Enter", "hello", "replaces the untouched offer"},
        {4, 8, "zz", "key Backspace\nmouse click 10 10 right\nkey Enter", "zhello", "appends after an edit"},
        {11, 11, "", "mouse click 10 10 right\nkey Enter", "q", "a caret on q types q"},
        {9, 10, "ab", "key c\nmouse click 10 10 right", "c", "a caret on a line end ends the input"},
        {0, 10, "", "mouse click 10 10 right", "say hello", "a line with its line end: entered"},
        {11, 16, "", "mouse click 10 10 right\nkey Enter", "quiet\n", "a line feed alone is a character"},
        {4, 4, "", "mouse click 10 10 right\nmouse click 10 10 right\nkey Enter", "hh", "twice"},
    };
    for (const Case& k : cases) {
        setSelection(w, k.first, k.last);
        EXPECT_EQ(ask(std::string(k.script) + "\n", k.offered), k.answer) << k.what;
    }
    // No selection window: nothing is pasted.
    setSelection(nullptr, 0, -1);
    EXPECT_EQ(ask("key x\nmouse click 10 10 right\nkey Enter\n"), "x");
}

TEST_F(Prompt, PastedSelectionsStopAt99) {
    Window* w = freshWindow(std::string(300, 'p') + "\r\n", 1, 0, 23, 79);
    ASSERT_NE(w, nullptr);
    setSelection(w, 0, 299);
    // One typed character leaves room for 98 of the 300 selected.
    EXPECT_EQ(ask("key a\nmouse click 10 10 right\nkey Enter\n"), "a" + std::string(98, 'p'));
    // Offsets 300 and 301 are the line end. It has to be acted on even though the answer was full
    // long before, or the prompt would go on waiting.
    setSelectionRange(0, 301);  // the line end included: the full answer still ends as Enter does
    EXPECT_EQ(ask("mouse click 10 10 right\n"), std::string(99, 'p'));
}

TEST_F(Prompt, ShownOnItsRowInItsColours) {
    displayAttr[partInfoMsgs] = 0x1B;
    displayAttr[partUserInput] = 0x4F;
    std::strcpy(standingMessage, "standing");
    struct Case {
        int16_t menuLine;
        int type;
        int row;
        bool restored;  // the standing message is back on the last row afterwards
    };
    const Case cases[] = {
        {0, kPromptText, 24, true},  {1, kPromptKey, 24, true},          {-1, kPromptText, 23, false},
        {-1, kPromptKey, 23, false}, {-1, kPromptTextLastRow, 24, true}, {-1, kPromptKeyLastRow, 24, true},
    };
    for (const Case& k : cases) {
        // With -1 the menu line has the last row, so the ordinary types move up to row 23 and the
        // last-row types cover row 24.
        menuLineCount = k.menuLine;
        EXPECT_EQ(promptRow(k.type), k.row);
        openRegion(0, 0, 24, 79, regionClear, 0x07);
        // The bars in columns 0 and 79 show whether the prompt writes beyond columns 1 to 78.
        for (int r = 0; r < 25; ++r) putCell(r, 0, '|', 0x07), putCell(r, 79, '|', 0x07);
        refreshRows(0, 24);
        const bool oneKey = k.type == kPromptKey || k.type == kPromptKeyLastRow;
        // A one-key prompt ends with its first character, so its screen is taken before any key
        // and shows the offered xy. The line types are shown after a and b have replaced it.
        ask(oneKey ? "screen shown.txt\nattrs shown.attrs\nkey q\n"
                   : "key a b\nscreen shown.txt\nattrs shown.attrs\nkey Enter\n",
            "xy", k.type, "Ask: ");
        const auto shown = lines("shown.txt"), attrs = lines("shown.attrs");
        ASSERT_EQ(shown.size(), 25u);
        ASSERT_EQ(attrs.size(), 25u);
        const std::string answer = oneKey ? "xy" : "ab";
        // The bar and the five characters of the prompt put the answer in columns 6 and 7; 71
        // blanks then fill columns 8 to 78.
        EXPECT_EQ(shown[size_t(k.row)], "|Ask: " + answer + std::string(71, ' ') + "|") << k.row;
        // Prompt and blanks in Info Msgs, the answer in User Input; the
        // outer columns are not touched.
        const std::string info = "1B", input = "4F";
        std::string expect = "07";
        for (int c = 1; c <= 78; ++c) expect += c == 6 || c == 7 ? input : info;
        expect += "07";
        EXPECT_EQ(attrs[size_t(k.row)], expect) << k.row;
        // Read after the prompt has returned, unlike the files, which were written while it was
        // still waiting.
        const std::string text = shadowText(k.row, 1, 5);
        if (k.restored) {
            EXPECT_EQ(shadowText(messageLineRow(), 1, 8), "standing") << k.type;
        } else {
            EXPECT_EQ(text, "Ask: ") << "the prompt stays until the caller's message";
        }
    }
}

}  // namespace
}  // namespace mvqn::test
