// Bytes the editor writes to an 80 x 25 terminal for each kind of screen
// update, against the floor for the same update: the fewest bytes that bring
// an xterm-compatible terminal from what it showed to what it shows after
// (bench/termfloor.h says what the floor counts). The editor runs on a
// pseudo-terminal with a file of prose; its output goes through a terminal
// emulator (libvterm), whose screen before and after each update is what the
// floor is computed between. Goal: every update at most 1.10 x its floor, and
// scrolls of a few rows sent as terminal scrolls.
//   bench_termbytes [SUITE_DIR]   (default build/suite, from cmake --install)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <vterm.h>

#include "bench/ptyrun.h"
#include "bench/termfloor.h"

namespace {

namespace fs = std::filesystem;

constexpr double kGoal = 1.10;

// The terminal the editor draws on, and its screen as the floor reads it.
class Terminal {
public:
    Terminal() {
        vt_ = vterm_new(25, 80);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        state_ = vterm_obtain_state(vt_);
        static VTermScreenCallbacks cb{};
        cb.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
            auto* t = static_cast<Terminal*>(user);
            if (prop == VTERM_PROP_CURSORSHAPE) t->shape_ = val->number;
            if (prop == VTERM_PROP_CURSORBLINK) t->blink_ = val->boolean;
            if (prop == VTERM_PROP_CURSORVISIBLE) t->visible_ = val->boolean;
            return 1;
        };
        vterm_screen_set_callbacks(screen_, &cb, this);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~Terminal() { vterm_free(vt_); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void feed(const std::string& s) { vterm_input_write(vt_, s.data(), s.size()); }

    termfloor::Screen screen() const {
        termfloor::Screen s;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                VTermScreenCell cell;
                vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
                termfloor::Cell& out = s.at(r, c);
                out.ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
                out.pen.fg = colour(cell.fg, true);
                out.pen.bg = colour(cell.bg, false);
                out.pen.bold = cell.attrs.bold;
                out.pen.underline = cell.attrs.underline;
                out.pen.blink = cell.attrs.blink;
                out.pen.reverse = cell.attrs.reverse;
            }
        VTermValue v;
        vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &v);
        s.pen.fg = colour(v.color, true);
        vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &v);
        s.pen.bg = colour(v.color, false);
        vterm_state_get_penattr(state_, VTERM_ATTR_BOLD, &v);
        s.pen.bold = v.boolean;
        vterm_state_get_penattr(state_, VTERM_ATTR_UNDERLINE, &v);
        s.pen.underline = v.number != 0;
        vterm_state_get_penattr(state_, VTERM_ATTR_BLINK, &v);
        s.pen.blink = v.boolean;
        vterm_state_get_penattr(state_, VTERM_ATTR_REVERSE, &v);
        s.pen.reverse = v.boolean;
        VTermPos pos;
        vterm_state_get_cursorpos(state_, &pos);
        s.cursorRow = pos.row;
        s.cursorCol = pos.col;
        s.cursorVisible = visible_;
        s.cursorShape = shape_ * 2 + blink_;
        return s;
    }

    // A row's characters (for finding a row of text).
    std::string row(int r) const {
        std::string s;
        for (int c = 0; c < 80; ++c) {
            VTermScreenCell cell;
            vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
            s += cell.chars[0] >= 0x20 && cell.chars[0] < 0x7F ? char(cell.chars[0]) : ' ';
        }
        return s;
    }

private:
    static int colour(const VTermColor& c, bool fg) {
        if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
        if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
        return 256 + (c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue);
    }

    VTerm* vt_;
    VTermScreen* screen_;
    VTermState* state_;
    int shape_ = 1;
    bool blink_ = true, visible_ = true;
};

// The editor on a pty with its output read into a Terminal.
class Editor {
public:
    bool start(const std::vector<std::string>& argv, const std::string& dir) { return program_.start(argv, dir); }

    // The first screen: set-up (the terminal modes, sent as they are) plus
    // its picture, from a terminal whose contents, pen and cursor are not known.
    void first(const char* what) {
        termfloor::Screen before = term_.screen();
        for (termfloor::Cell& c : before.cells) c.known = false;
        before.penKnown = false;
        before.cursorKnown = false;
        program_.drain(300);
        std::string out = program_.output();
        seen_ = out.size();
        size_t setup = out.find("\x1b[?7l");
        setup = setup == std::string::npos ? 0 : setup + 5;
        term_.feed(out);
        report(what, out, int(setup) + termfloor::floorBytes(before, term_.screen()));
    }

