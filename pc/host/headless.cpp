// The scripted host. One script line is carried out each time the program
// waits for input (a blocking read, or a query after an empty one).
#include "pc/host/headless.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "pc/bios.h"
#include "pc/bios/internal.h"
#include "pc/host/cp437.h"
#include "pc/host/keynames.h"
#include "pc/mouse.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace pc {

namespace {

// What one script line asks for. parseLine picks the kind and fills the Action fields that kind
// uses; pollInput later plays the actions back in order, one for a call that gets as far as the
// script. A new kind needs a branch in both places.
enum class Kind { keys, mouseMove, mousePress, mouseRelease, mouseClick, mouseWheel, hold, brk, terminate, screen, attrs, wait };

// One parsed script line. Fields the kind does not use keep their defaults, so pollInput must read
// just those its case knows parseLine has set.
struct Action {
    Kind kind;
    // Kept after parsing because a screen or attrs line can still fail when it runs, and its
    // message names the line.
    int line;
    std::vector<keys::Stroke> strokes;
    int row = 0, col = 0;
    uint16_t buttons = 0;
    uint8_t bits = 0;
    std::string file;
    uint64_t ms = 0;
    // Wheel notches, negative for up; for terminate this holds the signal number instead.
    int notches = 0;
    bool paste = false;  // keys: text pasted in the terminal
};

// Splits a line into words; a word in double quotes may hold spaces and
// keeps its escapes for the caller.
bool splitWords(const std::string& text, std::vector<std::string>& words, std::vector<bool>& quoted,
                std::string& err) {
    // words and quoted grow in step, so quoted[i] tells how words[i] was written. The line text "a
    // b" gives the words text and a b, with quoted false and true; callers use that to tell a
    // string from a bare word.
    size_t i = 0;
    while (i < text.size()) {
        if (std::isspace((unsigned char)text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '"') {
            std::string w;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                // Both characters of an escape are copied together, so that \" does not close the
                // string. Decoding is left to textBytes.
                if (text[i] == '\\' && i + 1 < text.size()) {
                    w += text[i];
                    w += text[i + 1];
                    i += 2;
                    continue;
                }
                if (text[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                w += text[i++];
            }
            // The line ran out before a closing quote. A backslash as the very last character ends
            // up here too, since it has nothing to pair with.
            if (!closed) {
                err = "unterminated string";
                return false;
            }
            words.push_back(w);
            quoted.push_back(true);
            continue;
        }
        // A bare word runs to the next white space; a quote in the middle of it is an ordinary
        // character.
        size_t start = i;
        while (i < text.size() && !std::isspace((unsigned char)text[i])) ++i;
        words.push_back(text.substr(start, i - start));
        quoted.push_back(false);
    }
    return true;
}

// The value 0 to 15 of a hex digit in either case, or -1, which textBytes also uses for a digit
// that lies past the end of the string.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower((unsigned char)c));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes a `text` string types: escapes, and UTF-8 mapped back to code page 437.
bool textBytes(const std::string& s, std::string& out, std::string& err) {
    // The index moves by the length of what was decoded: 1 for ASCII, 2 or 4 for an escape, 2 to 4
    // for a UTF-8 sequence. On failure out keeps the bytes decoded so far, and the caller drops
    // them.
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        if (c == '\\') {
            if (i + 1 >= s.size()) {
                err = "lone backslash in text";
                return false;
            }
            char e = s[i + 1];
            switch (e) {
            case 'r': out += '\r'; i += 2; continue;
            case 'n': out += '\n'; i += 2; continue;
            case 't': out += '\t'; i += 2; continue;
            case '\\': out += '\\'; i += 2; continue;
            case '"': out += '"'; i += 2; continue;
            case 'x': {
                // The bounds are tested before reading, so a string ending in \x or \x4 is
                // reported as an error. For \x41 h is 4 and l is 1, giving 65, the letter A.
                int h = i + 2 < s.size() ? hexDigit(s[i + 2]) : -1;
                int l = i + 3 < s.size() ? hexDigit(s[i + 3]) : -1;
                if (h < 0 || l < 0) {
                    err = "\\x needs two hex digits";
                    return false;
                }
                out += char(h * 16 + l);
                i += 4;
                continue;
            }
            default:
                err = std::string("unknown escape '\\") + e + "'";
                return false;
            }
        }
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        // The lead byte gives the length of the sequence. A continuation byte cannot start one and
        // yields 0, which is refused along with a sequence cut off by the end of the string.
        int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (len == 0 || i + len > s.size()) {
            err = "bad UTF-8 in text";
            return false;
        }
        // The mask keeps the payload bits of the lead byte and the loop adds six bits for each
        // following byte. For C3 A9 the length is 2, C3 & 1F is 3, and 3 << 6 | 29h gives E9h, é.
        char32_t cp = c & (0x7F >> len);
        for (int k = 1; k < len; ++k) cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3F);
        int b = unicodeToCp437(cp);
        if (b < 0) {
            err = "character not in code page 437";
            return false;
        }
        out += char(b);
        i += len;
    }
    return true;
}

// Takes plain decimal digits, with no sign. The limit of nine digits keeps the sum within a 32-bit
// long, so it cannot overflow before it is compared with max. v is meaningful only when the result
// is true.
bool parseNumber(const std::string& w, long max, long& v) {
    if (w.empty() || w.size() > 9) return false;
    v = 0;
    for (char c : w) {
        if (!std::isdigit((unsigned char)c)) return false;
        v = v * 10 + (c - '0');
    }
    return v <= max;
}

// Takes a by value because it lowers the copy; b must already be in lower case.
bool lowerEquals(std::string a, const char* b) {
    for (char& c : a) c = char(std::tolower((unsigned char)c));
    return a == b;
}

// Collects button names joined by +, in any order and either case. An empty part matches no name,
// so an empty word, "left+" and "left++right" all fail.
bool parseButtons(const std::string& w, uint16_t& buttons) {
    buttons = 0;
    size_t start = 0;
    // The bound is <= so that a trailing + still gets its empty last part looked at, and refused.
    while (start <= w.size()) {
        size_t plus = w.find('+', start);
        std::string part = w.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (lowerEquals(part, "left")) buttons |= mouse::kLeft;
        else if (lowerEquals(part, "right")) buttons |= mouse::kRight;
        else if (lowerEquals(part, "middle")) buttons |= mouse::kMiddle;
        else return false;
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    return true;
}

// Works like parseButtons but yields BIOS shift bits, so "ctrl+shift" gives 06h. The word none
// stands alone and means that nothing is held; it cannot be joined with other names.
bool parseMods(const std::string& w, uint8_t& bits) {
    bits = 0;
    if (lowerEquals(w, "none")) return true;
    size_t start = 0;
    while (true) {
        size_t plus = w.find('+', start);
        std::string part = w.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (lowerEquals(part, "shift")) bits |= 0x02;
        else if (lowerEquals(part, "ctrl")) bits |= 0x04;
        else if (lowerEquals(part, "alt")) bits |= 0x08;
        else return false;
        if (plus == std::string::npos) return true;
        start = plus + 1;
    }
}

// One script line into an action; false with err set for a bad line.
bool parseLine(const std::string& text, int line, std::vector<Action>& out, std::string& err) {
    std::vector<std::string> w;
    std::vector<bool> quoted;
    if (!splitWords(text, w, quoted, err)) return false;
    // Blank lines and comments succeed without adding an action, so they cost the program no wait
    // for input. A quoted first word is not taken for a comment.
    if (w.empty() || (!quoted[0] && w[0][0] == '#')) return true;
    Action a{};
    a.line = line;
    const std::string& cmd = w[0];
    size_t n = w.size() - 1;
    // Reads row and column from words i and i + 1 into the action. The caller must have checked
    // that both words exist, which is why the argument count comes first in the && chains below.
    auto cell = [&](size_t i) {
        long r, c;
        if (!parseNumber(w[i], 49, r) || !parseNumber(w[i + 1], 79, c)) {
            err = "bad cell '" + w[i] + " " + w[i + 1] + "' (row 0-49, column 0-79)";
            return false;
        }
        a.row = int(r);
        a.col = int(c);
        return true;
    };
    if (cmd == "key") {
        if (n == 0) {
            err = "key needs at least one key name";
            return false;
        }
        a.kind = Kind::keys;
        for (size_t i = 1; i <= n; ++i) {
            keys::Stroke s;
            // A quoted word is refused even when it spells a key name, since strings belong to
            // text and paste.
            if (quoted[i] || !keys::parseKeyName(w[i], s)) {
                err = "unknown key name '" + w[i] + "'";
                return false;
            }
            a.strokes.push_back(s);
        }
    } else if (cmd == "text" || cmd == "paste") {
        if (n != 1 || !quoted[1]) {
            err = cmd + " needs one \"quoted string\"";
            return false;
        }
        std::string bytes;
        if (!textBytes(w[1], bytes, err)) return false;
        a.kind = Kind::keys;
        a.paste = cmd == "paste";
        // Text becomes ordinary key strokes, one for each decoded byte, so from here on it is
        // handled like a key line. Only the paste flag tells the two apart.
        for (char c : bytes) a.strokes.push_back(keys::strokeForByte(uint8_t(c)));
    } else if (cmd == "mouse") {
        if (n < 1) {
            err = "mouse needs move, press, release, click or wheel";
            return false;
        }
        const std::string& sub = w[1];
        size_t args = n - 1;
        bool ok;
        if (sub == "move") {
            a.kind = Kind::mouseMove;
            ok = (args == 2 || args == 3) && cell(2) && (args == 2 || parseButtons(w[4], a.buttons));
        } else if (sub == "press" || sub == "click") {
            a.kind = sub == "press" ? Kind::mousePress : Kind::mouseClick;
            ok = args == 3 && cell(2) && parseButtons(w[4], a.buttons);
        } else if (sub == "release") {
            a.kind = Kind::mouseRelease;
            ok = args == 2 && cell(2);
        } else if (sub == "wheel") {
            a.kind = Kind::mouseWheel;
            long v = 0;
            // parseNumber takes no sign, so the minus is cut off here and put back below: "-3" is
            // parsed as 3 and stored as -3. A lone "-" leaves an empty word and fails, and zero is
            // refused in either form.
            bool up = args == 3 && !w[4].empty() && w[4][0] == '-';
            ok = args == 3 && cell(2) && parseNumber(up ? w[4].substr(1) : w[4], 127, v) && v != 0;
            a.notches = int(up ? -v : v);
        } else {
            err = "unknown mouse action '" + sub + "'";
            return false;
        }
        if (!ok) {
            // When cell has already set a more exact message, that one is kept; the usage text
            // covers a wrong argument count, bad buttons and a bad notch count.
            if (err.empty()) err = "usage: mouse " + sub + " ROW COL" +
                                   (sub == "release" ? ""
                                    : sub == "wheel" ? " N (notches -127..127, not 0; negative is up)"
                                    : sub == "move"  ? " [BUTTONS] (buttons: left, right, middle joined by +)"
                                                     : " BUTTONS (buttons: left, right, middle joined by +)");
            return false;
        }
    } else if (cmd == "hold") {
        a.kind = Kind::hold;
        if (n != 1 || !parseMods(w[1], a.bits)) {
            err = "hold needs none, or shift, ctrl, alt joined by +";
            return false;
        }
    } else if (cmd == "break") {
        a.kind = Kind::brk;
        if (n != 0) {
            err = "break takes no arguments";
            return false;
        }
    } else if (cmd == "terminate") {
        // As the terminal host is told by a signal (the numbers are Linux's).
        a.kind = Kind::terminate;
        static const std::pair<const char*, int> names[] = {{"HUP", 1}, {"INT", 2}, {"QUIT", 3}, {"TERM", 15}};
        a.notches = 0;
        // The names must match in upper case. Zero, set just above, stands for no match, which
        // works because none of the listed signals has that number.
        for (const auto& [name, number] : names)
            if (n == 1 && w[1] == name) a.notches = number;
        if (a.notches == 0) {
            err = "terminate needs HUP, INT, QUIT or TERM";
            return false;
        }
    } else if (cmd == "screen" || cmd == "attrs") {
        a.kind = cmd == "screen" ? Kind::screen : Kind::attrs;
        if (n != 1 || w[1].empty()) {
            err = cmd + " needs one file name";
            return false;
        }
        a.file = w[1];
    } else if (cmd == "wait") {
        a.kind = Kind::wait;
        long ms;
        if (n != 1 || !parseNumber(w[1], 100000000, ms)) {
            err = "wait needs a number of milliseconds";
            return false;
        }
        a.ms = uint64_t(ms);
    } else {
        err = "unknown command '" + cmd + "'";
        return false;
    }
    // Reached only when the line is good, so a bad line never leaves a half-filled action in the
    // list.
    out.push_back(std::move(a));
    return true;
}

// Walks the live text page, 160 bytes a row with the character first and its attribute second.
// With attrs set, attribute 1Fh is written as "1F"; otherwise a character becomes one to three
// bytes of UTF-8, so the rows of the text form can differ in byte length.
std::string dumpRows(bool attrs) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    const uint8_t* p = bios::page();
    for (int r = 0; r < bios::textRows(); ++r) {
        for (int c = 0; c < 80; ++c) {
            const uint8_t* cell = p + r * 160 + c * 2;
            if (attrs) {
                out += kHex[cell[1] >> 4];
                out += kHex[cell[1] & 15];
            } else {
                out += cp437Utf8(cell[0]);
            }
        }
        out += '\n';
    }
    return out;
}

bool writeFile(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << data;
    // Closing before the test flushes the buffered data, so a failure in that last write also
    // shows in the stream state.
    f.close();
    return bool(f);
}

}  // namespace

