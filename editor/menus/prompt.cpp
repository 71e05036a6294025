#include "editor/menus/prompt.h"

#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/window.h"
#include "editor/services/dosio.h"
#include "editor/services/mousering.h"
#include "editor/text/filetable.h"
#include "pc/mouse.h"

namespace mvqn {

char answerBuffer[kAnswerSize];

namespace {

// Invariant: answerLength == strlen(answerBuffer) <= kAnswerMax.
int answerLength;
// The offered answer has not been edited: the first typed character
// replaces it instead of extending it.
bool untouched;

enum class Step { more, done, cancel };

void append(uint8_t c) {
    if (answerLength >= kAnswerMax) return;  // characters after the 99th are dropped
    answerBuffer[answerLength++] = char(c);
    answerBuffer[answerLength] = 0;
}

void clearAnswer() {
    answerLength = 0;
    answerBuffer[0] = 0;
}

bool oneKey(int type) { return type == kPromptKey || type == kPromptKeyLastRow; }

void show(int row, const char* prompt) {
    const int last = screenCols - 2;
    const uint8_t info = displayAttr[partInfoMsgs], input = displayAttr[partUserInput];
    openRegion(row, 1, row, last, regionAdd, info);
    int col = 1;
    for (const char* p = prompt; *p && col <= last; ++p) putCell(row, col++, uint8_t(*p), info);
    for (int i = 0; i < answerLength && col <= last; ++i) putCell(row, col++, uint8_t(answerBuffer[i]), input);
    refreshRows(row, screenRows - 1);
}

// One typed character (or the last character of a pasted selection).
Step typeKey(uint8_t c, int type) {
    switch (c) {
    case 0:
    case 27: return Step::cancel;
    case 8:
        if (answerLength > 0) answerBuffer[--answerLength] = 0;
        untouched = false;
        return Step::more;
    case 13: return Step::done;
    case 127:
        clearAnswer();
        untouched = false;
        return Step::more;
    default:
        if (untouched) clearAnswer();
        append(c);
        if (oneKey(type)) return Step::done;
        untouched = false;
        return Step::more;
    }
}

// The right button: the selection up to the character before its last, then
// that last character as a typed key (a line end there ends the input).
Step pasteSelection(int type) {
    if (untouched) {
        clearAnswer();
        untouched = false;
    }
    if (!selWindow || selWindow->fileId < 0 || selLast < selFirst) return Step::more;
    const int16_t fileId = selWindow->fileId;
    // A caret or selection that ends on a carriage return, line feed pair
    // ends on that line end: its carriage return is the key typed last.
    int32_t last = selLast;
    if (last > selFirst && getChar(fileId, last) == '\n' && getChar(fileId, last - 1) == '\r') --last;
    // Only as much of a long selection is read as the answer can take.
    for (int32_t p = selFirst; p < last && answerLength < kAnswerMax; ++p) append(getChar(fileId, p));
    return typeKey(getChar(fileId, last), type);
}

constexpr uint16_t kPressBits = pc::mouse::kLeftDown | pc::mouse::kRightDown | pc::mouse::kMiddleDown;

Step mouseEvent(const MouseEvent& e, int row, int type) {
    if (!(e.mask & kPressBits)) return Step::more;
    if (oneKey(type)) {
        if (int(e.y / 8) < row) return Step::more;
        clearAnswer();
        append(e.buttons == pc::mouse::kLeft ? 'y' : 'n');
        return Step::done;
    }
    if (e.buttons == pc::mouse::kLeft) return Step::done;
    if (e.buttons == pc::mouse::kRight) return pasteSelection(type);
    return Step::more;
}

}  // namespace

void initPrompt() {
    clearAnswer();
    untouched = false;
}

int promptRow(int type) {
    return type == kPromptTextLastRow || type == kPromptKeyLastRow ? screenRows - 1 : messageLineRow();
}

const char* promptLine(const char* prompt, const char* offered, int type) {
    const int row = promptRow(type);
    clearAnswer();
    for (const char* p = offered ? offered : ""; *p && answerLength < kAnswerMax; ++p) append(uint8_t(*p));
    untouched = true;
    Step step = Step::more;
    show(row, prompt ? prompt : "");
    while (step == Step::more) {
        if (keyWaiting()) {
            uint8_t scan = 0;
            step = typeKey(readKey(scan), type);
        } else if (mouseEventPending()) {
            step = mouseEvent(mouseEventAt(takeMouseEvent()), row, type);
        } else {
            continue;
        }
        if (step == Step::more) show(row, prompt ? prompt : "");
    }
    if (row == screenRows - 1) showMessage("", kMsgPassing);
    return step == Step::done ? answerBuffer : nullptr;
}

}  // namespace mvqn
