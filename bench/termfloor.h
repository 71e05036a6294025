// The fewest bytes that bring an xterm-compatible terminal from one screen
// to another: the floor the terminal-bytes benchmark holds the editor's
// output against. A search over the ways such a terminal offers, each at its
// cheapest spelling:
//  - the changed cells' characters in UTF-8, left to right and top to
//    bottom, unchanged cells written again where that is shorter than a move;
//  - a repeat (CSI n b) of a single-byte character (tmux repeats no other);
//  - cursor moves: absolute (CSI r;c H with defaults left out), row or column
//    alone (CSI d, CSI G), relative (CSI A/B/C/D), CR, LF, BS, tabs (stops
//    every 8 columns), DECSC/DECRC for a cursor that ends where it began;
//  - colours: only the components that change, or a reset and what is needed;
//  - erase to the end of the row (CSI K) and, for a terminal whose contents
//    are unknown, a clear in one colour (CSI 2 J);
//  - a part of a row moved by up to 8 cells (insert and delete character);
//  - rows of the whole width moved by up to 12 rows (a scroll region and a
//    scroll, or delete and insert line), the new rows blank;
//  - the cursor's visibility and shape, where they change.
// The search is exact within these ways for the order it writes in (rows top
// to bottom, cells left to right, at most one scroll before the rows); it
// knows of no cheaper way a terminal of this kind has.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace termfloor {

// A cell's pen: colour indexes (-1 the terminal's default) and attributes.
struct Pen {
    int fg = -1, bg = -1;
    bool bold = false, underline = false, blink = false, reverse = false;
    bool operator==(const Pen&) const = default;
};

struct Cell {
    uint32_t ch = ' ';  // a code point; 0 reads as a space
    Pen pen;
    bool known = true;  // false: the terminal's cell is not known (fits nothing)
};

struct Screen {
    int rows = 25, cols = 80;
    std::vector<Cell> cells = std::vector<Cell>(size_t(25 * 80));
    Pen pen;                    // the pen in force
    bool penKnown = true;
    int cursorRow = 0, cursorCol = 0;
    bool cursorKnown = true;
    bool cursorVisible = true;
    int cursorShape = 0;        // shape and blink together; compared only
    const Cell& at(int r, int c) const { return cells[size_t(r * cols + c)]; }
    Cell& at(int r, int c) { return cells[size_t(r * cols + c)]; }
};

