#include "editor/menus/keyref.h"

#include <cstdio>
#include <cstring>

#include "editor/common/commands.h"
#include "editor/common/keynames.h"
#include "editor/common/keytables.h"
#include "editor/common/options.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/services/dosio.h"
#include "editor/services/mousering.h"
#include "pc/mouse.h"

namespace mvqn {

namespace {

// A page row inside the frame: a blank, the key's name, a blank, a piece of
// the text; a text wider than its column goes on in the next row.
constexpr int kInterior = kScreenCols - 2;
constexpr int kNameWidth = 14;
constexpr int kTextColumn = 1 + kNameWidth + 1;
constexpr int kTextWidth = kInterior - kTextColumn;
// A text is cut at blanks, so it may take a row more than its length needs.
constexpr int kRowsPerBinding = (kHelpTextMax + kTextWidth - 1) / kTextWidth + 1;
constexpr int kRowSize = kInterior + 1;

constexpr uint8_t kTitleLeft = 16, kTitleRight = 17;  // the pointing triangles, as the menus have
constexpr uint8_t kScanHome = 0x47, kScanUp = 0x48, kScanPgUp = 0x49, kScanEnd = 0x4F, kScanDown = 0x50,
                  kScanPgDn = 0x51, kScanCtrlEnd = 0x75, kScanCtrlPgDn = 0x76, kScanCtrlHome = 0x77,
                  kScanCtrlPgUp = 0x84;
constexpr uint16_t kPressBits = pc::mouse::kLeftDown | pc::mouse::kRightDown | pc::mouse::kMiddleDown;

// A block of far memory given back however the page ends (Ctrl-Break too).
struct FarBlock {
    uint8_t* p;
    explicit FarBlock(uint32_t bytes) : p(dosAllocFar(bytes)) {}
    ~FarBlock() {
        if (p) dosFreeFar(p);
    }
    FarBlock(const FarBlock&) = delete;
    FarBlock& operator=(const FarBlock&) = delete;
};

// Cuts text into rows of at most width characters, at a blank where there
// is one; returns the rows written into rows (kRowsPerBinding at most).
int wrap(const char* text, int width, const char* (&from)[kRowsPerBinding], int (&length)[kRowsPerBinding]) {
    int n = 0;
    while (*text && n < kRowsPerBinding) {
        int len = int(std::strlen(text));
        if (len > width) {
            int cut = width;
            while (cut > 0 && text[cut] != ' ') --cut;
            len = cut > 0 ? cut : width;
        }
        from[n] = text;
        length[n++] = len;
        text += len;
        while (*text == ' ') ++text;
    }
    return n;
}

// Fills the page rows (kRowSize bytes each, kRowsPerBinding per binding at
// most); returns their number.
int buildRows(const KeyBinding* bindings, int count, char* rows) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const KeyBinding& b = bindings[i];
        char name[kNameWidth + 1];
        const char* known = b.extended ? extendedKeyName(b.code) : characterKeyName(b.code);
        if (known)
            std::snprintf(name, sizeof name, "%s", known);
        else
            std::snprintf(name, sizeof name, "scan code %d", b.code);
        const char* from[kRowsPerBinding];
        int length[kRowsPerBinding];
        int pieces = wrap(bindingText(b.command), kTextWidth, from, length);
        if (pieces == 0) {
            from[0] = "";
            length[0] = 0;
            pieces = 1;
        }
        for (int k = 0; k < pieces; ++k) {
            char* row = rows + size_t(n++) * kRowSize;
            std::snprintf(row, kRowSize, " %-*s %.*s", kNameWidth, k == 0 ? name : "", length[k], from[k]);
        }
    }
    return n;
}

struct Page {
    const char* rows;
    int count;   // rows of text
    int first;   // the row shown on the first line inside the frame
    int bottom;  // the bottom frame's screen row
    int shown() const { return bottom - 1; }
    int lastFirst() const { return count > shown() ? count - shown() : 0; }
};

void putText(int row, int col, int end, const char* text, uint8_t attr) {
    for (; *text && col < end; ++text) putCell(row, col++, uint8_t(*text), attr);
}

// The bottom frame says how to scroll and which rows are shown.
void drawFooter(const Page& p) {
    const uint8_t border = displayAttr[partBorder], elevator = displayAttr[partElevator];
    openRegion(p.bottom, 1, p.bottom, kScreenCols - 2, regionAdd, border);
    // The texts first: a cell written once takes no more writes.
    const char* hint = " Up Down PgUp PgDn Home End scroll, any other key closes ";
    putText(p.bottom, 2, kScreenCols - 1, hint, elevator);
    char where[32];
    const int last = p.first + p.shown() < p.count ? p.first + p.shown() : p.count;
    std::snprintf(where, sizeof where, " %d-%d of %d ", p.count ? p.first + 1 : 0, last, p.count);
    putText(p.bottom, kScreenCols - 2 - int(std::strlen(where)), kScreenCols - 1, where, elevator);
    for (int c = 1; c < kScreenCols - 1; ++c) putCell(p.bottom, c, frameCurrent[6], border);
}

void drawRows(const Page& p) {
    const uint8_t text = displayAttr[partText];
    openRegion(1, 1, p.bottom - 1, kScreenCols - 2, regionClear, text);
    for (int r = 0; r < p.shown() && p.first + r < p.count; ++r)
        putText(1 + r, 1, kScreenCols - 1, p.rows + size_t(p.first + r) * kRowSize, text);
    drawFooter(p);
    refreshRows(1, p.bottom);
}

