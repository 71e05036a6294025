/*
 * Draws the numbered screens and lets the user pick one of a screen's fields or edit one line of
 * text. ShowScreen unpacks the text; RunDialog then polls keyboard and mouse and returns the
 * number of the chosen field. The selection lives in one shared DialogState, which RunDialog
 * resets, so only one dialog can run at a time. Arrow keys and wheel go through SelectField, which
 * takes the mouse pointer along, while pointer movement goes through HoverField.
 */
#include "installer/dialog.h"

#include "installer/display.h"

namespace trevanic {

namespace {

constexpr uint8_t kScanUp = 0x48, kScanLeft = 0x4B, kScanRight = 0x4D, kScanDown = 0x50;

DialogState dialog;

// j must be from 1 to fieldCount, as it indexes fields unchecked. The old field's place is kept in
// the state so that it can be set back to kAttrNormal before the new one is marked.
void Highlight(int j) {
    DialogState& d = dialog;
    if (d.selected && j == d.current) return;
    if (d.selected) SetAttrRect(d.row, d.column, 1, d.width, kAttrNormal);
    d.current = uint16_t(j);
    const ScreenField& f = d.screen.fields[j - 1];
    d.column = f.column;
    d.row = f.row;
    d.width = f.width;
    d.attribute = f.attribute;
    d.hotKey = f.hotKey;
    SetAttrRect(d.row, d.column, 1, d.width, uint8_t(d.attribute));
    d.selected = true;
}

void SelectField(int j) {
    DialogState& d = dialog;
    // Out of range wraps to the other end: with 3 fields, 4 becomes 1 and 0 becomes 3.
    if (j > d.screen.fieldCount) j = 1;
    if (j < 1) j = d.screen.fieldCount;
    Highlight(j);
    d.pointerX = uint16_t((d.column - 1) * 8);
    d.pointerY = uint16_t((d.row - 1) * 8);
    // If the pointer stayed behind on another field, the next HoverField would take the selection
    // back to it.
    if (displayState.hasMouse) MouseMoveTo(d.pointerX, d.pointerY);
}

void HoverField(uint16_t x, uint16_t y) {
    int col = x / 8 + 1, row = y / 8 + 1;
    for (int j = 1; j <= dialog.screen.fieldCount; ++j) {
        const ScreenField& f = dialog.screen.fields[j - 1];
        if (f.row == row && col >= f.column && col <= f.column + f.width - 1) {
            Highlight(j);
            return;
        }
    }
}

}  // namespace

void ShowScreen(int k) {
    ClearScreen();
    HideCursor();
    const ScreenEntry& e = GetScreen(k);
    for (size_t i = 0; i < e.textLength; ++i) {
        uint8_t b = e.text[i];
        // The loader guarantees a byte before every repeat and a count after it.
        if (b == 0xFE && i > 0 && i + 1 < e.textLength) {
            // The byte was already written once, so 'A', FEh, 4 puts five A's on the screen. The
            // extra step of i keeps the count from being drawn as a character.
            uint8_t repeated = e.text[i - 1];
            for (int n = e.text[i + 1]; n > 0; --n) WriteChar(repeated);
            ++i;
        } else if (b != 0x1E) {
            WriteChar(b);
        }
    }
}

// Keys typed before the dialog opened are dropped, so they cannot answer it. A screen without
// fields returns 0, which is no field's number.
int RunDialog(int k, int initial) {
    while (KeyPressed()) {
        uint8_t ch, scan;
        ReadKeyCode(ch, scan);
    }
    DialogState& d = dialog;
    d = DialogState{};
    d.screen = GetScreen(k);
    if (d.screen.fieldCount == 0) return 0;
    SelectField(initial);
    bool mouse = displayState.hasMouse;
    if (mouse) {
        MouseTextPointer();
        MouseShow();
    }
    while (true) {
        if (KeyPressed()) {
            uint8_t ch, scan;
            ReadKeyCode(ch, scan);
            if (ch == 0 && (scan == kScanDown || scan == kScanUp || scan == kScanLeft || scan == kScanRight)) {
                if (scan == kScanDown) SelectField(d.current + 1);
                else if (scan == kScanUp) SelectField(d.current - 1);
                if (mouse) MouseMoveTo(d.pointerX, d.pointerY);
            } else if (ch == 0x0D && d.selected) {
                return d.current;
            } else if (ch > 0x20 && ch < 0x80) {
                if (ch >= 'a' && ch <= 'z') ch = uint8_t(ch - 'a' + 'A');
                for (int j = 1; j <= d.screen.fieldCount; ++j)
                    if (d.screen.fields[j - 1].hotKey == ch) {
                        SelectField(j);
                        return j;
                    }
            }
        } else if (mouse) {
            uint16_t buttons = 0, x = 0, y = 0;
            int wheel = 0;
            MouseRead(buttons, x, y, &wheel);
            if (wheel != 0) {
                // A field a notch, as the arrow keys move, with the pointer.
                // The position just read is from before the move: not hovered.
                int step = wheel > 0 ? 1 : -1;
                for (int n = wheel; n != 0; n -= step) SelectField(d.current + step);
                continue;
            }
            HoverField(x, y);
            if (buttons != 0) {
                // Waits for the release, so that one press cannot answer the next dialog too. The
                // field highlighted at that moment counts, even when the pointer is on none.
                while (buttons != 0) {
                    MouseRead(buttons, x, y);
                    HoverField(x, y);
                }
                return d.current;
            }
        }
    }
}

int ShowAndRun(int k, int initial) {
    ShowScreen(k);
    return RunDialog(k, initial);
}

// Only characters 21h to 7Eh are accepted, so no spaces, and letters become upper case. Enter ends
// the edit only when the text is not empty; Enter or Esc on an empty text brings the initial one
// back, and Esc on other text clears it.
bool EditLine(int column, int row, char* s, size_t cap) {
    char saved[256];
    size_t n = 0;
    while (n < cap && n + 1 < sizeof saved && s[n] != '\0') saved[n] = s[n], ++n;
    saved[n] = '\0';
    WriteAt(column, row, s);
    size_t len = n;
    auto restore = [&] {
        size_t i = 0;
        for (; saved[i] != '\0'; ++i) s[i] = saved[i];
        s[i] = '\0';
        len = i;
        WriteAt(column, row, s);
    };
    if (displayState.hasMouse) MouseHide();
    ShowCursor(0);
    while (true) {
        GotoXY(column + int(len), row);
        uint8_t c = ReadKey();
        if (c == kEnterKey) {
            if (len > 0) break;
            restore();
        } else if (c == 0x08) {
            if (len > 0) {
                --len;
                s[len] = '\0';
                WriteAt(column + int(len), row, " ");
            }
        } else if (c == 0x1B) {
            if (len == 0) {
                restore();
            } else {
                s[0] = '\0';
                GotoXY(column, row);
                for (size_t i = 0; i < cap; ++i) WriteChar(' ');
                len = 0;
            }
        } else if (c >= 0x21 && c <= 0x7E) {
            if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
            if (len < cap) {
                s[len] = char(c);
                char one[2] = {char(c), '\0'};
                WriteAt(column + int(len), row, one);
                ++len;
                s[len] = '\0';
            }
        }
    }
    HideCursor();
    if (displayState.hasMouse) MouseShow();
    return true;
}

}  // namespace trevanic
