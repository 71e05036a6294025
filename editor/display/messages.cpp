/*
 * Keeps the message texts and paints the message line. A text goes from the catalogue through
 * formatCatalogueMessage to showMessage, which cuts it, settles it against the standing message,
 * picks a colour by kind and repaints the row. lastLine remembers that repaint, so that showing
 * the same text over untouched cells skips the drawing. initMessages clears the catalogue and the
 * help file number, so it must run before loadMessageCatalogue and openCommandHelp.
 */
#include "editor/display/messages.h"

#include <cctype>
#include <cstring>

#include "editor/common/commands.h"
#include "editor/common/keytables.h"
#include "editor/display/screen.h"
#include "editor/display/window.h"
#include "editor/services/dosio.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"

namespace mvqn {

char messageCatalogue[kCatalogueEntries][kCatalogueEntrySize];
char standingMessage[kCatalogueEntrySize];
int16_t lastMessageKind;
int16_t commandHelpFile = -1;
int16_t hoverHelpShown;

namespace {

char helpText[kHelpTextMax + 1];

// max leaves out the closing zero, so dst must hold max + 1 bytes.
void copyCut(char* dst, const char* src, size_t max) {
    size_t n = 0;
    while (n < max && src[n]) dst[n] = src[n], ++n;
    dst[n] = 0;
}

uint8_t kindAttr(int kind) {
    switch (kind) {
    case kMsgInput:
    case 5:  // the colour table names a kind 5 in User Input; it acts as passing
        return displayAttr[partUserInput];
    case kMsgError: return displayAttr[partErrorMsgs];
    default: return displayAttr[partInfoMsgs];
    }
}

// The message line as its last repaint left it, and what that repaint drew
// from: the same inputs over the same cells would change nothing, so a
// repaint then only restores the mask it leaves.
struct FrameKey {
    int16_t top, left, right, elevatorFirst, elevatorLast;
    uint8_t border, elevator;
    bool current;
    bool operator==(const FrameKey&) const = default;
};
constexpr int kFrameKeys = 8;

struct MessageLine {
    int row = -1, cols = 0, frames = -1;  // frames -1: more windows on the row than the key holds
    uint8_t attr = 0, frameAttr = 0;
    char text[kCatalogueEntrySize] = {};
    FrameKey frame[kFrameKeys] = {};
    uint8_t cells[kScreenCols * 2] = {}, mask[kScreenCols] = {};
};
// Row -1 matches no real row, so the first message after start-up is drawn in full.
MessageLine lastLine;

// The bottom frames on row as redrawBottomFrames walks them; -1 when more than fit.
int frameKeys(int row, FrameKey* keys) {
    int n = 0;
    for (Window* w = windowList; w; w = w->next) {
        if (w->bottom != row) continue;
        if (n == kFrameKeys) return -1;
        keys[n++] = FrameKey{w->top, w->left, w->right, w->hElevatorFirst, w->hElevatorLast, w->attrBorder,
                             w->attrElevator, w == currentWindow};
        // A window across the whole width covers the row, so windows later in the list add nothing
        // to it.
        if (w->left == 0 && w->right == kScreenCols - 1) break;
    }
    return n;
}

bool lineUnchanged(const MessageLine& now) {
    const MessageLine& was = lastLine;
    if (now.frames < 0 || was.row != now.row || was.cols != now.cols || was.frames != now.frames || was.attr != now.attr ||
        was.frameAttr != now.frameAttr || std::strcmp(was.text, now.text) != 0)
        return false;
    for (int i = 0; i < now.frames; ++i)
        if (!(was.frame[i] == now.frame[i])) return false;
    // The stored cells are compared too, since other drawing may have overwritten the row after
    // the last message.
    return std::memcmp(shadowCell(now.row, 0), was.cells, sizeof was.cells) == 0 && rowOnDisplay(now.row);
}

}  // namespace

void initMessages() {
    commandHelpFile = -1;
    hoverHelpShown = 0;
    std::memset(messageCatalogue, 0, sizeof messageCatalogue);
    standingMessage[0] = 0;
    lastMessageKind = 0;
    helpText[0] = 0;
    lastLine = MessageLine{};
}

void openCommandHelp(const char* path) { commandHelpFile = path ? openFile(path) : -1; }

void loadMessageCatalogue() {
    int16_t handle = dosOpen("mvqn.err", 0);
    if (handle < 0) return;
    uint8_t buffer[512];
    int entry = 0;
    size_t length = 0;
    while (entry < kCatalogueEntries) {
        int32_t got = dosRead(handle, buffer, sizeof buffer);
        if (got <= 0) break;
        // entry and length outlive each read, so a line split between two 512-byte blocks goes on
        // where it stopped; characters past the 79th are dropped.
        for (int32_t i = 0; i < got && entry < kCatalogueEntries; ++i) {
            if (buffer[i] == '\n') {
                messageCatalogue[entry][length] = 0;
                ++entry;
                length = 0;
            } else if (length < kCatalogueEntrySize - 1) {
                messageCatalogue[entry][length++] = static_cast<char>(buffer[i]);
            }
        }
    }
    // A last line without its line feed still counts.
    if (entry < kCatalogueEntries) messageCatalogue[entry][length] = 0;
    dosClose(handle);
}

const char* catalogueMessage(int n) {
    if (n < 0 || n >= kCatalogueEntries) return "";
    return messageCatalogue[n];
}

char yesLetter() { return messageCatalogue[kCatYes][0] ? messageCatalogue[kCatYes][0] : 'y'; }
char noLetter() { return messageCatalogue[kCatNo][0] ? messageCatalogue[kCatNo][0] : 'n'; }

int messageLineRow() { return menuLineCount < 0 ? screenRows - 2 : screenRows - 1; }

void showMessage(const char* text, int kind) {
    hoverHelpShown = 0;
    int row = messageLineRow();
    // The text may be the standing message itself: take a copy first.
    char shown[kCatalogueEntrySize];
    copyCut(shown, text ? text : "", kCatalogueEntrySize - 1);
    if (kind == kMsgStanding) std::strcpy(standingMessage, shown);
    if (kind == kMsgInfo) standingMessage[0] = 0;
    // Tested after the two updates above, so an empty kMsgInfo text clears the standing message
    // and blanks the line. An empty error text becomes kMsgStanding here and waits for no key.
    if (shown[0] == 0) {
        std::strcpy(shown, standingMessage);
        kind = kMsgStanding;
    }
    uint8_t attr = kindAttr(kind);
    uint8_t info = displayAttr[partInfoMsgs];
    const uint8_t frameAttr = row == screenRows - 1 ? 0x07 : info;

    MessageLine now;
    now.row = row;
    now.cols = screenCols;
    now.attr = attr;
    now.frameAttr = frameAttr;
    std::strcpy(now.text, shown);
    now.frames = frameKeys(row, now.frame);
    if (lineUnchanged(now)) {
        setRowMask(row, lastLine.mask);
    } else {
        // Above a bottom menu line the repair of the last row would not reach
        // this row, and stale mask bytes from an earlier pass would keep an
        // older, longer message visible: its own bottom frames are repaired.
        redrawBottomFrames(row, frameAttr);
        // Text starts in column 1 and leaves the last column to the frame: 80 columns show at most
        // 78 characters.
        int width = screenCols - 2;
        int n = static_cast<int>(std::strlen(shown));
        if (n > width) n = width;
        if (n > 0) openRegion(row, 1, row, n, regionAdd, info);
        for (int i = 0; i < n; ++i) putCell(row, 1 + i, static_cast<uint8_t>(shown[i]), attr);
        for (int col = 1 + n; col <= width; ++col) putCell(row, col, ' ', attr);
        refreshRows(row, row);
        // Taken after the refresh, so lineUnchanged later compares with the finished row.
        std::memcpy(now.cells, shadowCell(row, 0), sizeof now.cells);
        std::memcpy(now.mask, cellMask + row * kScreenCols, sizeof now.mask);
        lastLine = now;
    }
    lastMessageKind = static_cast<int16_t>(kind);

    // The wait comes after the error is drawn. The empty message then brings back the standing one
    // and leaves lastMessageKind at kMsgStanding; as that kind is not kMsgError, the call goes no
    // deeper.
    if (kind == kMsgError) {
        uint8_t scan;
        readKey(scan);
        showMessage("", kMsgPassing);
    }
}

void showHoverHelp(const char* text) {
    showMessage(text, kMsgPassing);
    // Set after showMessage, which clears the flag.
    hoverHelpShown = 1;
}

void dropHoverHelp() { hoverHelpShown = 0; }

int formatCatalogueMessage(char* out, size_t capacity, int n, FmtArgs args) {
    return formatCatalogue(out, capacity, catalogueMessage(n), args);
}

void fitMessage(char* text, int extra) {
    const int length = int(std::strlen(text));
    const int room = screenCols - 3;
    if (length + extra <= room) return;
    const int excess = length + extra - room;
    const char* open = std::strchr(text, '\xAE');
    if (!open) return;
    const char* close = std::strchr(open, '\xAF');
    const char* drive = open + 1;
    // The name needs a drive letter, a colon and at least one more character, as its first three
    // characters are kept.
    if (!close || close - drive < 3 || !std::isalpha(uint8_t(drive[0])) || drive[1] != ':') return;
    if ((close - drive) + 7 < excess) return;
    const char* kept = drive + 3;
    const char* cut = nullptr;
    // The cut removes at least excess + 3 characters, which pays for the three dots. With 80
    // columns, extra 0 and length 85, room is 77 and excess 8, so the search for a backslash
    // starts 11 characters after the kept part, and 85 - 11 + 3 is 77.
    for (const char* p = kept + excess + 3; p < close; ++p)
        if (*p == '\\') {
            cut = p;
            break;
        }
    if (!cut) return;
    char* out = text + (kept - text);
    std::memcpy(out, "...", 3);
    // The tail may overlap its new place, hence memmove; the + 1 carries the closing zero.
    std::memmove(out + 3, cut, std::strlen(cut) + 1);
}

void showCatalogueMessage(int n, int kind, FmtArgs args) {
    // Arguments can make the text longer than a catalogue entry; showMessage cuts it to 79
    // characters.
    char text[kCatalogueEntrySize * 4];
    formatCatalogueMessage(text, sizeof text, n, args);
    showMessage(text, kind);
}

const char* commandHelpText(int command) {
    helpText[0] = 0;
    if (command < 0 || command > 255) return helpText;
    uint8_t line[kLineBufferSize];
    line[0] = 0;
    int32_t end = readLine(commandHelpFile, command * kHelpRecordSize, line, 0);
    // Records lie 80 bytes apart, so command 3 starts at 240; n is the length read, line end
    // included, and one outside the buffer's range counts as 0.
    int32_t n = end - command * kHelpRecordSize;
    if (n < 0 || n >= kLineBufferSize) n = 0;
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
    if (n > kHelpTextMax) n = kHelpTextMax;
    std::memcpy(helpText, line, static_cast<size_t>(n));
    helpText[n] = 0;
    return helpText;
}

}  // namespace mvqn
