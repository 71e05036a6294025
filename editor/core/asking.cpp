/*
 * Asks a question on the message row and waits there in its own loop until a key settles it, or
 * for askOneKey also a button press. Both functions redraw prompt and answer through showQuestion
 * after each change, and put an empty message over the question when its row is the screen's last.
 * The answer of askLine lives in lineAnswer, so a caller must use or copy it before the next
 * askLine call.
 */
#include "editor/core/asking.h"

#include <cstdint>
#include <cstring>

#include "editor/core/messages.h"
#include "editor/display/screen.h"
#include "editor/services/dosio.h"
#include "editor/services/mousering.h"

namespace mvqn {

namespace {

// The prompt goes first and the answer gets the columns that remain: with 80 columns, 1 to 78 are
// used, so a 70-character prompt leaves 8 for the answer. The cut affects the display alone.
void showQuestion(int row, const char* prompt, const char* answer) {
    const int last = screenCols - 2;
    openRegion(row, 1, row, last, regionAdd, displayAttr[partInfoMsgs]);
    int col = 1;
    for (const char* p = prompt; *p && col <= last; ++p)
        putCell(row, col++, static_cast<uint8_t>(*p), displayAttr[partInfoMsgs]);
    for (const char* p = answer; *p && col <= last; ++p)
        putCell(row, col++, static_cast<uint8_t>(*p), displayAttr[partUserInput]);
    refreshRows(row, screenRows - 1);
}

char lineAnswer[80];

}  // namespace

char askOneKey(const char* prompt, char offered) {
    const int row = messageLineRow();
    char answer[2] = {offered, 0};
    char result = 0;
    for (bool done = false; !done;) {
        showQuestion(row, prompt, answer);
        for (bool event = false; !event;) {
            if (keyWaiting()) {
                uint8_t scan;
                uint8_t ascii = readKey(scan);
                event = true;
                if (ascii == 0 || ascii == 27) {
                    result = 0, done = true;
                } else if (ascii == '\r') {
                    result = answer[0], done = true;
                } else if (ascii == 8 || ascii == 127) {
                    // Enter after this returns 0, the same value as a cancel.
                    answer[0] = 0;
                } else {
                    result = static_cast<char>(ascii), done = true;
                }
            } else if (mouseEventPending()) {
                const MouseEvent& e = mouseEventAt(takeMouseEvent());
                // These events are dropped and the wait goes on. With the question on row 24, y =
                // 191 is row 23 and ignored, while y = 192 counts.
                if (e.buttons == 0 || e.mask == 1 || e.y / 8 < row) continue;
                result = e.buttons == 1 ? 'y' : 'n';
                event = done = true;
            }
        }
    }
    if (row == screenRows - 1) showMessage("", kMsgPassing);
    return result;
}


const char* askLine(const char* prompt, const char* offered) {
    const int row = messageLineRow();
    std::strncpy(lineAnswer, offered ? offered : "", sizeof lineAnswer - 1);
    lineAnswer[sizeof lineAnswer - 1] = 0;
    size_t n = std::strlen(lineAnswer);
    bool untouched = true;
    const char* result = nullptr;
    for (bool done = false; !done;) {
        showQuestion(row, prompt, lineAnswer);
        while (!keyWaiting())
            if (mouseEventPending()) takeMouseEvent();
        uint8_t scan;
        uint8_t ascii = readKey(scan);
        if (ascii == 0 || ascii == 27) {
            done = true;
        } else if (ascii == '\r') {
            result = lineAnswer, done = true;
        } else if (ascii == 8 || ascii == 127) {
            if (n > 0) lineAnswer[--n] = 0;
            untouched = false;
        } else {
            // With "12" offered, typing 5 at once gives "5"; Backspace and then 5 gives "15".
            if (untouched) n = 0;
            untouched = false;
            // At 79 characters further ones are dropped, which keeps the last byte for the
            // terminating zero.
            if (n + 1 < sizeof lineAnswer) lineAnswer[n++] = char(ascii);
            lineAnswer[n] = 0;
        }
    }
    if (row == screenRows - 1) showMessage("", kMsgPassing);
    return result;
}

}  // namespace mvqn
