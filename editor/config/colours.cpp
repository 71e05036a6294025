/*
 * Runs the full-screen page on which the user recolours the parts of a window and of the message
 * lines, and can save the result to the local ini file. colourMenu borrows the caller's window as
 * a live sample, moves it to the lower part of the screen and loops: draw, wait for a key or
 * click, act on the Step it returns. New colours go straight into the window or the display
 * attributes, so the next redraw shows them. On leaving, saveColours offers to write them when
 * coloursChanged is set, and then the window's place, view and selection are restored.
 */
#include "editor/config/colours.h"

#include <cstdio>
#include <cstring>

#include "editor/common/keytables.h"
#include "editor/common/loopstate.h"
#include "editor/common/options.h"
#include "editor/config/digits.h"
#include "editor/display/layout.h"
#include "editor/display/lowlevel.h"
#include "editor/display/menuline.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/view.h"
#include "editor/display/window.h"
#include "editor/menus/prompt.h"
#include "editor/services/dosio.h"
#include "editor/services/mousering.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/memory.h"
#include "pc/mouse.h"

namespace mvqn {

int16_t colourPart;
int16_t colourChartFirst;
int16_t coloursChanged;

namespace {

const char kLocalFile[] = "QNLOCAL.INI";
// Written in full first, so the local file stays untouched until the new one is complete.
const char kTemporaryFile[] = "QNLOCAL.$$$";
const char kAsideFile[] = "QNLOCAL.$OL";  // the old file while the new one takes its name
const char kCannotSave[] = "Cannot save changes to local initialization file";
const char kWriteError[] = "Error writing to local initialization file";

const char* const kRow0 = "          Select a display part color to change (or Exit to return)             ";
// The two part rows must stay 80 characters long, since drawPartRows reads that many. Each has
// five fields of 16 columns, which drawPartRows and press find by division.
const char* const kRow1 = "      Text          Selection        Banner          Border         Elevator    ";
const char* const kRow2 = "    Info Msgs      User Input      Error Msgs       Top Line          Exit      ";
const char* const kRow3 = "Show Plain/Alternate color menus or change alternate colors to Intense/Blinking ";
// Four fields of 20 columns: press divides the column by 20 to get the action number.
const char* const kRow4 = " Show-Plain-Colors    Show-Alt-Colors   Intense-Alt-Colors  Blinking-Alt-Colors ";
const char* const kRow5 = "      Select a foreground/background color for the selected display part        ";
const char* const kLabels[4] = {"  Info Msgs   ", "  User Input  ", "  Error Msgs  ", "  Top Line    "};

constexpr int kChartRow = 6;
constexpr int kChartRows = 8;

// The window colourMenu was given, not a copy, and null outside colourMenu.
Window* sample;
int pendingDigit;  // the first of two typed hexadecimal digits, -1 none

int lastRow() { return screenRows - 1; }

// The attribute of a part as the page shows it: the sample window's for the
// window parts, the display's for the others; null for the exit item.
const uint8_t* partAttr(int part) {
    // The window parts belong to the sample alone. The page's own rows use displayAttr[partText]
    // and displayAttr[partSelection], so a new text colour shows in the sample and not in those
    // rows.
    switch (part) {
    case partText: return &sample->attrText;
    case partSelection: return &sample->attrSelection;
    case partBanner: return &sample->attrBanner;
    case partBorder: return &sample->attrBorder;
    case partElevator: return &sample->attrElevator;
    default: return part < kColourParts ? &displayAttr[part] : nullptr;
    }
}

// Sets it; false for the exit item.
bool setPartAttr(int part, uint8_t value) {
    switch (part) {
    case partText: sample->attrText = value; return true;
    case partSelection: sample->attrSelection = value; return true;
    case partBanner: sample->attrBanner = value; return true;
    case partBorder: sample->attrBorder = value; return true;
    case partElevator: sample->attrElevator = value; return true;
    default:
        if (part >= kColourParts) return false;
        setDisplayAttr(part, value);
        return true;
    }
}

void putText(int row, int col, const char* text, uint8_t attr) {
    for (; *text && col < kScreenCols; ++text, ++col) putCell(row, col, uint8_t(*text), attr);
}

char hexChar(int v) { return "0123456789ABCDEF"[v & 15]; }

void drawChart() {
    for (int k = 0; k < kChartRows; ++k) {
        const int b = colourChartFirst + k;
        for (int f = 0; f < 16; ++f) {
            // With the chart starting at 8, k = 1 and f = 14 give attribute 0x9E: background 9,
            // foreground 14, shown as " 9E " at column 70. Sixteen cells of 5 columns fill the 80.
            const uint8_t attr = uint8_t(b * 16 + f);
            const char cell[5] = {' ', hexChar(b), hexChar(f), ' ', 0};
            putText(kChartRow + k, 5 * f, cell, attr);
        }
    }
}

void drawActions() {
    const uint8_t text = displayAttr[partText];
    // Finds the column of the letter to highlight in each action; these letters are the Alt keys
    // that key() takes by scan code.
    int hot[4] = {};
    int n = 0;
    for (const char* word : {"Plain", "Alt-Colors ", "Intense", "Blinking"})
        if (const char* at = std::strstr(kRow4, word)) hot[n++] = int(at - kRow4);
    for (int c = 0; kRow4[c] && c < kScreenCols; ++c) {
        const bool isHot = c == hot[0] || c == hot[1] || c == hot[2] || c == hot[3];
        putCell(4, c, uint8_t(kRow4[c]), isHot ? hotLetterAttr(text) : text);
    }
}

// Draws only the fixed part of the page; colourMenu follows it with drawRest, which fills in the
// rest and refreshes the rows.
void drawPage() {
    openRegion(0, 0, lastRow(), kScreenCols - 1, regionClear, 0x07);
    drawChart();
    const uint8_t info = displayAttr[partInfoMsgs];
    putText(0, 0, kRow0, info);
    putText(3, 0, kRow3, info);
    drawActions();
    putText(5, 0, kRow5, info);
}

void drawPartRows() {
    const uint8_t text = displayAttr[partText], selected = displayAttr[partSelection];
    for (int i = 0; i < 80; ++i) {
        const int part1 = i / 16, part2 = i / 16 + 5;
        putCell(1, i, uint8_t(kRow1[i]), part1 == colourPart ? selected : text);
        putCell(2, i, uint8_t(kRow2[i]), part2 == colourPart ? selected : text);
    }
}

void drawPrompt() {
    const int row = lastRow();
    const uint8_t info = displayAttr[partInfoMsgs];
    openRegion(row, 0, row, kScreenCols - 1, regionAdd, info);
    char text[80];
    const char* name = colourPart < kColourParts ? displayPartName[colourPart] : "Exit";
    std::snprintf(text, sizeof text, "Enter new %s color setting: ", name);
    // From column 1, where the prompt line that may follow writes too.
    putText(row, 1, text, info);
    // The exit item has no attribute, so only its name is shown. Otherwise the two hex digits
    // appear in the very colour they stand for.
    if (const uint8_t* a = partAttr(colourPart)) {
        const char value[3] = {hexChar(*a >> 4), hexChar(*a), 0};
        putText(row, 1 + int(std::strlen(text)), value, *a);
    }
    refreshRows(row, row);
}

void drawRest() {
    openRegion(0, 0, lastRow() - 2, kScreenCols - 1, regionClip, 0);
    drawWindowBody(sample);
    // The labels go on rows 15, 17, 19 and 21, left of the sample window, which starts at column
    // 20.
    for (int i = 0; i < 4; ++i) putText(15 + 2 * i, 0, kLabels[i], displayAttr[partInfoMsgs + i]);
    drawPartRows();
    refreshRows(0, lastRow());
    drawPrompt();
}

void apply(int value) {
    // The exit item has no colour: a value for it is refused.
    if (!setPartAttr(colourPart, uint8_t(value))) return;
    // Set for any accepted value, even one equal to the old colour.
    coloursChanged = 1;
}

void selectPart(int part) {
    // Adding 10 first keeps the remainder from going negative: from part 0, one step back is (-1 +
    // 10) % 10 = 9, the exit item.
    colourPart = int16_t((part + 10) % 10);
    // A half-typed value must not carry over to another part.
    pendingDigit = -1;
}

void backgroundMode(bool blinking) {
    if (videoType == 2 || videoType == 3) {
        pc::bios::setBlink(blinking);
        return;
    }
    // Here the mode register at port 0x3D8 is written directly. It cannot be read back, so the
    // other bits come from the copy in the BIOS data area; bit 5 chooses between blinking and
    // bright backgrounds.
    uint8_t mode = pc::peekb(pc::bda::kSeg, pc::bda::kModeSelect);
    mode = blinking ? uint8_t(mode | 0x20) : uint8_t(mode & ~0x20);
    pc::bios::outPort(0x3D8, mode);
}

// What the loop in colourMenu does next; redrawPage includes redrawRest, and the last two leave
// the loop.
enum class Step { stay, redrawRest, redrawPage, finish, cancel };

Step action(int which) {
    switch (which) {
    case 0: colourChartFirst = 0; return Step::redrawPage;
    case 1: colourChartFirst = 8; return Step::redrawPage;
    case 2: backgroundMode(false); return Step::redrawPage;
    case 3: backgroundMode(true); return Step::redrawPage;
    default: return Step::stay;
    }
}

Step key(uint8_t ascii, uint8_t scan) {
    int value = -1;
    if (ascii == '\t') {
        // The command number for cursor right, so Tab and Right share a case below.
        value = 37;
    } else if (ascii == 0) {
        // Shift+Tab and the page's own Alt letters are taken by scan code, whatever the settings
        // bind them to. Other extended keys go through the key table, so cursor keys the user has
        // moved work here too.
        value = scan == 15 || scan == 23 || scan == 25 || scan == 30 || scan == 48 ? scan : keyToCommand(0, scan);
    } else if (ascii == '\r') {
        return Step::finish;
    } else if (ascii == 27) {
        return Step::cancel;
    } else {
        const int digit = hexDigitOrNone(char(ascii));
        if (digit < 0) return Step::stay;
        // Two digits make one value: 4 is held in pendingDigit, then F applies 4 * 16 + 15 = 0x4F.
        if (pendingDigit < 0) {
            pendingDigit = digit;
            return Step::stay;
        }
        apply(pendingDigit * 16 + digit);
        pendingDigit = -1;
        return Step::redrawRest;
    }
    switch (value) {
    case 15: case 36: selectPart(colourPart - 1); return Step::redrawRest;
    case 37: selectPart(colourPart + 1); return Step::redrawRest;
    // Up and Down do the same, as there are just two rows of five parts.
    case 34: case 35: selectPart(colourPart > 4 ? colourPart - 5 : colourPart + 5); return Step::redrawRest;
    case 25: return action(0);
    case 30: return action(1);
    case 23: return action(2);
    case 48: return action(3);
    default: return Step::stay;
    }
}

Step press(int row, int col) {
    if (row == 0) return Step::finish;
    if (row == 1) {
        selectPart(col / 16);
        return Step::redrawRest;
    }
    if (row == 2) {
        selectPart(col / 16 + 5);
        return colourPart == kColourExitItem ? Step::finish : Step::redrawRest;
    }
    if (row == 4) return action(col / 20);
    if (row >= kChartRow && row < kChartRow + kChartRows) {
        // With the chart starting at 0, a click on row 8, column 37 gives (0 + 8 - 6) * 16 + 7 =
        // 0x27.
        apply((colourChartFirst + row - kChartRow) * 16 + col / 5);
        return Step::redrawRest;
    }
    if (row > 23) return Step::cancel;
    return Step::stay;
}

// Polls without a pause, keys before mouse events. Events that are not a button press are taken
// from the ring and dropped.
Step waitForInput() {
    for (;;) {
        if (keyWaiting()) {
            uint8_t scan = 0;
            const uint8_t ascii = readKey(scan);
            return key(ascii, scan);
        }
        if (mouseEventPending()) {
            const MouseEvent& e = mouseEventAt(takeMouseEvent());
            const uint16_t presses = pc::mouse::kLeftDown | pc::mouse::kRightDown | pc::mouse::kMiddleDown;
            // Mouse positions count 8 units per character cell in both directions.
            if (e.buttons && (e.mask & presses)) return press(e.y / 8, e.x / 8);
        }
    }
}

// Appends text to the file; false on a short or failed write.
bool writeAll(int16_t handle, const char* text) {
    const size_t n = std::strlen(text);
    return dosWrite(handle, text, uint16_t(n)) == int32_t(n);
}

// The previous local file into the temporary one; false when it exists but
// cannot be read whole (it must not be replaced by less).
bool copyPrevious(int16_t to) {
    const int16_t from = dosOpen(kLocalFile, 0);
    // Minus 2 is DOS error 2, file not found: the first save has nothing to copy.
    if (from < 0) return from == -2;  // none yet
    uint8_t buffer[1024];
    bool ok = true;
    for (;;) {
        const int32_t got = dosRead(from, buffer, sizeof buffer);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        if (dosWrite(to, buffer, uint16_t(got)) != got) {
            ok = false;
            break;
        }
    }
    dosClose(from);
    return ok;
}

// Each window in list order adds one comma-separated group, so two windows may give
// textColors=1F70,0730. The lines follow what copyPrevious copied, which can already hold the same
// keys from an earlier save.
bool writeSettings(int16_t handle) {
    char group[16];
    bool ok = writeAll(handle, "textColors=");
    for (Window* w = windowList; w && ok; w = w->next) {
        std::snprintf(group, sizeof group, "%s%02X%02X", w == windowList ? "" : ",", w->attrText, w->attrSelection);
        ok = writeAll(handle, group);
    }
    ok = ok && writeAll(handle, "\r\nborderColors=");
    for (Window* w = windowList; w && ok; w = w->next) {
        std::snprintf(group, sizeof group, "%s%02X%02X%02X", w == windowList ? "" : ",", w->attrBanner,
                      w->attrBorder, w->attrElevator);
        ok = writeAll(handle, group);
    }
    char line[40];
    std::snprintf(line, sizeof line, "\r\nmsgColors=%02X%02X%02X%02X\r\n", displayAttr[partInfoMsgs],
                  displayAttr[partUserInput], displayAttr[partErrorMsgs], displayAttr[partTopLine]);
    return ok && writeAll(handle, line);
}

}  // namespace

void initColours() {
    colourPart = 0;
    colourChartFirst = 0;
    coloursChanged = 0;
    sample = nullptr;
    pendingDigit = -1;
}

void saveColours() {
    const char* answer =
        promptLine("The color settings have changed.  Do you wish to save the new settings? ", "y", kPromptText);
    if (!answer || std::strcmp(answer, "y") != 0) return;
    // A read-only file is one DOS would not open for writing: it is left as
    // it is, instead of being replaced by a writable one.
    const int attributes = dosGetAttributes(kLocalFile);
    if (attributes >= 0 && (attributes & pc::dos::kReadOnly)) {
        showMessage(kCannotSave, kMsgError);
        return;
    }
    const int16_t handle = dosCreate(kTemporaryFile, 0, 0);
    if (handle < 0) {
        showMessage(kCannotSave, kMsgError);
        return;
    }
    if (!copyPrevious(handle)) {
        dosClose(handle);
        dosDelete(kTemporaryFile);
        showMessage(kCannotSave, kMsgError);
        return;
    }
    const bool written = writeSettings(handle);
    // dosClose stands first so that the handle is closed even when writing failed.
    if (dosClose(handle) != 0 || !written) {
        dosDelete(kTemporaryFile);
        showMessage(kWriteError, kMsgError);
        return;
    }
    // The old file steps aside before the new one takes its name, and comes
    // back when that fails: at every moment one of them is QNLOCAL.INI.
    dosDelete(kAsideFile);  // left by an earlier save that could not finish
    const int16_t aside = dosRename(kLocalFile, kAsideFile);
    // Here 2 means that there was no local file to set aside, which is no failure.
    if (aside != 0 && aside != 2) {
        dosDelete(kTemporaryFile);
        showMessage(kWriteError, kMsgError);
        return;
    }
    if (dosRename(kTemporaryFile, kLocalFile) != 0) {
        if (aside == 0) dosRename(kAsideFile, kLocalFile);
        dosDelete(kTemporaryFile);
        showMessage(kWriteError, kMsgError);
        return;
    }
    if (aside == 0) dosDelete(kAsideFile);
}

void colourMenu(Window* window) {
    if (!window) return;
    // Must come before the loop below, because partAttr reads through sample.
    sample = window;
    uint8_t savedAttrs[kColourParts];
    for (int p = 0; p < kColourParts; ++p) savedAttrs[p] = *partAttr(p);
    const int16_t top = window->top, bottom = window->bottom, left = window->left, right = window->right;
    const int32_t topPos = window->topPos, topLine = window->topLine;
    Window* const oldSelWindow = selWindow;
    const int32_t oldFirst = selFirst, oldLast = selLast;

    // A made-up selection, so that the sample shows the selection colour too.
    setSelection(window, 18, 55);
    window->top = 15;
    window->bottom = int16_t(lastRow() - 2);
    window->left = 20;
    window->right = int16_t(screenCols - 2);
    setViewTop(window, 0, 1);  // line numbers count from 1, as in every other banner
    dropRowCache(window);
    colourPart = 0;
    colourChartFirst = 0;
    coloursChanged = 0;
    pendingDigit = -1;

    Step step = Step::redrawPage;
    for (;;) {
        if (step == Step::redrawPage) drawPage();
        if (step == Step::redrawPage || step == Step::redrawRest) drawRest();
        step = waitForInput();
        if (step == Step::finish || step == Step::cancel) break;
    }
    if (step == Step::cancel)
        for (int p = 0; p < kColourParts; ++p) setPartAttr(p, savedAttrs[p]);
    if (coloursChanged) saveColours();
    window->top = top;
    window->bottom = bottom;
    window->left = left;
    window->right = right;
    setViewTop(window, topPos, topLine);
    dropRowCache(window);
    setSelection(oldSelWindow, oldFirst, oldLast);
    sample = nullptr;
}

}  // namespace mvqn