// Everything the host remembers between calls. The script part is next into actions; the typing
// part is pendingNext into pending, which pollInput serves before it takes another action.
struct HeadlessHost::State {
    std::string name;
    std::vector<Action> actions;
    size_t next = 0;
    int lines = 0;          // lines parsed so far, for numbering queued text
    std::string error;
    bool reported = false;
    // Stays -1 until shutdown stores the real status.
    int status = -1;
    std::string console;
    uint64_t clock = 0;
    // Modifiers from the last hold line; they are combined with those of the strokes typed later.
    uint8_t hold = 0;
    // Buttons left held by the last mouse line, so that a press can add to them.
    uint16_t buttons = 0;
    // Keys of a line that did not fit the BIOS queue yet; they follow as it
    // empties, still typed ahead of the next line.
    std::vector<keys::Stroke> pending;
    // Strokes from this index on are still to be typed; when it equals pending.size() nothing is
    // left.
    size_t pendingNext = 0;
    bool pasting = false;   // the pending keys are a paste's
    std::string outDir, screenFile, consoleFile;
    bool usedUp = false;    // the program asked for more than the script holds
};

HeadlessHost::HeadlessHost(const std::string& scriptText, const std::string& scriptName)
    : s_(std::make_unique<State>()) {
    // The name has to be set before queue parses the text, because error messages start with it.
    s_->name = scriptName;
    if (const char* d = std::getenv("PC_OUTDIR"); d && *d) s_->outDir = d;
    s_->screenFile = profile().screenFile;
    s_->consoleFile = profile().consoleFile;
    queue(scriptText);
}

