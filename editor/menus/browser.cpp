/*
 * Lets the user pick a file from a full-screen directory listing and returns its name. browseFiles
 * takes memory for the entries, reads and sorts the directory, shows a page and then loops: draw
 * the highlight and the answer row, wait for a key or a mouse event, act on it. The loop ends when
 * an action gives up or chooses a name. Moving the highlight copies the cell's name into the
 * answer, so Enter looks at the answer alone, whether it was typed or pointed at. Session, listing
 * and result are static, so one browser runs at a time and the name returned lasts until the next
 * call.
 */
#include "editor/menus/browser.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "editor/common/commands.h"
#include "editor/common/keytables.h"
#include "editor/common/loopstate.h"
#include "editor/common/options.h"
#include "editor/display/menuline.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/menus/prompt.h"
#include "editor/services/dosio.h"
#include "editor/services/mousering.h"
#include "editor/text/filetable.h"
#include "pc/dos.h"
#include "pc/mouse.h"

namespace mvqn {

// Room for storeEntries records of kBrowserEntrySize bytes, held from takeListingStore to
// freeListingStore and null otherwise.
uint8_t* listingStore;
int16_t storeEntries;
int16_t listingCount;
int16_t listingFull;
// The value of fileSort when the listing was read. It decides where the name begins in a record,
// so the stored entries stay readable if the option changes later. 0 keeps the order found, 2
// sorts by extension.
int16_t listingSort;
// Screen columns one entry takes: the longest prefix and name, one for the mark behind it, and
// four more for dot and extension when sorting by extension. It is the length of the sort key as
// well.
int16_t entryWidth;
// Index of the entry in the page's top left cell.
int16_t pageStart;

namespace {

constexpr int kFirstListRow = 3;
constexpr int kFlagByte = kBrowserEntrySize - 1;
// Bits of the flag byte: an extension too long for the key kept in the
// name, and the parent directory, which every sorted listing shows first.
constexpr uint8_t kWholeName = 1, kParentEntry = 2;
constexpr int kButtonCount = 5;

// The browsing session: highlight, answer and what the page shows.
struct Session {
    const char* prompt;
    int row, column;          // highlighted cell: screen row, listing column
    bool highlighted;         // false while the pointer is on rows 0 to 2
    // The cell last drawn as highlighted, remembered so that drawHighlight can put it back.
    int shownRow, shownColumn;
    bool shownHighlight;
    char answer[kBrowserFieldSize];
    bool answerFromMotion;    // the next typed character replaces it
    bool answerOverflow;      // a character found no room: Enter refuses the answer
    int lastShown;            // index of the last entry on the page, -1 none
    uint8_t buttonScan[kButtonCount];
};
Session s;

char resultName[kNameSize];
char shownText[kBrowserEntrySize + 8];

int lastListRow() { return screenRows - 2; }
// Rows 3 to screenRows - 2: a screen of 25 rows lists 21.
int listRows() { return screenRows - 4; }
int answerRow() { return screenRows - 1; }

uint8_t* entryAt(int i) { return listingStore + i * kBrowserEntrySize; }
// The prefix-and-name part of an entry.
const char* entryName(int i) { return reinterpret_cast<const char*>(entryAt(i)) + (listingSort == 2 ? 4 : 1); }

void putText(int row, int col, const char* text, uint8_t attr, int lastCol = kScreenCols - 1) {
    for (; *text && col <= lastCol; ++text, ++col) putCell(row, col, uint8_t(*text), attr);
}

// Cells are written once per opening (the first writer wins): every redraw
// opens what it draws.
void blankRow(int row, uint8_t attr) { openRegion(row, 0, row, kScreenCols - 1, regionAdd, attr); }

void blankPromptColumns(int row) {
    openRegion(row, 1, row, kScreenCols - 2, regionAdd, displayAttr[partInfoMsgs]);
}

// The Alt letters of the five buttons follow the hot letters of the bar's text.
void chooseButtonKeys() {
    const char* bar = catalogueMessage(kCatButtonBar);
    const size_t n = std::strlen(bar);
    auto at = [&](size_t i) { return i < n ? bar[i] : 0; };
    // Each test looks at a button's fixed column in the bar, the same columns that drawHeader
    // marks as hot; the two must change together. An unexpected letter, or a bar too short, takes
    // the last choice of its line.
    s.buttonScan[0] = at(0) == 'A' ? 30 : 46;
    s.buttonScan[1] = at(16) == 'g' ? 34 : 49;
    s.buttonScan[2] = at(32) == 'V' ? 47 : 25;
    s.buttonScan[3] = at(49) == 'f' ? 33 : at(49) == 'u' ? 22 : 18;
    s.buttonScan[4] = at(71) == 'L' ? 38 : at(71) == 'U' ? 22 : at(71) == 'k' ? 37 : 32;
}

void drawHeader() {
    const uint8_t text = displayAttr[partText];
    openRegion(0, 0, screenRows - 1, kScreenCols - 1, regionClear, text);
    putText(0, 0, catalogueMessage(kCatReadingDirectory), displayAttr[partUserInput]);
    const char* bar = catalogueMessage(kCatButtonBar);
    for (int c = 0; bar[c] && c < kScreenCols; ++c) {
        const bool hot = c == 0 || c == 16 || c == 32 || c == 49 || c == 71;
        putCell(1, c, uint8_t(bar[c]), hot ? hotLetterAttr(text) : text);
    }
    putText(2, 0, catalogueMessage(kCatBrowserHelp), displayAttr[partUserInput]);
    refreshRows(0, screenRows - 1);
}

// The current directory as "C:\DIR"; false when it cannot be read.
bool currentDirectory(char* out, size_t capacity) {
    if (dosGetCurrentDir(0, out, capacity) == 0) return true;
    out[0] = 0;
    return false;
}

// Stores one found entry; false when the store is full.
bool storeEntry(const pc::dos::Dta& found, const char* prefix, size_t prefixLength) {
    const char* name = found.name;
    const bool directory = found.attribute & pc::dos::kDirectory;
    const bool parent = directory && std::strcmp(name, "..") == 0;
    char ext[4] = "   ";
    size_t nameLength = std::strlen(name);
    bool wholeName = false;
    // Directories are sorted by their extension too.
    if (listingSort == 2 && !parent) {
        // With extension sort "report.txt" is stored as key "txt" and name "report". "page.html"
        // gets the key "htm" but keeps its whole name, flagged so that shownEntry adds no second
        // extension. A name that begins with its only dot has no extension.
        const char* dot = std::strrchr(name, '.');
        if (dot && dot != name) {
            const size_t extLength = std::strlen(dot + 1);
            std::memcpy(ext, dot + 1, extLength < 3 ? extLength : 3);
            if (extLength > 3)
                wholeName = true;
            else
                nameLength = size_t(dot - name);
        }
    }
    const size_t keyLength = listingSort == 2 ? 4 : 1;
    // The name, a backslash or "*" when shown, and the zero must fit.
    if (keyLength + prefixLength + nameLength + 1 > size_t(kFlagByte)) return true;
    // listingFull is set when one more entry turns up than fits, so a listing that fills the store
    // exactly is not reported as cut.
    if (listingCount >= storeEntries) {
        listingFull = 1;
        return false;
    }
    uint8_t* e = entryAt(listingCount);
    // The zeros end the name and fill up the sort key, so that a shorter name sorts before a
    // longer one beginning with it.
    std::memset(e, 0, kBrowserEntrySize);
    // The kind letter is the first byte of the key: directories come before read-only files, and
    // these before the others.
    e[0] = directory ? 'D' : (found.attribute & pc::dos::kReadOnly) ? 'H' : 'Z';
    if (listingSort == 2) std::memcpy(e + 1, ext, 3);
    std::memcpy(e + keyLength, prefix, prefixLength);
    std::memcpy(e + keyLength + prefixLength, name, nameLength);
    e[kFlagByte] = uint8_t((wholeName ? kWholeName : 0) | (parent ? kParentEntry : 0));
    const int width = int(prefixLength + nameLength) + 1 + (listingSort == 2 ? 4 : 0);
    if (width > entryWidth) entryWidth = int16_t(width);
    ++listingCount;
    return true;
}

// One pattern of the list; false once the store is full.
bool readPattern(const char* pattern, uint16_t mask) {
    // The part up to the last backslash or colon goes in front of each name found: "C:\SRC\*.C"
    // gives the seven characters "C:\SRC\".
    size_t prefixLength = 0;
    for (size_t i = 0; pattern[i]; ++i)
        if (pattern[i] == '\\' || pattern[i] == ':') prefixLength = i + 1;
    pc::dos::Dta dta;
    // findFirst and findNext deliver into the current DTA, so the search gets its own and the
    // caller's is put back. A full store ends the loop through room rather than a return, which
    // would leave the DTA pointing at a dead local.
    pc::dos::Dta* saved = pc::dos::getDta();
    pc::dos::setDta(&dta);
    bool room = true;
    for (int r = pc::dos::findFirst(pattern, mask); r == 0 && room; r = pc::dos::findNext()) {
        if (std::strcmp(dta.name, ".") == 0) continue;
        if (dta.attribute & (pc::dos::kHidden | pc::dos::kSystem | pc::dos::kVolume)) continue;
        // DOS returns directories along with plain files when asked for them; a pattern that did
        // not ask must not list them.
        if ((dta.attribute & pc::dos::kDirectory) && !(mask & pc::dos::kDirectory)) continue;
        room = storeEntry(dta, pattern, prefixLength);
    }
    pc::dos::setDta(saved);
    return room;
}

// Byte order with letters folded to capitals: DOS names were capitals, and
// host names of mixed case must not sort capitals before small letters
// when the listing shows them all in small letters.
int compareEntries(const uint8_t* a, const uint8_t* b, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        const int x = std::toupper(a[i]), y = std::toupper(b[i]);
        if (x != y) return x - y;
    }
    return 0;
}

// The parent directory before everything, whatever the names that would
// sort before its dots ("!", "#", "-" ...).
int compareListed(const uint8_t* a, const uint8_t* b, size_t width) {
    const bool pa = a[kFlagByte] & kParentEntry, pb = b[kFlagByte] & kParentEntry;
    if (pa != pb) return pa ? -1 : 1;
    return compareEntries(a, b, width);
}

// An insertion sort that moves whole records; entries that compare equal keep the order in which
// they were found. storeEntry limits the length of names so that a key of entryWidth bytes covers
// the longest name without reaching the flag byte.
void sortListing() {
    const size_t width = size_t(entryWidth);
    uint8_t held[kBrowserEntrySize];
    for (int i = 1; i < listingCount; ++i) {
        std::memcpy(held, entryAt(i), kBrowserEntrySize);
        int j = i;
        while (j > 0 && compareListed(entryAt(j - 1), held, width) > 0) {
            std::memcpy(entryAt(j), entryAt(j - 1), kBrowserEntrySize);
            --j;
        }
        std::memcpy(entryAt(j), held, kBrowserEntrySize);
    }
}

// ---- The page ------------------------------------------------------------------

int columnX(int column) { return column * entryWidth; }
// Entries run down the columns. With 21 rows and pageStart 0, row 5 of column 2 is entry 0 + 42 +
// 2 = 44.
int cellIndex(int row, int column) { return pageStart + column * listRows() + (row - kFirstListRow); }
bool cellHasEntry(int row, int column) { return cellIndex(row, column) < listingCount; }

uint8_t cellAttr(int index, bool selected) {
    if (selected) return displayAttr[partSelection];
    if (index < listingCount && entryAt(index)[0] == 'D') return displayAttr[partInfoMsgs];
    return displayAttr[partText];
}

void drawCell(int row, int column, bool selected) {
    const int index = cellIndex(row, column);
    // A cell behind the last entry is drawn empty but can still be highlighted; it then stands for
    // the parent directory.
    const char* text = index < listingCount ? shownEntry(index) : "";
    const uint8_t attr = cellAttr(index, selected);
    const int x = columnX(column);
    const int right = x + entryWidth - 1 < kScreenCols ? x + entryWidth - 1 : kScreenCols - 1;
    openRegion(row, x, row, right, regionAdd, displayAttr[partText]);
    int c = x;
    putText(row, c, text, attr);
    c += int(std::strlen(text));
    // Only the highlight needs the padding; the listing itself is blank there.
    if (selected)
        for (; c < x + entryWidth - 1 && c < kScreenCols; ++c) putCell(row, c, ' ', attr);
    refreshRows(row, row);
}

void drawStatusLine() {
    char dir[kPathField];
    const char* where = currentDirectory(dir, sizeof dir) ? dir : catalogueMessage(kCatNoDirectoryName);
    char line[kCatalogueEntrySize * 3];
    formatCatalogueMessage(line, sizeof line, kCatBrowserStatus,
                           {where, defaultPattern, int(listingCount), listingFull ? catalogueMessage(kCatListFull) : ""});
    blankRow(0, displayAttr[partText]);
    putText(0, 0, line, displayAttr[partUserInput]);
}

void placePointer() {
    const int row = s.row, col = columnX(s.column) + (entryWidth - 1) / 2;
    const int shownCol = col < kScreenCols ? col : kScreenCols - 1;
    setCursorPos(row, shownCol);
    // The mouse counts eight units to a character cell, as mouseEvent assumes when it divides by
    // 8. With entryWidth 15, column 2 puts the cursor at 30 + 7 = 37 and the mouse at 296.
    if (mousePresent) pc::mouse::setPosition(uint16_t(shownCol * 8), uint16_t(row * 8));
}

// The highlighted cell's name as the answer: an empty cell is the parent.
void answerFromCell() {
    const int index = cellIndex(s.row, s.column);
    const char* text = index < listingCount ? shownEntry(index) : "..\\";
    while (*text == ' ') ++text;
    std::snprintf(s.answer, sizeof s.answer, "%s", text);
    s.answerFromMotion = true;
    s.answerOverflow = false;
}

// Where the highlight lands on a new page: the top left cell, the bottom right one, or the last
// column in the row it was in.
enum class Landing { first, lastRowLastColumn, sameRowLastColumn };

void showPage(Landing landing) {
    const uint8_t text = displayAttr[partText];
    blankRow(0, text);
    // The rows must be opened before any text is put there, because cells already written would
    // keep their old contents.
    for (int r = kFirstListRow; r <= lastListRow(); ++r) blankRow(r, text);
    const int columns = pageColumns();
    s.lastShown = -1;
    for (int column = 0; column < columns; ++column)
        for (int r = kFirstListRow; r <= lastListRow(); ++r) {
            const int index = cellIndex(r, column);
            if (index >= listingCount) continue;
            putText(r, columnX(column), shownEntry(index), cellAttr(index, false));
            // The index rises through both loops, so the last one stored is the page's highest.
            s.lastShown = index;
        }
    drawStatusLine();
    refreshRows(0, screenRows - 1);
    s.column = landing == Landing::first ? 0 : columns - 1;
    if (landing != Landing::sameRowLastColumn) s.row = landing == Landing::first ? kFirstListRow : lastListRow();
    s.highlighted = true;
    // The page was drawn without a highlight, so drawHighlight must not put back a cell of the
    // former page.
    s.shownHighlight = false;
    answerFromCell();
    placePointer();
}

void nextPage() {
    // After the last entry paging starts over at the first one.
    pageStart = int16_t(s.lastShown < 0 || s.lastShown + 1 >= listingCount ? 0 : s.lastShown + 1);
    showPage(Landing::first);
}

void previousPage(Landing landing) {
    const int back = pageColumns() * listRows();
    // Clamped at 0: going back from the first page shows that page again, with the highlight where
    // landing puts it.
    pageStart = int16_t(pageStart - back < 0 ? 0 : pageStart - back);
    showPage(landing);
}

void readAgain() {
    drawHeader();
    readListing();
    // An index into the former listing means nothing in the new one.
    pageStart = 0;
    showPage(Landing::first);
}

void drawHighlight() {
    // The old cell is put back just when the highlight has left it or is switched off; the current
    // one is drawn on every pass.
    if (s.shownHighlight && (!s.highlighted || s.shownRow != s.row || s.shownColumn != s.column))
        drawCell(s.shownRow, s.shownColumn, false);
    if (s.highlighted) drawCell(s.row, s.column, true);
    s.shownRow = s.row;
    s.shownColumn = s.column;
    s.shownHighlight = s.highlighted;
}

void drawPromptRow() {
    const int row = answerRow();
    const uint8_t info = displayAttr[partInfoMsgs];
    blankPromptColumns(row);
    int col = 1;
    putText(row, col, s.prompt, info, kScreenCols - 2);
    col += int(std::strlen(s.prompt));
    putText(row, col, s.answer, displayAttr[partUserInput], kScreenCols - 2);
    refreshRows(row, row);
}

// ---- Answers -----------------------------------------------------------------------

enum class Outcome { browsing, gaveUp, chosen };

bool endsWith(const char* text, char c) {
    const size_t n = std::strlen(text);
    return n > 0 && text[n - 1] == c;
}

Outcome enterDirectory(const char* name) {
    char dir[kBrowserFieldSize];
    std::snprintf(dir, sizeof dir, "%s", name);
    const size_t n = std::strlen(dir);
    // "C:\" is a directory whose backslash is its name.
    if (n > 1 && dir[n - 1] == '\\' && dir[n - 2] != ':') dir[n - 1] = 0;
    dosSetCurrentDir(dir);
    setDefaultPattern("*.*");
    readAgain();
    return Outcome::browsing;
}

// An error message waits for a key on the message line; when that line is a
// listing row (menu line at the bottom), the row is drawn again.
void redrawListRow(int row) {
    if (row < kFirstListRow || row > lastListRow()) return;
    blankRow(row, displayAttr[partText]);
    for (int column = 0; column < pageColumns(); ++column)
        if (cellHasEntry(row, column)) drawCell(row, column, false);
    s.shownHighlight = false;
    refreshRows(row, row);
}

void showError(const char* text) {
    showMessage(text, kMsgError);
    redrawListRow(messageLineRow());
}

Outcome refuseLongName() {
    showError("That name is too long");
    return Outcome::browsing;
}

// Copies the name to resultName, which outlives the session and the listing store. A name that
// does not fit with its zero is refused, and browsing goes on.
Outcome choose(const char* name) {
    if (std::strlen(name) >= sizeof resultName) return refuseLongName();
    std::strcpy(resultName, name);
    return Outcome::chosen;
}

bool isAbsolute(const char* name) {
    return name[0] == '\\' || (name[0] && name[1] == ':') || (name[0] && name[1] && name[2] == '\\');
}

Outcome pressOnListing(int row, int col) {
    if (row > lastListRow()) row = lastListRow();
    if (row < kFirstListRow) row = kFirstListRow;
    int column = col / (entryWidth > 0 ? entryWidth : 1);
    if (column > pageColumns() - 1) column = pageColumns() - 1;
    const int index = cellIndex(row, column);
    // An empty cell leads to the parent directory, just as answerFromCell offers it.
    if (index >= listingCount) return enterDirectory("..");
    char text[kBrowserEntrySize + 8];
    // A copy, since shownEntry writes into one shared buffer that its next call overwrites.
    std::snprintf(text, sizeof text, "%s", shownEntry(index));
    if (endsWith(text, '\\')) return enterDirectory(text);
    // The star is just the read-only mark added for display, not part of the name.
    if (endsWith(text, '*')) text[std::strlen(text) - 1] = 0;
    if (isAbsolute(text)) return choose(text);
    char dir[kPathField];
    if (!currentDirectory(dir, sizeof dir)) return choose(text);
    char path[sizeof dir + sizeof text + 1];  // whole, so that choose() refuses a long one
    // The root directory already ends in a backslash, so none is added: "C:\" and "a.txt" give
    // "C:\a.txt", "C:\DIR" gives "C:\DIR\a.txt".
    std::snprintf(path, sizeof path, "%s%s%s", dir, endsWith(dir, '\\') ? "" : "\\", text);
    return choose(path);
}

Outcome enterAnswer() {
    // An answer that lost characters is refused, because its beginning could name a different
    // file.
    if (s.answerOverflow) return refuseLongName();
    if (!s.answer[0]) return enterDirectory("..");
    if (endsWith(s.answer, '\\')) return enterDirectory(s.answer);
    char text[kBrowserFieldSize];
    std::strcpy(text, s.answer);
    if (endsWith(text, '*')) text[std::strlen(text) - 1] = 0;
    // The name is handed over as it stands in the answer; unlike a mouse press, Enter puts no
    // current directory in front.
    return choose(text);
}

void askPatterns() {
    char question[kCatalogueEntrySize * 2];
    formatCatalogueMessage(question, sizeof question, kCatPatternsPrompt, {static_cast<const char*>(defaultPattern)});
    const char* answer = promptLine(question, defaultPattern, kPromptTextLastRow);
    // A cancelled prompt keeps the old patterns; the listing is read and drawn again either way.
    if (answer) {
        if (std::strlen(answer) >= sizeof defaultPattern - 1)
            showError("Those patterns are too long");
        else
            setDefaultPattern(answer);
    }
    readAgain();
}

void askDrive() {
    const char current[2] = {char('A' + getCurrentDrive()), 0};
    const char* answer = promptLine(catalogueMessage(kCatDrivePrompt), current, kPromptKeyLastRow);
    if (!answer || !answer[0]) {
        readAgain();
        return;
    }
    const char letter = char(std::toupper(static_cast<unsigned char>(answer[0])));
    char text[kCatalogueEntrySize];
    char dir[kPathField];
    // dosGetCurrentDir counts drives from 1 and keeps 0 for the current one, while selectDrive
    // counts from 0: C is 3 here and 2 below.
    if (letter < 'A' || letter > 'Z' || dosGetCurrentDir(letter - 'A' + 1, dir, sizeof dir) < 0) {
        std::snprintf(text, sizeof text, "There is no drive %c:", letter < ' ' ? '?' : letter);
        showError(text);
        return;
    }
    // A drive whose directory cannot be reached is not ready (no diskette).
    if (dosSetCurrentDir(dir) < 0) {
        std::snprintf(text, sizeof text, "Drive %c: is not ready", letter);
        showError(text);
        return;
    }
    // Comes last, so that a drive failing one of the checks above leaves the current drive
    // selected.
    selectDrive(letter - 'A');
    readAgain();
}

// Button numbers run from left to right and are shared by the Alt keys and the mouse. Paging,
// patterns and drives go on browsing; button 0 alone ends the session.
Outcome pressButton(int button) {
    switch (button) {
    case 0: return Outcome::gaveUp;
    case 1: nextPage(); break;
    case 2: previousPage(Landing::first); break;
    case 3: askPatterns(); break;
    case 4: askDrive(); break;
    default: break;
    }
    return Outcome::browsing;
}

// ---- Motion ----------------------------------------------------------------------

void moveUp() {
    if (s.row > kFirstListRow) {
        --s.row;
    } else if (s.column > 0) {
        s.row = lastListRow();
        --s.column;
    } else {
        previousPage(Landing::lastRowLastColumn);
        // showPage has set the answer for the new page already.
        return;
    }
    answerFromCell();
}

void moveDown() {
    if (s.row < lastListRow()) {
        ++s.row;
    } else if (s.column < pageColumns() - 1) {
        s.row = kFirstListRow;
        ++s.column;
    } else {
        nextPage();
        return;
    }
    answerFromCell();
}

void moveLeft() {
    if (s.column > 0) {
        --s.column;
        answerFromCell();
    } else {
        // Keeps the row, so that moving left across pages stays on one line.
        previousPage(Landing::sameRowLastColumn);
    }
}

void moveRight() {
    const int column = s.column + 1;
    if (column > pageColumns() - 1) {
        nextPage();
        return;
    }
    if (s.lastShown >= 0) {
        const int last = s.lastShown - pageStart;
        const int lastColumn = last / listRows(), lastRow = kFirstListRow + last % listRows();
        // The cells beyond the last used column can be reached just from the rows that column
        // fills. With 21 rows and 45 entries on the page, the last is in column 2, row 5: going
        // right from there lands on an empty cell, but from an empty cell at row 8 of that column
        // it turns the page.
        if (column > lastColumn && s.row > lastRow) {
            nextPage();
            return;
        }
    }
    s.column = column;
    answerFromCell();
}

Outcome extendedKey(uint8_t scan) {
    // The button letters are tried before the key table, so they win over a command bound to the
    // same key.
    for (int b = 0; b < kButtonCount; ++b)
        if (scan == s.buttonScan[b]) return pressButton(b);
    switch (keyToCommand(0, scan)) {
    case kCmdPageUp: previousPage(Landing::first); break;
    case kCmdPageDown: nextPage(); break;
    case kCmdUp: moveUp(); break;
    case kCmdDown: moveDown(); break;
    case kCmdLeft: moveLeft(); break;
    case kCmdRight: moveRight(); break;
    default: break;
    }
    return Outcome::browsing;
}

Outcome typedKey(uint8_t ascii) {
    switch (ascii) {
    case 27: return Outcome::gaveUp;
    case '\r': return enterAnswer();
    case 8:
        // A name put there by motion is cleared as a whole, not shortened by one character. The
        // answer is then empty, so the pointer goes back to the highlighted cell.
        if (s.answerFromMotion) s.answer[0] = 0, s.answerFromMotion = false;
        if (s.answer[0])
            s.answer[std::strlen(s.answer) - 1] = 0;
        else
            placePointer();
        s.answerOverflow = false;
        return Outcome::browsing;
    default: {
        if (s.answerFromMotion) s.answer[0] = 0, s.answerFromMotion = false;
        const size_t n = std::strlen(s.answer);
        if (n + 1 < sizeof s.answer) {
            s.answer[n] = char(ascii);
            s.answer[n + 1] = 0;
        } else {
            // The character is dropped but remembered, so that Enter refuses the answer; a
            // backspace or a new motion lifts this.
            s.answerOverflow = true;
        }
        return Outcome::browsing;
    }
    }
}

Outcome mouseEvent(const MouseEvent& e) {
    const int row = e.y / 8, col = e.x / 8;
    const uint16_t presses = pc::mouse::kLeftDown | pc::mouse::kRightDown | pc::mouse::kMiddleDown;
    if (e.mask & presses) {
        // Each button is 16 columns wide: hot letter column 49 gives button 3 and column 71 gives
        // button 4. A press on any of the three top rows counts.
        if (row < kFirstListRow) return pressButton(col / 16);
        return pressOnListing(row, col);
    }
    if (!(e.mask & pc::mouse::kMoved)) return Outcome::browsing;
    if (row < kFirstListRow) {
        s.row = kFirstListRow;
        // The answer is cleared once, as the pointer leaves the list. Later moves within the top
        // rows find highlighted false and spare what has been typed since.
        if (s.highlighted) s.answer[0] = 0, s.answerFromMotion = false, s.answerOverflow = false;
        s.highlighted = false;
        return Outcome::browsing;
    }
    const int r = row > lastListRow() ? lastListRow() : row;
    int column = col / (entryWidth > 0 ? entryWidth : 1);
    if (column > pageColumns() - 1) column = pageColumns() - 1;
    // Moves inside the same cell change nothing, so a small shake of the mouse does not overwrite
    // a typed answer.
    if (!s.highlighted || r != s.row || column != s.column) {
        s.row = r;
        s.column = column;
        s.highlighted = true;
        answerFromCell();
    }
    return Outcome::browsing;
}

Outcome browseLoop() {
    for (;;) {
        drawHighlight();
        drawPromptRow();
        Outcome o = Outcome::browsing;
        // Polls until something happens, with keys taken before mouse events. One event is handled
        // for each redraw.
        for (bool event = false; !event;) {
            if (keyWaiting()) {
                uint8_t scan = 0;
                const uint8_t ascii = readKey(scan);
                o = ascii == 0 ? extendedKey(scan) : typedKey(ascii);
                event = true;
            } else if (mouseEventPending()) {
                o = mouseEvent(mouseEventAt(takeMouseEvent()));
                event = true;
            }
        }
        if (o != Outcome::browsing) return o;
    }
}

}  // namespace