namespace detail {

constexpr int kInf = INT_MAX / 4;

inline int digits(int n) {
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

inline int utf8Length(uint32_t ch) { return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4; }
inline bool isBlank(uint32_t ch) { return ch == 0 || ch == ' '; }

// What a cell shows: a blank shows only its background (and an underline).
inline bool looksSame(const Cell& a, const Cell& b) {
    if (!a.known || !b.known) return false;
    if (isBlank(a.ch) && isBlank(b.ch))
        return a.pen.bg == b.pen.bg && a.pen.underline == b.pen.underline && a.pen.reverse == b.pen.reverse &&
               (!a.pen.reverse || a.pen.fg == b.pen.fg);
    return a.ch == b.ch && a.pen == b.pen;
}

// Writing the target cell with pen p shows it.
inline bool fits(const Cell& target, const Pen& p) {
    if (p.fg == -99) return false;  // the pen is not known
    Cell written{target.ch, p, true};
    return looksSame(written, target);
}

inline int fgCode(int i) { return i < 0 ? 2 : i < 16 ? 2 : 5 + digits(i); }   // 39, 3x/9x, 38;5;i
inline int bgCode(int i) { return i < 0 ? 2 : i < 8 ? 2 : i < 16 ? 3 : 5 + digits(i); }

// Bytes of the cheapest SGR from one pen to another (from unknown: a reset and what differs from it).
inline int sgrCost(const Pen& from, bool fromKnown, const Pen& to) {
    if (fromKnown && from == to) return 0;
    auto params = [&](const Pen& base) {
        int n = 0, count = 0;
        auto add = [&](int len) {
            n += len;
            ++count;
        };
        if (base.fg != to.fg) add(fgCode(to.fg));
        if (base.bg != to.bg) add(bgCode(to.bg));
        if (base.bold != to.bold) add(to.bold ? 1 : 2);
        if (base.underline != to.underline) add(to.underline ? 1 : 2);
        if (base.blink != to.blink) add(to.blink ? 1 : 2);
        if (base.reverse != to.reverse) add(to.reverse ? 1 : 2);
        return std::pair{n, count};
    };
    // A reset is an empty first parameter: CSI ; 37 ; 40 m, or CSI m alone.
    auto [rn, rc] = params(Pen{});
    int best = 3 + rn + rc;
    if (fromKnown) {
        auto [n, c] = params(from);
        best = std::min(best, 3 + n + (c > 0 ? c - 1 : 0));
    }
    return best;
}

inline int csiN(int n) { return 3 + (n > 1 ? digits(n) : 0); }  // CSI n X, the 1 left out

inline int horizontal(int from, int to) {
    if (from == to) return 0;
    if (to == 0) return 1;                                   // CR
    int cha = 3 + (to > 0 ? digits(to + 1) : 0);            // CSI c G
    int best = std::min(cha, 1 + csiN(to));                 // CR, CSI c C
    if (to > from) {
        best = std::min(best, csiN(to - from));
        // Tabs, to the stops every 8 columns and to the last column of 80.
        if (to % 8 == 0) best = std::min(best, to / 8 - from / 8);
        if (to == 79) best = std::min(best, (from < 72 ? 9 - from / 8 : 0) + 1);
    }
    else best = std::min({best, from - to, csiN(from - to)});  // BS each, CSI n D
    return best;
}

inline int vertical(int from, int to) {
    if (from == to) return 0;
    int vpa = 3 + (to > 0 ? digits(to + 1) : 0);
    if (to > from) return std::min({vpa, to - from, csiN(to - from)});  // LF each, CSI n B
    return std::min({vpa, 2 * (from - to), csiN(from - to)});            // ESC M each, CSI n A
}

inline int cup(int r, int c) { return 3 + (r > 0 ? digits(r + 1) : 0) + (c > 0 ? 1 + digits(c + 1) : 0); }

inline int moveCost(bool known, int r0, int c0, int r, int c) {
    if (!known) return cup(r, c);
    if (r0 == r && c0 == c) return 0;
    return std::min(cup(r, c), vertical(r0, r) + horizontal(c0, c));
}

struct Exit {
    int row = -1, col = 0;  // row -1: before any row (the start state)
    int pen = 0;
    int cost = kInf;
};

class Solver {
public:
    Solver(const Screen& from, const Screen& to) : from_(from), to_(to) {
        addPen(from.pen);
        for (const Cell& c : to.cells) addPen(c.pen);
    }

    int solve() {
        int best = kInf;
        // As it is.
        best = std::min(best, rows(from_, from_.pen, from_.penKnown, 0, from_.cursorKnown, from_.cursorRow,
                                   from_.cursorCol));
        // Contents unknown: a clear in the colour of one of the target's blanks.
        if (unknownCells()) {
            for (size_t p = 0; p < pens_.size(); ++p) {
                Screen cleared = from_;
                for (Cell& c : cleared.cells) c = Cell{' ', pens_[p], true};
                int pre = sgrCost(from_.pen, from_.penKnown, pens_[p]) + 4;
                best = std::min(best, rows(cleared, pens_[p], true, pre, from_.cursorKnown, from_.cursorRow,
                                           from_.cursorCol));
            }
        }
        // Rows of the whole width moved up or down, where target rows match moved ones.
        for (int k = -12; k <= 12; ++k) {
            if (k == 0) continue;
            int bestStart = 0, bestLength = 0;
            for (int s = 0; s < to_.rows;) {
                int e = s;
                while (e < to_.rows && rowMatches(e, e + k)) ++e;
                if (e - s > bestLength) {
                    bestStart = s;
                    bestLength = e - s;
                }
                s = e + 1;
            }
            if (bestLength >= 2) {
                int s = bestStart, e = bestStart + bestLength;
                best = std::min(best, scrolled(std::min(s, s + k), std::max(e - 1, e - 1 + k), k));
            }
        }
        return best;
    }

private:
    int addPen(const Pen& p) {
        for (size_t i = 0; i < pens_.size(); ++i)
            if (pens_[i] == p) return int(i);
        pens_.push_back(p);
        return int(pens_.size() - 1);
    }

    bool unknownCells() const {
        for (const Cell& c : from_.cells)
            if (!c.known) return true;
        return false;
    }

    bool rowMatches(int targetRow, int fromRow) const {
        if (fromRow < 0 || fromRow >= from_.rows) return false;
        for (int c = 0; c < to_.cols; ++c)
            if (!looksSame(from_.at(fromRow, c), to_.at(targetRow, c))) return false;
        return true;
    }

    // Rows t..b moved by k (k > 0: up), the rows left blank in the pen's background.
    int scrolled(int t, int b, int k) {
        int n = k > 0 ? k : -k;
        if (t < 0 || b >= from_.rows || b - t + 1 <= n) return kInf;
        int best = kInf;
        for (size_t p = 0; p < pens_.size(); ++p) {
            const Pen& pen = pens_[p];
            int pre = sgrCost(from_.pen, from_.penKnown, pen);
            if (pre > 0 && !(pen == from_.pen)) {
                // Only pens whose background some blank row needs.
                bool useful = false;
                for (const Cell& c : to_.cells) useful = useful || (isBlank(c.ch) && c.pen.bg == pen.bg);
                if (!useful) continue;
            }
            Screen s = from_;
            for (int r = t; r <= b; ++r) {
                int src = r + k;
                for (int c = 0; c < s.cols; ++c)
                    s.at(r, c) = src >= t && src <= b ? from_.at(src, c) : Cell{' ', pen, true};
            }
            // A region and a scroll, then the region reset (the cursor ends at the top left) ...
            int stbm = 3 + (t > 0 ? digits(t + 1) : 0) + (b < from_.rows - 1 ? 1 + digits(b + 1) : 0);
            int viaRegion = stbm + csiN(n) + 3;
            // ... or delete and insert line, which move the rows below the region too.
            int top = k > 0 ? t : b - n + 1, second = k > 0 ? b - n + 1 : t;
            int viaLines = moveCost(from_.cursorKnown, from_.cursorRow, from_.cursorCol, top, 0) + csiN(n);
            int endRow = top;
            if (b < from_.rows - 1 || k < 0) {
                viaLines += vertical(top, second) + csiN(n);
                endRow = second;
            }
            best = std::min(best, rows(s, pen, true, pre + viaRegion, true, 0, 0));
            best = std::min(best, rows(s, pen, true, pre + viaLines, true, endRow, 0));
        }
        return best;
    }

    // The rows drawn over the terminal state s, with the pen and cursor given
    // and `pre` bytes already spent; then the cursor put right.
    int rows(const Screen& s, Pen pen, bool penKnown, int pre, bool cursorKnown, int cr, int cc) {
        const int W = s.cols;
        std::vector<Exit> exits;
        // A pen not known is one that fits no cell and costs a reset to leave.
        int startPen = addPen(penKnown ? pen : kUnknownPen);
        exits.push_back(Exit{cursorKnown ? cr : -2, cc, startPen, pre});
        for (int r = 0; r < s.rows; ++r) {
            int first = -1, last = -1;
            for (int c = 0; c < W; ++c)
                if (!looksSame(s.at(r, c), to_.at(r, c))) {
                    if (first < 0) first = c;
                    last = c;
                }
            if (first < 0) continue;
            std::vector<Cell> row(s.cells.begin() + r * W, s.cells.begin() + (r + 1) * W);
            std::vector<Exit> next = rowExits(r, row, exits, -1, 0, 0);
            int plainNeeds = 0;
            for (int c = first; c <= last; ++c) plainNeeds += !looksSame(row[size_t(c)], to_.at(r, c));
            // Part of the row moved by k cells: delete and insert character.
            for (int k = 1; k <= 8 && k < last - first + 1; ++k) {
                for (bool right : {true, false}) {
                    std::vector<Cell> moved = row;
                    for (int c = first; c <= last; ++c) {
                        int src = right ? c - k : c + k;
                        bool fresh = right ? c < first + k : c > last - k;
                        moved[size_t(c)] = fresh ? Cell{' ', Pen{}, false} : row[size_t(src)];
                    }
                    int needs = 0;
                    for (int c = first; c <= last; ++c) needs += !looksSame(moved[size_t(c)], to_.at(r, c));
                    if (needs * 2 > plainNeeds) continue;
                    // Right: DCH at last-k+1 (unless at the edge), then ICH at first; the cursor ends at first.
                    // Left: DCH at first, then ICH at last-k+1 (unless at the edge); the cursor ends there.
                    bool edge = last == W - 1;
                    int opA = right ? (edge ? first : last - k + 1) : first;
                    int opB = right ? first : (edge ? first : last - k + 1);
                    int ops = csiN(k) + (edge ? 0 : horizontal(opA, opB) + csiN(k));
                    std::vector<Exit> viaShift = rowExits(r, moved, exits, opA, ops, opB);
                    for (size_t i = 0; i < viaShift.size(); ++i)
                        if (viaShift[i].cost < next[i].cost) next[i] = viaShift[i];
                }
            }
            exits.swap(next);
        }
        // The cursor: where it belongs, shown or hidden, its shape.
        int best = kInf;
        for (const Exit& e : exits) {
            if (e.cost >= kInf) continue;
            int cost = e.cost;
            if (to_.cursorVisible) {
                int m = moveCost(e.row != -2, e.row, e.col, to_.cursorRow, to_.cursorCol);
                // DECSC at the start and DECRC at the end: back where it began.
                if (from_.cursorKnown && to_.cursorRow == from_.cursorRow && to_.cursorCol == from_.cursorCol)
                    m = std::min(m, 4);
                cost += m;
                if (to_.cursorShape != from_.cursorShape) cost += 5;  // CSI n SP q
            }
            if (to_.cursorVisible != from_.cursorVisible) cost += 6;  // CSI ? 25 h / l
            best = std::min(best, cost);
        }
        return best;
    }

    // The ways through one row of the terminal (`row` as it shows now) from
    // the exits of the rows before: the exits after it, one per (column, pen).
    // With entryCol >= 0 the row is entered at entryCol, entryOps bytes spent
    // there, and the cursor then at startCol.
    std::vector<Exit> rowExits(int r, const std::vector<Cell>& row, const std::vector<Exit>& before, int entryCol,
                               int entryOps, int startCol) {
        // Pens added since the exits were made (the start pen) are in pens_ already.
        const int P = int(pens_.size()), W = int(row.size());
        auto idx = [P](int c, int p) { return size_t(c * P + p); };
        std::vector<int> at(size_t((W + 1) * P), kInf);
        std::vector<Exit> out(size_t(W * P));
        for (int c = 0; c < W; ++c)
            for (int p = 0; p < P; ++p) out[idx(c, p)] = Exit{r, c, p, kInf};
        // No move may pass over a cell that needs writing.
        std::vector<int> nextNeeded(size_t(W + 1), W);
        for (int c = W - 1; c >= 0; --c)
            nextNeeded[size_t(c)] = looksSame(row[size_t(c)], to_.at(r, c)) ? nextNeeded[size_t(c + 1)] : c;
        if (entryCol >= 0 && nextNeeded[0] < startCol) return out;  // it would leave a cell behind
        // Landing on the row from every exit before it.
        for (const Exit& e : before) {
            if (e.cost >= kInf) continue;
            bool known = e.row != -2;
            int r0 = e.row;
            if (entryCol >= 0) {
                int cost = e.cost + moveCost(known, r0, e.col, r, entryCol) + entryOps;
                int& slot = at[idx(startCol, e.pen)];
                slot = std::min(slot, cost);
                continue;
            }
            for (int c = 0; c <= nextNeeded[0] && c < W; ++c) {
                int cost = e.cost + moveCost(known, r0, e.col, r, c);
                int& slot = at[idx(c, e.pen)];
                slot = std::min(slot, cost);
            }
        }
        int lastNeeded = -1;
        for (int c = 0; c < W; ++c)
            if (!looksSame(row[size_t(c)], to_.at(r, c))) lastNeeded = c;
        // Blank to the end in each pen's background: an erase there shows the row.
        std::vector<int> blankFrom(size_t(P), W);
        for (int p = 0; p < P; ++p) {
            int c = W;
            while (c > 0 && fits(Cell{' ', pens_[size_t(p)], true}, pens_[size_t(p)]) &&
                   looksSame(Cell{' ', pens_[size_t(p)], true}, to_.at(r, c - 1)))
                --c;
            blankFrom[size_t(p)] = c;
        }
        for (int c = 0; c <= W; ++c) {
            // Colour changes here, from the cheapest pen reached.
            for (int p = 0; p < P; ++p) {
                int v = at[idx(c, p)];
                if (v >= kInf) continue;
                for (int q = 0; q < P; ++q) {
                    if (q == p) continue;
                    const Pen& from = pens_[size_t(p)];
                    int cost = v + sgrCost(from, !(from == kUnknownPen), pens_[size_t(q)]);
                    if (cost < at[idx(c, q)]) at[idx(c, q)] = cost;
                }
            }
            for (int p = 0; p < P; ++p) {
                int v = at[idx(c, p)];
                if (v >= kInf) continue;
                const Pen& pen = pens_[size_t(p)];
                bool penUsable = !(pen == kUnknownPen);
                // Done: nothing needed from here on.
                if (c > lastNeeded) {
                    Exit& o = out[idx(c < W ? c : W - 1, p)];
                    o.cost = std::min(o.cost, v);
                }
                if (c == W) continue;
                // Erase to the end of the row.
                if (penUsable && blankFrom[size_t(p)] <= c) {
                    Exit& o = out[idx(c, p)];
                    o.cost = std::min(o.cost, v + 3);
                }
                // Moves right along the row.
                for (int c2 = c + 1; c2 < W && c2 <= nextNeeded[size_t(c)]; ++c2) {
                    int cost = v + horizontal(c, c2);
                    if (cost < at[idx(c2, p)]) at[idx(c2, p)] = cost;
                }
                if (!penUsable) continue;
                const Cell& target = to_.at(r, c);
                if (!fits(target, pen)) continue;
                uint32_t ch = target.ch == 0 ? ' ' : target.ch;
                int len = utf8Length(ch);
                if (v + len < at[idx(c + 1, p)]) at[idx(c + 1, p)] = v + len;
                // A run of one single-byte character: the first written, the rest repeated.
                if (len == 1) {
                    int c2 = c + 1;
                    while (c2 < W && fits(to_.at(r, c2), pen) && (to_.at(r, c2).ch == 0 ? ' ' : to_.at(r, c2).ch) == ch) {
                        ++c2;
                        int cost = v + 1 + csiN(c2 - c - 1);
                        if (cost < at[idx(c2, p)]) at[idx(c2, p)] = cost;
                    }
                }
            }
        }
        return out;
    }

    static constexpr Pen kUnknownPen{-99, -99};
    const Screen& from_;
    const Screen& to_;
    std::vector<Pen> pens_;
};

}  // namespace detail

// The floor in bytes from `from` (what the terminal shows, its pen and
// cursor) to `to` (the cells and the cursor wanted).
inline int floorBytes(const Screen& from, const Screen& to) { return detail::Solver(from, to).solve(); }

}  // namespace termfloor