// Defined here, where State is complete, because destroying the unique_ptr needs the full type.
HeadlessHost::~HeadlessHost() = default;

const std::string& HeadlessHost::error() const { return s_->error; }

void HeadlessHost::setError(const std::string& message) {
    s_->error = message;
    // Lets the new message be printed even when an earlier one has been shown already.
    s_->reported = false;
}

// Parses the lines now and plays them later. Numbering goes on from earlier calls: after a script
// of 10 lines, the first line queued here is 11. Once there is an error, further text is refused,
// and the actions parsed before the bad line are not played, as pollInput checks the error first.
bool HeadlessHost::queue(const std::string& scriptText) {
    if (!s_->error.empty()) return false;
    size_t start = 0;
    while (start < scriptText.size()) {
        size_t end = scriptText.find('\n', start);
        // A last line without a newline still counts as a line.
        if (end == std::string::npos) end = scriptText.size();
        std::string line = scriptText.substr(start, end - start);
        // Accepts scripts with CR LF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++s_->lines;
        std::string err;
        if (!parseLine(line, s_->lines, s_->actions, err)) {
            s_->error = s_->name + ":" + std::to_string(s_->lines) + ": " + err;
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Handles a request in a fixed order: a script error ends the program, strokes left over are typed
// next, a first query then returns with nothing, and only after that is a script action taken.
// Actions such as screen or wait deliver no input, so the program has to ask again to reach the
// next line.
void HeadlessHost::pollInput(InputWait wait) {
    // Does not return: it throws ProgramExit with status 2, printing the message once however
    // often the program asks again.
    auto fail = [&]() {
        if (!s_->reported) {
            std::fprintf(stderr, "%s\n", s_->error.c_str());
            s_->reported = true;
        }
        throw ProgramExit{2};
    };
    if (!s_->error.empty()) fail();
    // Types until the strokes or the room in the BIOS queue run out. A text of 40 characters goes
    // in as 16, 16 and 8 if the program empties the queue between calls.
    auto typeAhead = [&]() {
        constexpr int kQueueKeys = 16;
        while (s_->pendingNext < s_->pending.size() && bios::queuedKeys() < kQueueKeys) {
            const keys::Stroke& k = s_->pending[s_->pendingNext++];
            // The shift state is set before the key is pushed, so that it already fits when the
            // key arrives. It is not put back after the last stroke, which is why the mouse
            // actions set it again from hold.
            machine::setShiftState(uint8_t(s_->hold | k.shift));
            // A stroke that produces no key code still changes the shift state but takes no room
            // in the queue.
            if (k.produces) machine::pushKey(k.ascii, k.scan);
        }
        // The paste is closed only after its last stroke is in, which for a long paste is several
        // calls after it was opened. An empty paste is opened and closed in the same call.
        if (s_->pasting && s_->pendingNext == s_->pending.size()) {
            machine::pasteBracket(false);
            s_->pasting = false;
        }
    };
    if (s_->pendingNext < s_->pending.size()) {
        size_t before = s_->pendingNext;
        typeAhead();
        // Some strokes went in, so this request is answered and the script does not move on yet.
        if (s_->pendingNext != before) return;
        // The program polls (the mouse) with a full queue it does not read:
        // the rest is lost as on a full keyboard buffer, and the script goes on.
        s_->pending.clear();
        s_->pendingNext = 0;
        if (s_->pasting) machine::pasteBracket(false);
        s_->pasting = false;
    }
    // A first empty query uses up no script line; otherwise a program that merely glances at the
    // keyboard would run through the script too early.
    if (wait == InputWait::check) return;
    if (s_->next >= s_->actions.size()) {
        // A program that winds up by itself when told to end is told so, as
        // by a hang-up, so that it keeps its changed texts and removes its
        // work file; asking again after that, or without a handler, it ends.
        const bool first = !s_->usedUp;
        s_->usedUp = true;
        if (first && machine::terminationDeferred() && !machine::terminationTaken() &&
            !machine::terminationPending()) {
            machine::requestTermination(kScriptHangUp);
            return;
        }
        throw ProgramExit{kScriptUsedUpStatus};
    }
    // The position moves on before the action runs, so an action that ends in an exception is not
    // played a second time.
    const Action& a = s_->actions[s_->next++];
    switch (a.kind) {
    case Kind::keys:
        s_->pending = a.strokes;
        s_->pendingNext = 0;
        s_->pasting = a.paste;
        if (a.paste) machine::pasteBracket(true);
        typeAhead();
        break;
    case Kind::mouseMove:
    case Kind::mousePress:
    case Kind::mouseRelease:
    case Kind::mouseClick: {
        machine::setShiftState(s_->hold);
        // A move states the full set of buttons, so a drag must name them on each move line, and a
        // move without buttons reports none held. A release lets go of all of them. Press and
        // click add theirs to those already held.
        uint16_t held = a.kind == Kind::mouseMove      ? a.buttons
                        : a.kind == Kind::mouseRelease ? 0
                                                       : uint16_t(s_->buttons | a.buttons);
        machine::mouseState(a.row, a.col, held);
        if (a.kind == Kind::mouseClick) {
            // A click lets go of just the buttons it named: with right held, "click 5 10 left"
            // reports left and right together, then right alone.
            held = uint16_t(held & ~a.buttons);
            machine::mouseState(a.row, a.col, held);
        }
        s_->buttons = held;
        break;
    }
    case Kind::mouseWheel:
        machine::setShiftState(s_->hold);
        machine::mouseWheel(a.row, a.col, a.notches);
        break;
    case Kind::hold:
        s_->hold = a.bits;
        machine::setShiftState(a.bits);
        break;
    case Kind::brk: machine::ctrlBreak(); break;
    case Kind::terminate:
        // A program that does not wind up by itself dies of the signal.
        if (!machine::terminationDeferred()) throw ProgramExit{128 + a.notches};
        machine::requestTermination(a.notches);
        break;
    case Kind::screen:
    case Kind::attrs: {
        std::string path = a.file;
        // The output directory applies to relative names only. Reading path[0] is fine because
        // parseLine refuses an empty file name.
        if (path[0] != '/' && !s_->outDir.empty()) path = s_->outDir + "/" + path;
        if (!writeFile(path, a.kind == Kind::screen ? screenText() : attrText())) {
            s_->error = s_->name + ":" + std::to_string(a.line) + ": cannot write '" + path + "'";
            fail();
        }
        break;
    }
    // Moves the scripted clock without sleeping: "wait 500" makes the next reading 501 ms later
    // than the last one.
    case Kind::wait: s_->clock += a.ms; break;
    }
}

uint64_t HeadlessHost::clockMs() {
    // Every reading lets a millisecond pass, so delay loops end without real waiting.
    return ++s_->clock;
}

void HeadlessHost::consoleText(const char* text, size_t length) {
    s_->console.append(text, length);
    // The text is kept in memory either way for console(); it is echoed to stderr only when no
    // console file will receive it.
    if (s_->consoleFile.empty()) std::fwrite(text, 1, length, stderr);
}

void HeadlessHost::shutdown(int status) {
    s_->status = status;
    // The page is read at this point, so the file shows the screen as the program left it. These
    // two paths come from the profile and are used as they are, without outDir.
    if (!s_->screenFile.empty()) writeFile(s_->screenFile, screenText());
    if (!s_->consoleFile.empty()) writeFile(s_->consoleFile, s_->console);
}

std::string HeadlessHost::screenText() const { return dumpRows(false); }
std::string HeadlessHost::attrText() const { return dumpRows(true); }
// Finds the row by counting newlines, since the UTF-8 rows have no fixed byte length. A row past
// the last one gives an empty string.
std::string HeadlessHost::rowText(int row) const {
    std::string all = screenText();
    size_t start = 0;
    for (int r = 0; r < row; ++r) {
        start = all.find('\n', start);
        if (start == std::string::npos) return "";
        ++start;
    }
    size_t end = all.find('\n', start);
    return end == std::string::npos ? "" : all.substr(start, end - start);
}

// Reads the page directly, so the caller must keep row and col inside it. Row 2, column 5 is byte
// 330, with its attribute at 331.
uint8_t HeadlessHost::charAt(int row, int col) const { return bios::page()[row * 160 + col * 2]; }
uint8_t HeadlessHost::attrAt(int row, int col) const { return bios::page()[row * 160 + col * 2 + 1]; }
machine::CursorState HeadlessHost::cursor() const { return machine::cursor(); }
const std::string& HeadlessHost::console() const { return s_->console; }
int HeadlessHost::status() const { return s_->status; }
bool HeadlessHost::scriptUsedUp() const { return s_->usedUp; }

int HeadlessHost::endStatus(int status) const {
    // Translates only when both hold: the script ran out and the program ended with 129, the
    // hang-up status. Any other status is the program's own and passes through.
    return s_->usedUp && status == 128 + kScriptHangUp ? kScriptUsedUpStatus : status;
}

Host* makeHeadlessHost() {
    std::string text;
    bool readable = true;
    // Without a script the text stays empty, so the first wait for input beyond a plain check
    // finds the script used up.
    if (!profile().script.empty()) {
        std::ifstream f(profile().script, std::ios::binary);
        readable = bool(f);
        if (readable) text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    auto* h = new HeadlessHost(text);
    // Like a bad line: the run stops, and still leaves its screen and console files.
    if (!readable) h->setError("script: cannot read '" + profile().script + "'");
    // Ownership passes to the caller.
    return h;
}

}  // namespace pc