void initBrowser() {
    listingStore = nullptr;
    storeEntries = 0;
    listingCount = 0;
    listingFull = 0;
    listingSort = 1;
    entryWidth = 1;
    pageStart = 0;
    resultName[0] = 0;
    s = Session{};
}

bool takeListingStore() {
    // Asks for the largest store first and halves the count until DOS grants one or it falls below
    // kBrowserMinEntries.
    for (int n = kBrowserMaxEntries; n >= kBrowserMinEntries; n /= 2) {
        listingStore = dosAllocFar(uint32_t(n) * kBrowserEntrySize);
        if (listingStore) {
            storeEntries = int16_t(n);
            return true;
        }
    }
    storeEntries = 0;
    return false;
}

void freeListingStore() {
    dosFreeFar(listingStore);
    listingStore = nullptr;
    storeEntries = 0;
}

void readListing() {
    listingCount = 0;
    listingFull = 0;
    listingSort = fileSort;
    entryWidth = 1;
    // Without a store the listing stays empty, and the page code copes with that.
    if (!listingStore) return;
    char patterns[kBrowserFieldSize];
    // Works on a copy, because the bars between the patterns are overwritten with zeros.
    std::snprintf(patterns, sizeof patterns, "%s", defaultPattern);
    int k = 0;
    for (char* p = patterns; p;) {
        char* bar = std::strchr(p, '|');
        if (bar) *bar = 0;
        // Just the first pattern that is not empty asks for directories; otherwise "*.C|*.H" could
        // list the same one twice. Empty parts, as in "*.C||*.H", are skipped and not counted.
        if (*p && !readPattern(p, k++ == 0 ? pc::dos::kReadOnly | pc::dos::kDirectory : pc::dos::kReadOnly))
            break;
        p = bar ? bar + 1 : nullptr;
    }
    if (listingSort == 2) entryWidth = int16_t(entryWidth < 5 ? 5 : entryWidth);
    if (listingSort != 0) sortListing();
}

