// Draws the PC's text page on an xterm-compatible terminal. The renderer keeps
// what the terminal shows and sends only the cells that changed since, the
// colours and the hardware cursor, as one string of bytes for one write().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// UTF-8 for a code page 437 character (0 is shown as a space).
const char* glyphUtf8(uint8_t ch);
// The code page 437 character for a Unicode code point, -1 when it has none.
int glyphFromUnicode(uint32_t codePoint);

struct Frame {
    const uint8_t* cells;    // (char, attr) pairs
    int rows, columns;       // of the page
    int stride;              // bytes a page row
    int cursorRow, cursorCol;
    uint8_t cursorStart, cursorEnd;  // scan lines (start bit 5 hides it)
    bool cursorVisible;
    int charHeight;          // scan lines a character cell
    bool blink;              // attribute bit 7 blinks (else intense background)
    bool mono;               // mode 7: attributes are the monochrome adapter's
};

// SGR parameters for a PC attribute: "0;37;40" style, without ESC [ and m.
std::string sgrFor(uint8_t attr, bool blink, bool mono = false);
// DECSCUSR shape (1 block, 3 underline, 5 bar; blinking like the PC's) or 0
// when the cursor is hidden.
int cursorStyle(uint8_t start, uint8_t end, int charHeight);

// Sends what changed at the fewest bytes it can: short unchanged gaps are
// written again rather than jumped, blank row tails are erased, only the
// colours that change are set, and a row whose tail moved by a few cells is
// shifted with the terminal's insert and delete character, and rows that
// moved up or down by a few (a window scrolled) are moved by the terminal in
// a scroll region. Erases and shifts
// rely on the terminal filling with the current background (as xterm, tmux
// and their kin do).
class Renderer {
public:
    Renderer() { invalidate(); }
    // The terminal's contents are unknown: the next frame is drawn in full.
    void invalidate();
    // Bytes that bring a terminal of termRows x termCols from what it shows
    // to the frame; empty when nothing changed. A terminal that is too small
    // gets a notice instead, and a full redraw once it is large enough.
    std::string render(const Frame& frame, int termRows, int termCols);

private:
    static constexpr int kMaxRows = 50, kMaxCols = 80;
    // What one row of the terminal shows, and where its cursor and pen are.
    struct RowState {
        uint8_t ch[kMaxCols], attr[kMaxCols];
        bool known[kMaxCols];
        int cursorRow, cursorCol, pen;
    };
    // All of it, to try two ways of drawing and keep the shorter.
    struct Snapshot {
        uint8_t ch[kMaxRows][kMaxCols], attr[kMaxRows][kMaxCols];
        bool known[kMaxRows][kMaxCols];
        int cursorRow, cursorCol, pen;
    };
    void save(Snapshot& s) const;
    void restore(const Snapshot& s);
    void drawRows(std::string& body, const Frame& f, const bool* unchanged, int rows, int cols, int termCols);
    bool scrollRows(std::string& body, const Frame& f, const bool* same, int rows, int cols, int termRows,
                    int termCols);
    void saveRow(int r, RowState& s) const;
    void restoreRow(int r, const RowState& s);
    // Marks the cells of row r that the terminal does not show as the page
    // has them; true when there are any.
    bool changedCells(const uint8_t* line, int r, int cols, bool* diff) const;
    int leastBytesByCells(const uint8_t* line, const bool* diff, int cols, int enough) const;
    void drawRow(std::string& out, const uint8_t* line, const bool* diff, int r, int cols, int termCols);
    bool shiftRow(std::string& out, const uint8_t* line, const bool* diff, int r, int cols, int termCols);
    void drawCell(std::string& out, const uint8_t* line, int r, int c, int termCols);
    void moveTo(std::string& out, int r, int c);
    void setPen(std::string& out, uint8_t attr);

    uint8_t shownChar_[kMaxRows][kMaxCols];
    uint8_t shownAttr_[kMaxRows][kMaxCols];
    bool known_[kMaxRows][kMaxCols];  // false: the terminal's cell is not known
    bool full_ = true;         // next frame redraws everything
    bool notice_ = false;      // the too-small notice is showing
    int shownRows_ = 0;
    int cursorRow_ = -1, cursorCol_ = -1;  // where the terminal's cursor is, -1 unknown
    int style_ = -1;           // cursor shape sent (DECSCUSR), -1 unknown
    int shown_ = -1;           // cursor shown 1, hidden 0, -1 unknown
    int attr_ = -1;            // attribute in force, -1 unknown
    bool blink_ = false, mono_ = false;
    // The page as the terminal shows it after the last frame (valid unless
    // the terminal's contents were lost since).
    uint8_t prevPage_[kMaxRows][2 * kMaxCols];
    bool prevValid_ = false;
    std::string byCells_, shifted_, body_, back_;  // kept to spare allocations
};

}  // namespace pc