    // One key (or several sent at once) and the update it brings.
    void key(const char* what, const std::string& bytes) {
        termfloor::Screen before = term_.screen();
        std::string out = send(bytes);
        report(what, out, termfloor::floorBytes(before, term_.screen()));
    }

    // Keys whose update is not measured (getting to the place of the next one).
    void quietly(const std::string& bytes) { send(bytes); }

    const Terminal& terminal() const { return term_; }
    void stop() { program_.stop(); }
    bool allMet() const { return allMet_; }

private:
    std::string send(const std::string& bytes) {
        program_.type(bytes);
        program_.drain(150);
        std::string out = program_.output().substr(seen_);
        seen_ = program_.output().size();
        term_.feed(out);
        return out;
    }

    void report(const char* what, const std::string& out, int floor) {
        static const std::regex scroll("\x1b\\[[0-9]*;?[0-9]*r|\x1b\\[[0-9]*[STLM]");
        bool scrolled = std::regex_search(out, scroll);
        double ratio = floor > 0 ? double(out.size()) / floor : 0;
        if (ratio > kGoal) allMet_ = false;
        std::printf("  %-40s %6zu %6d  %5.2f%s\n", what, out.size(), floor, ratio, scrolled ? "  scrolled" : "");
    }

    bench::PtyProgram program_;
    Terminal term_;
    size_t seen_ = 0;
    bool allMet_ = true;
};

}  // namespace

int main(int argc, char** argv) {
    std::string suite = argc > 1 ? argv[1] : "build/suite";
    if (!fs::exists(suite + "/mvqn")) {
        std::fprintf(stderr, "bench_termbytes: no %s/mvqn (run cmake --install build --prefix build/suite)\n",
                     suite.c_str());
        return 1;
    }
    const std::string mvqn = fs::absolute(suite + "/mvqn").string();
    std::string dir = bench::suiteWithText(suite);
    if (dir.empty()) return 1;
    std::printf("terminal bytes of mvqn in 80x25 against the floor of each update (goal: at most %.2f)\n", kGoal);
    std::printf("  %-40s %6s %6s  %5s\n", "update", "bytes", "floor", "ratio");
    bool met = true;
    {
        Editor e;
        if (!e.start({mvqn, "", "TEXT.TMP"}, dir)) return 1;
        e.first("first screen (with the set-up)");
        e.key("PgDn", "\x1b[6~");
        e.key("PgDn again", "\x1b[6~");
        e.key("Ctrl+End: caret to the last row", "\x1b[1;5F");
        e.key("Down there: scroll by one row", "\x1b[B");
        e.key("wheel, 3 notches: scroll by 3 rows", std::string("\x1b[<65;40;10M") + "\x1b[<65;40;10M" + "\x1b[<65;40;10M");
        e.quietly("\x1b[1;5H");  // Ctrl+Home: caret to the first row
        e.key("Up there: scroll back by one row", "\x1b[A");
        // A row of text to type into: its middle.
        int down = 0;
        for (int r = 2; r < 23; ++r) {
            std::string row = e.terminal().row(r);
            if (row.find_last_not_of(' ') != std::string::npos && row.find_last_not_of(' ') > 40) {
                down = r - 2;
                break;
            }
        }
        std::string moves;
        for (int i = 0; i < down; ++i) moves += "\x1b[B";
        moves += "\x1b[H";
        for (int i = 0; i < 12; ++i) moves += "\x1b[C";
        e.quietly(moves);
        e.key("a character typed mid-line", "x");
        e.key("the next character typed", "y");
        e.key("Alt+F: the File menu opens", "\x1b" "f");
        e.key("Esc: the menu closes", "\x1b");
        e.stop();
        met = met && e.allMet();
    }
    {
        // The browser on a directory of a hundred files.
        for (int i = 0; i < 100; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%02d.%s", i % 3 ? "NOTE" : "SCAN", i, i % 2 ? "TXT" : "CFG");
            std::ofstream(fs::path(dir) / name) << "x\r\n";
        }
        Editor e;
        if (!e.start({mvqn, "", "OTHER.TXT"}, dir)) return 1;
        e.first("the browser's first page (with the set-up)");
        e.stop();
        met = met && e.allMet();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    std::printf("%s\n", met ? "every update within the goal" : "some update above the goal");
    return 0;
}