// Builds the name as the page shows it, in small letters: a read-only "REPORT" with the key "TXT"
// becomes "report.txt*", a directory ends in a backslash. The buffer is shared, so the text holds
// until the next call; an index outside the listing gives an empty text.
const char* shownEntry(int i) {
    shownText[0] = 0;
    if (!listingStore || i < 0 || i >= listingCount) return shownText;
    const uint8_t* e = entryAt(i);
    size_t n = 0;
    for (const char* p = entryName(i); *p; ++p) shownText[n++] = char(std::tolower(static_cast<unsigned char>(*p)));
    if (listingSort == 2 && !(e[kFlagByte] & kWholeName) && !(e[1] == ' ' && e[2] == ' ' && e[3] == ' ')) {
        shownText[n++] = '.';
        for (int k = 1; k <= 3 && e[k] != ' '; ++k) shownText[n++] = char(std::tolower(e[k]));
    }
    if (e[0] == 'D') shownText[n++] = '\\';
    if (e[0] == 'H') shownText[n++] = '*';
    shownText[n] = 0;
    return shownText;
}

int pageColumns() {
    const int w = entryWidth > 0 ? entryWidth : 1;
    int columns = 0;
    // The last column may stick out by one: on 80 screen columns a width of 27 gives cells at 0,
    // 27 and 54, the last ending one column past the edge, where drawCell and putText cut it. An
    // entry wider than the screen still gets one column.
    for (int x = 0; x < kScreenCols - w + 2; x += w) ++columns;
    return columns > 0 ? columns : 1;
}

const char* browseFiles(const char* prompt) {
    s = Session{};
    s.prompt = prompt ? prompt : "";
    chooseButtonKeys();
    drawHeader();
    const char* result = nullptr;
    // With no memory for a listing the name is simply asked for, under the same length limit.
    if (!takeListingStore()) {
        showCatalogueMessage(kCatNoListMemory, kMsgError);
        const char* typed = promptLine(s.prompt, "", kPromptTextLastRow);
        if (typed && std::strlen(typed) < sizeof resultName) {
            std::strcpy(resultName, typed);
            result = resultName;
        } else if (typed) {
            refuseLongName();
        }
    } else {
        readListing();
        pageStart = 0;
        showPage(Landing::first);
        // resultName is separate from the store, so the result stays valid after the store is
        // freed. Giving up leaves it null.
        if (browseLoop() == Outcome::chosen) result = resultName;
        freeListingStore();
    }
    return result;
}

}  // namespace mvqn