void drawPage(const Page& p) {
    const uint8_t text = displayAttr[partText], elevator = displayAttr[partElevator];
    openRegion(0, 0, p.bottom, kScreenCols - 1, regionClear, text);
    const char* title = "Keys and what they do";
    const int length = int(std::strlen(title));
    int col = (kScreenCols - 1 - length - 3) / 2;
    putCell(0, col++, kTitleLeft, elevator);
    putCell(0, col++, ' ', elevator);
    putText(0, col, kScreenCols - 1, title, elevator);
    col += length;
    putCell(0, col++, ' ', elevator);
    putCell(0, col, kTitleRight, elevator);
    drawBox(frameCurrent, 0, 0, p.bottom, kScreenCols - 1, displayAttr[partBorder], false);
    refreshRows(0, 0);
    drawRows(p);
}

// A scroll key sets the row to show first (not yet kept inside the page);
// false for every other key, which closes the page.
bool scrollKey(const Page& p, uint8_t ascii, uint8_t scan, int& first) {
    if (ascii != 0) return false;
    switch (scan) {
    case kScanUp: first = p.first - 1; return true;
    case kScanDown: first = p.first + 1; return true;
    case kScanPgUp: first = p.first - p.shown(); return true;
    case kScanPgDn: first = p.first + p.shown(); return true;
    case kScanHome: case kScanCtrlHome: case kScanCtrlPgUp: first = 0; return true;
    case kScanEnd: case kScanCtrlEnd: case kScanCtrlPgDn: first = p.lastFirst(); return true;
    default: return false;
    }
}

int clampFirst(const Page& p, int first) {
    if (first > p.lastFirst()) first = p.lastFirst();
    return first < 0 ? 0 : first;
}

}  // namespace

int keyBindings(KeyBinding* out) {
    int n = 0;
    const auto add = [&](int16_t command, int code, int extended) {
        // In the order of keyOrder; the tables are short, so insertion will do.
        const int order = keyOrder(extended != 0, uint8_t(code));
        int at = n++;
        while (at > 0 && keyOrder(out[at - 1].extended != 0, out[at - 1].code) > order) {
            out[at] = out[at - 1];
            --at;
        }
        out[at] = KeyBinding{command, uint8_t(code), uint8_t(extended)};
    };
    // ASCII 0 always goes to the extended table, so entry 0 is never used.
    for (int c = 1; c < 128; ++c)
        if (asciiCommandTable[c] != kCmdTypeChar) add(asciiCommandTable[c], c, 0);
    for (int s = 0; s < 256; ++s)
        if (extendedCommandTable[s] != kCmdNone) add(extendedCommandTable[s], s, 1);
    return n;
}

const char* bindingText(int command) {
    static char text[kHelpTextMax + 1];
    if (command == kCmdNone || command == kCmdCancelled) {
        std::snprintf(text, sizeof text, "%s", "Does nothing");
    } else {
        std::snprintf(text, sizeof text, "%s", commandHelpText(command));
        int n = int(std::strlen(text));
        while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
        // The shipped help file has a text for every command with an action.
        if (n == 0) std::snprintf(text, sizeof text, "Command %d: no action is defined for it", command);
    }
    return text;
}

void showKeyReference() {
    const int rowsOnScreen = screenRows;
    FarBlock saved(uint32_t(rowsOnScreen) * kScreenCols * 2);
    FarBlock bindings(uint32_t(kMaxKeyBindings) * sizeof(KeyBinding));
    if (!saved.p || !bindings.p) {
        showCatalogueMessage(kCatNoMemory, kMsgError);
        return;
    }
    KeyBinding* list = reinterpret_cast<KeyBinding*>(bindings.p);
    const int count = keyBindings(list);
    FarBlock rows(uint32_t(count > 0 ? count : 1) * kRowsPerBinding * kRowSize);
    if (!rows.p) {
        showCatalogueMessage(kCatNoMemory, kMsgError);
        return;
    }
    std::memcpy(saved.p, shadowCell(0, 0), size_t(rowsOnScreen) * kScreenCols * 2);

    Page page{};
    page.rows = reinterpret_cast<const char*>(rows.p);
    page.count = buildRows(list, count, reinterpret_cast<char*>(rows.p));
    page.bottom = rowsOnScreen - 1;
    drawPage(page);
    for (;;) {
        int first = page.first;
        if (keyWaiting()) {
            uint8_t scan = 0;
            const uint8_t ascii = readKey(scan);
            if (!scrollKey(page, ascii, scan, first)) break;
        } else if (mouseEventPending()) {
            if (mouseEventAt(takeMouseEvent()).mask & kPressBits) break;
            continue;
        } else if (const int notches = takeWheelMotion()) {
            first = page.first + notches * (scrollRate > 0 ? scrollRate : 1);
        } else {
            continue;
        }
        first = clampFirst(page, first);
        if (first != page.first) {
            page.first = first;
            drawRows(page);
        }
    }
    std::memcpy(shadowCell(0, 0), saved.p, size_t(rowsOnScreen) * kScreenCols * 2);
    refreshRows(0, rowsOnScreen - 1);
}

}  // namespace mvqn
