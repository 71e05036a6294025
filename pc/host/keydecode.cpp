#include "pc/host/keydecode.h"

#include "pc/host/render.h"

namespace pc {
namespace {

// A PC key code: scan << 8 | ascii, or kNone where service 0 returns nothing.
constexpr uint16_t kNone = 0xFFFF;
constexpr uint8_t kShift = 0x02, kCtrl = 0x04, kAlt = 0x08;

// What one key gives alone and with Shift, Ctrl or Alt. When several are
// held the BIOS takes Alt, then Ctrl, then Shift.
struct Key {
    uint16_t plain, shift, ctrl, alt;
};

uint16_t pick(const Key& k, uint8_t mods) {
    if (mods & kAlt) return k.alt;
    if (mods & kCtrl) return k.ctrl;
    if (mods & kShift) return k.shift;
    return k.plain;
}

constexpr uint16_t code(uint8_t scan, uint8_t ascii) { return uint16_t(scan << 8 | ascii); }

// Gray keys and function keys.
constexpr Key kUp{code(0x48, 0), code(0x48, 0), kNone, kNone};
constexpr Key kDown{code(0x50, 0), code(0x50, 0), kNone, kNone};
constexpr Key kLeft{code(0x4B, 0), code(0x4B, 0), code(0x73, 0), kNone};
constexpr Key kRight{code(0x4D, 0), code(0x4D, 0), code(0x74, 0), kNone};
constexpr Key kHome{code(0x47, 0), code(0x47, 0), code(0x77, 0), kNone};
constexpr Key kEnd{code(0x4F, 0), code(0x4F, 0), code(0x75, 0), kNone};
constexpr Key kPgUp{code(0x49, 0), code(0x49, 0), code(0x84, 0), kNone};
constexpr Key kPgDn{code(0x51, 0), code(0x51, 0), code(0x76, 0), kNone};
constexpr Key kIns{code(0x52, 0), code(0x52, 0), kNone, kNone};
constexpr Key kDel{code(0x53, 0), code(0x53, 0), kNone, kNone};
constexpr Key kNoKey{kNone, kNone, kNone, kNone};  // F11, F12: enhanced-only

constexpr Key fkey(int n) {  // F1..F10
    return Key{code(uint8_t(0x3A + n), 0), code(uint8_t(0x53 + n), 0), code(uint8_t(0x5D + n), 0),
               code(uint8_t(0x67 + n), 0)};
}

// Keys that are not characters of the main block.
constexpr Key kTab{code(0x0F, 0x09), code(0x0F, 0), kNone, kNone};
constexpr Key kEnter{code(0x1C, 0x0D), code(0x1C, 0x0D), code(0x1C, 0x0A), kNone};
constexpr Key kEsc{code(0x01, 0x1B), code(0x01, 0x1B), code(0x01, 0x1B), kNone};
constexpr Key kBackspace{code(0x0E, 0x08), code(0x0E, 0x08), code(0x0E, 0x7F), kNone};
constexpr Key kSpace{code(0x39, 0x20), code(0x39, 0x20), code(0x39, 0x20), code(0x39, 0x20)};

// The keypad in application mode (NumLock on: digits; Shift: the arrows).
constexpr Key kKeypad[10] = {
    {code(0x52, '0'), code(0x52, 0), kNone, kNone},
    {code(0x4F, '1'), code(0x4F, 0), code(0x75, 0), kNone},
    {code(0x50, '2'), code(0x50, 0), kNone, kNone},
    {code(0x51, '3'), code(0x51, 0), code(0x76, 0), kNone},
    {code(0x4B, '4'), code(0x4B, 0), code(0x73, 0), kNone},
    {code(0x4C, '5'), kNone, kNone, kNone},
    {code(0x4D, '6'), code(0x4D, 0), code(0x74, 0), kNone},
    {code(0x47, '7'), code(0x47, 0), code(0x77, 0), kNone},
    {code(0x48, '8'), code(0x48, 0), kNone, kNone},
    {code(0x49, '9'), code(0x49, 0), code(0x84, 0), kNone},
};
constexpr Key kKpDot{code(0x53, '.'), code(0x53, 0), kNone, kNone};
constexpr Key kKpPlus{code(0x4E, '+'), code(0x4E, '+'), kNone, kNone};
constexpr Key kKpMinus{code(0x4A, '-'), code(0x4A, '-'), kNone, kNone};
constexpr Key kKpStar{code(0x37, '*'), code(0x37, '*'), kNone, kNone};
constexpr Key kKpSlash{code(0x35, '/'), code(0x35, '/'), kNone, kNone};
constexpr Key kKpEnter{code(0x1C, 0x0D), code(0x1C, 0x0D), code(0x1C, 0x0A), kNone};

// The main block, US layout: lower and upper character, scan code, and what
// Ctrl and Alt give (letters: the control code and 00/scan).
struct MainKey {
    char lower, upper;
    uint8_t scan;
    uint16_t ctrl, alt;
};

constexpr MainKey kMain[] = {
    {'1', '!', 0x02, kNone, code(0x78, 0)},       {'2', '@', 0x03, code(0x03, 0), code(0x79, 0)},
    {'3', '#', 0x04, kNone, code(0x7A, 0)},       {'4', '$', 0x05, kNone, code(0x7B, 0)},
    {'5', '%', 0x06, kNone, code(0x7C, 0)},       {'6', '^', 0x07, code(0x07, 0x1E), code(0x7D, 0)},
    {'7', '&', 0x08, kNone, code(0x7E, 0)},       {'8', '*', 0x09, kNone, code(0x7F, 0)},
    {'9', '(', 0x0A, kNone, code(0x80, 0)},       {'0', ')', 0x0B, kNone, code(0x81, 0)},
    {'-', '_', 0x0C, code(0x0C, 0x1F), code(0x82, 0)}, {'=', '+', 0x0D, kNone, code(0x83, 0)},
    {'[', '{', 0x1A, code(0x1A, 0x1B), kNone},    {']', '}', 0x1B, code(0x1B, 0x1D), kNone},
    {'\\', '|', 0x2B, code(0x2B, 0x1C), kNone},   {';', ':', 0x27, kNone, kNone},
    {'\'', '"', 0x28, kNone, kNone},              {',', '<', 0x33, kNone, kNone},
    {'.', '>', 0x34, kNone, kNone},               {'/', '?', 0x35, kNone, kNone},
    {'`', '~', 0x29, kNone, kNone},
};

constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The key that types a character, and the Shift it implies. False when no
// key of the PC's keyboard types it.
bool keyForChar(uint32_t ch, Key& key, uint8_t& mods) {
    mods = 0;
    if (ch >= 'a' && ch <= 'z') {
        uint8_t scan = kLetterScan[ch - 'a'];
        key = Key{code(scan, uint8_t(ch)), code(scan, uint8_t(ch - 32)), code(scan, uint8_t(ch - 'a' + 1)),
                  code(scan, 0)};
        return true;
    }
    if (ch >= 'A' && ch <= 'Z') {
        keyForChar(ch + 32, key, mods);
        mods = kShift;
        return true;
    }
    switch (ch) {
    case 0x09: key = kTab; return true;
    case 0x0D: key = kEnter; return true;
    case 0x1B: key = kEsc; return true;
    case 0x08:
    case 0x7F: key = kBackspace; return true;
    case 0x20: key = kSpace; return true;
    default: break;
    }
    for (const MainKey& m : kMain) {
        if (uint32_t(uint8_t(m.lower)) == ch || uint32_t(uint8_t(m.upper)) == ch) {
            key = Key{code(m.scan, uint8_t(m.lower)), code(m.scan, uint8_t(m.upper)), m.ctrl, m.alt};
            if (uint32_t(uint8_t(m.upper)) == ch) mods = kShift;
            return true;
        }
    }
    return false;
}

// A byte on its own (no ESC before it). Where several keys send the same
// byte, the choice is fixed here: 7Fh Backspace, 08h Ctrl+Backspace, 09h
// Tab, 0Dh Enter, 0Ah Ctrl+J, 00h Ctrl+2, 1Ch-1Fh Ctrl with \ ] 6 -.
bool keyForByte(uint8_t b, Key& key, uint8_t& mods) {
    switch (b) {
    case 0x00: keyForChar('2', key, mods); mods = kCtrl; return true;
    case 0x08: key = kBackspace; mods = kCtrl; return true;
    case 0x09: key = kTab; mods = 0; return true;
    case 0x0D: key = kEnter; mods = 0; return true;
    case 0x7F: key = kBackspace; mods = 0; return true;
    case 0x1C: keyForChar('\\', key, mods); mods = kCtrl; return true;
    case 0x1D: keyForChar(']', key, mods); mods = kCtrl; return true;
    case 0x1E: keyForChar('6', key, mods); mods = kCtrl; return true;
    case 0x1F: keyForChar('-', key, mods); mods = kCtrl; return true;
    default: break;
    }
    if (b >= 0x01 && b <= 0x1A) {  // Ctrl+letter (0Ah is Ctrl+J)
        keyForChar(uint32_t('a' + b - 1), key, mods);
        mods = kCtrl;
        return true;
    }
    if (b >= 0x20 && b < 0x7F) return keyForChar(b, key, mods);
    return false;
}

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
uint8_t modsFromParam(int p) {
    if (p < 2) return 0;
    int v = p - 1;
    return uint8_t((v & 1 ? kShift : 0) | (v & 2 ? kAlt : 0) | (v & 4 ? kCtrl : 0));
}

// The keypad key an SS3 (or CSI) final byte names in application mode.
const Key* keypadKey(uint8_t final) {
    if (final >= 'p' && final <= 'y') return &kKeypad[final - 'p'];
    switch (final) {
    case 'n': return &kKpDot;
    case 'k': return &kKpPlus;
    case 'm': return &kKpMinus;
    case 'j': return &kKpStar;
    case 'o': return &kKpSlash;
    case 'M': return &kKpEnter;
    default: return nullptr;
    }
}

const Key* cursorKey(uint8_t final) {
    switch (final) {
    case 'A': return &kUp;
    case 'B': return &kDown;
    case 'C': return &kRight;
    case 'D': return &kLeft;
    case 'H': return &kHome;
    case 'F': return &kEnd;
    case 'E': return &kKeypad[5];
    default: return nullptr;
    }
}

// What one sequence means, before it becomes events.
struct Decoded {
    enum Type { kNothing, kKey, kMouse, kPasteStart } type = kNothing;
    Key key{};
    uint8_t mods = 0;
    // mouse
    int button = 0;  // SGR button number 0 left 1 middle 2 right 3 none
    bool press = false, release = false, motion = false, ignore = false;
    int wheel = 0;  // notches, for a wheel report
    int x = 0, y = 0;
};

constexpr size_t kNeedMore = 0;

// Buttons 64 and 65 are the wheel up and down (one report a notch); 66, 67
// (sideways) and the extra buttons from 128 on have no int 33h meaning.
void wheelReport(int cb, bool press, Decoded& d) {
    d.ignore = (cb & (64 | 128)) != 0;
    if ((cb & (64 | 128 | 32)) == 64 && (cb & 3) < 2 && press) d.wheel = (cb & 3) == 0 ? -1 : 1;
}

bool isDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// Parses CSI parameters "n;m;k" into up to three numbers (missing = -1).
void params(const uint8_t* p, size_t n, int out[3]) {
    out[0] = out[1] = out[2] = -1;
    int i = 0;
    for (size_t j = 0; j < n && i < 3; ++j) {
        if (p[j] == ';') {
            ++i;
        } else if (isDigit(p[j])) {
            if (out[i] < 0) out[i] = 0;
            if (out[i] < 100000000) out[i] = out[i] * 10 + (p[j] - '0');
        }
    }
}

// ESC [ ... starting at p[0] = ESC. Returns the bytes used, kNeedMore.
size_t parseCsi(const uint8_t* p, size_t n, bool final, Decoded& d) {
    if (n < 3) {
        if (!final) return kNeedMore;
        // ESC [ alone: Alt+[, which service 0 does not return.
        d.type = Decoded::kKey;
        d.key = kNoKey;
        d.mods = kAlt;
        return 2;
    }
    if (p[2] == 'M') {  // X10 mouse report: three bytes follow
        if (n < 6) {
            if (!final) return kNeedMore;
            return n;  // cut off: drop it
        }
        int cb = p[3] - 32;
        d.type = Decoded::kMouse;
        d.button = cb & 3;
        d.motion = (cb & 32) != 0;
        d.press = !d.motion && d.button != 3;
        d.release = !d.motion && d.button == 3;
        wheelReport(cb, true, d);
        d.mods = uint8_t((cb & 4 ? kShift : 0) | (cb & 8 ? kAlt : 0) | (cb & 16 ? kCtrl : 0));
        d.x = p[4] - 32;
        d.y = p[5] - 32;
        return 6;
    }
    if (p[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
        if (n < 4) return final ? n : kNeedMore;
        d.type = Decoded::kKey;
        d.key = (p[3] >= 'A' && p[3] <= 'E') ? fkey(p[3] - 'A' + 1) : kNoKey;
        return 4;
    }
    size_t i = 2;
    bool sgrMouse = p[2] == '<';
    if (sgrMouse) ++i;
    // A sequence longer than any real one is dropped at the same length
    // however its bytes arrive, so what follows it decodes the same.
    constexpr size_t kLongest = 40;
    while (i < n && i < kLongest && p[i] >= 0x20 && p[i] <= 0x3F) ++i;
    if (i == kLongest) return kLongest;  // never finished: drop it
    if (i >= n) return final ? n : kNeedMore;
    uint8_t fin = p[i];
    size_t used = i + 1;
    if (fin < 0x40 || fin > 0x7E) {
        // Not a sequence after all: Alt+[ and the rest as typed.
        d.type = Decoded::kKey;
        d.key = kNoKey;
        d.mods = kAlt;
        return 2;
    }
    const uint8_t* ps = p + (sgrMouse ? 3 : 2);
    size_t pn = i - (sgrMouse ? 3 : 2);
    int v[3];
    params(ps, pn, v);
    d.type = Decoded::kKey;
    d.key = kNoKey;
    if (sgrMouse) {
        if (fin != 'M' && fin != 'm') return used;
        int cb = v[0] < 0 ? 0 : v[0];
        d.type = Decoded::kMouse;
        d.button = cb & 3;
        d.motion = (cb & 32) != 0;
        d.press = fin == 'M' && !d.motion;
        d.release = fin == 'm';
        wheelReport(cb, fin == 'M', d);
        d.mods = uint8_t((cb & 4 ? kShift : 0) | (cb & 8 ? kAlt : 0) | (cb & 16 ? kCtrl : 0));
        d.x = v[1];
        d.y = v[2];
        return used;
    }
    for (size_t j = 0; j < pn; ++j) {
        if (!isDigit(ps[j]) && ps[j] != ';') {
            d.type = Decoded::kNothing;  // private sequences (terminal replies): drop
            return used;
        }
    }
    if (const Key* k = cursorKey(fin)) {
        d.key = *k;
        d.mods = modsFromParam(v[1]);
    } else if (fin >= 'P' && fin <= 'S') {
        d.key = fkey(fin - 'P' + 1);
        d.mods = modsFromParam(v[1]);
    } else if (fin == 'Z') {
        d.key = kTab;
        d.mods = uint8_t(modsFromParam(v[1]) | kShift);
    } else if (fin == '~') {
        int n1 = v[0];
        d.mods = modsFromParam(v[1]);
        switch (n1) {
        case 1: case 7: d.key = kHome; break;
        case 2: d.key = kIns; break;
        case 3: d.key = kDel; break;
        case 4: case 8: d.key = kEnd; break;
        case 5: d.key = kPgUp; break;
        case 6: d.key = kPgDn; break;
        case 11: case 12: case 13: case 14: case 15: d.key = fkey(n1 - 10); break;
        case 17: case 18: case 19: case 20: case 21: d.key = fkey(n1 - 11); break;
        case 200: d.type = Decoded::kPasteStart; break;
        case 201: d.type = Decoded::kNothing; break;  // a paste's end without its start
        case 27: {  // modifyOtherKeys: ESC [ 27 ; mods ; char ~
            uint8_t implied = 0;
            if (v[2] < 0 || !keyForChar(uint32_t(v[2]), d.key, implied)) d.key = kNoKey;
            d.mods |= implied;
            break;
        }
        default: d.key = kNoKey; break;  // F11, F12 and unknown numbers
        }
    } else if (fin == 'u') {  // extended keys: ESC [ char ; mods u
        uint8_t implied = 0;
        d.mods = modsFromParam(v[1]);
        if (v[0] == '@' && (d.mods & kCtrl)) d.key = kSpace;  // tmux sends Ctrl+Space as Ctrl+@
        else if (v[0] < 0 || !keyForChar(uint32_t(v[0]), d.key, implied)) d.key = kNoKey;
        d.mods |= implied;
    } else if (const Key* k = keypadKey(fin)) {
        d.key = *k;
        d.mods = modsFromParam(v[1]);
    } else {
        d.type = Decoded::kNothing;
    }
    return used;
}

// ESC O x, or ESC O digit x with a modifier.
size_t parseSs3(const uint8_t* p, size_t n, bool final, Decoded& d) {
    auto altShiftO = [&d]() {
        keyForChar('O', d.key, d.mods);
        d.mods |= kAlt;
        d.type = Decoded::kKey;
        return size_t(2);
    };
    if (n < 3) return final ? altShiftO() : kNeedMore;
    size_t i = 2;
    uint8_t mods = 0;
    if (isDigit(p[2])) {
        if (n < 4) return final ? altShiftO() : kNeedMore;
        mods = modsFromParam(p[2] - '0');
        i = 3;
    }
    uint8_t fin = p[i];
    const Key* k = cursorKey(fin);
    Key fk{};
    if (!k && fin >= 'P' && fin <= 'S') {
        fk = fkey(fin - 'P' + 1);
        k = &fk;
    }
    if (!k) k = keypadKey(fin);
    if (!k && fin == 'X') {  // keypad = (no such key on the PC): the main =
        uint8_t implied;
        keyForChar('=', fk, implied);
        k = &fk;
    }
    if (!k) return altShiftO();
    d.type = Decoded::kKey;
    d.key = *k;
    d.mods = mods;
    return i + 1;
}

// Length of a UTF-8 sequence from its first byte, 0 when it cannot start one.
size_t utf8Length(uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

}  // namespace

void KeyDecoder::reset() {
    length_ = 0;
    buttons_ = 0;
    paste_ = false;
}

void KeyDecoder::endPaste(std::vector<InputEvent>& out) {
    if (!paste_) return;
    run(true, out);
    paste_ = false;
    InputEvent e;
    e.kind = InputEvent::Kind::pasteEnd;
    out.push_back(e);
}

void KeyDecoder::feed(const uint8_t* data, size_t length, std::vector<InputEvent>& out) {
    for (size_t i = 0; i < length; ++i) {
        if (length_ == kMax) {
            run(false, out);
            if (length_ == kMax) run(true, out);  // garbage that never ends: let it go
        }
        buffer_[length_++] = data[i];
    }
    run(false, out);
}

bool KeyDecoder::pendingIsShort() const {
    if (length_ == 0 || buffer_[0] != 0x1B) return false;
    size_t i = 1;
    if (i < length_ && buffer_[i] == 0x1B) ++i;
    if (i < length_ && (buffer_[i] == '[' || buffer_[i] == 'O')) ++i;
    return i == length_;
}

void KeyDecoder::flush(std::vector<InputEvent>& out) { run(true, out); }

void KeyDecoder::run(bool final, std::vector<InputEvent>& out) {
    auto emitKey = [&out](const Key& key, uint8_t mods) {
        uint16_t c = pick(key, mods);
        InputEvent e;
        e.shift = mods;
        if (c == kNone) {
            e.kind = InputEvent::Kind::shiftOnly;
        } else {
            e.kind = InputEvent::Kind::key;
            e.ascii = uint8_t(c & 0xFF);
            e.scan = uint8_t(c >> 8);
        }
        out.push_back(e);
    };
    auto emitMouse = [this, &out](const Decoded& d) {
        if (d.x < 1 || d.y < 1) return;
        // A wheel notch leaves the buttons as they are.
        if (d.wheel == 0) {
            if (d.ignore) return;
            static constexpr uint16_t kBit[4] = {1, 4, 2, 0};  // SGR order is left, middle, right
            uint16_t bit = kBit[d.button & 3];
            if (d.motion) {
                if (d.button == 3) buttons_ = 0;
                else buttons_ |= bit;
            } else if (d.press) {
                buttons_ |= bit;
            } else if (d.release) {
                if (d.button == 3) buttons_ = 0;  // X10 release does not say which
                else buttons_ &= uint16_t(~bit);
            }
        }
        InputEvent e;
        e.kind = d.wheel ? InputEvent::Kind::wheel : InputEvent::Kind::mouse;
        e.wheel = d.wheel;
        e.shift = d.mods;
        e.row = d.y - 1;
        e.col = d.x - 1;
        e.buttons = buttons_;
        out.push_back(e);
    };
    auto emit = [&](const Decoded& d, uint8_t extraMods) {
        if (d.type == Decoded::kKey) {
            emitKey(d.key, uint8_t(d.mods | extraMods));
        } else if (d.type == Decoded::kMouse) {
            emitMouse(d);
        } else if (d.type == Decoded::kPasteStart) {
            InputEvent e;
            e.kind = InputEvent::Kind::pasteStart;
            out.push_back(e);
            paste_ = true;
        }
    };
    static constexpr uint8_t kPasteEnd[] = {0x1B, '[', '2', '0', '1', '~'};

    size_t pos = 0;
    while (pos < length_) {
        const uint8_t* p = buffer_ + pos;
        size_t n = length_ - pos;
        size_t used = 0;
        Decoded d;
        const size_t before = out.size();
        const bool pasted = paste_;
        if (pasted && p[0] == 0x1B) {
            // Inside a paste an ESC is a character, unless it closes the paste.
            size_t same = 0;
            while (same < n && same < sizeof kPasteEnd && p[same] == kPasteEnd[same]) ++same;
            if (same == sizeof kPasteEnd) {
                InputEvent e;
                e.kind = InputEvent::Kind::pasteEnd;
                out.push_back(e);
                paste_ = false;
                used = same;
            } else if (same == n && !final) {
                break;
            } else {
                emitKey(kEsc, 0);
                used = 1;
            }
        } else if (p[0] == 0x1B) {
            if (n == 1) {
                if (!final) break;
                emitKey(kEsc, 0);
                used = 1;
            } else if (p[1] == '[') {
                used = parseCsi(p, n, final, d);
                if (used == kNeedMore) break;
                emit(d, 0);
            } else if (p[1] == 'O') {
                used = parseSs3(p, n, final, d);
                if (used == kNeedMore) break;
                emit(d, 0);
            } else if (p[1] == 0x1B) {
                // ESC ESC: Alt with the sequence that follows, or two Escapes.
                if (n == 2 && !final) break;
                if (n >= 3 && (p[2] == '[' || p[2] == 'O')) {
                    used = p[2] == '[' ? parseCsi(p + 1, n - 1, final, d) : parseSs3(p + 1, n - 1, final, d);
                    if (used == kNeedMore) break;
                    used += 1;
                    if (d.type == Decoded::kMouse) {
                        emitKey(kEsc, 0);  // Esc typed just before a mouse report
                        emit(d, 0);
                    } else {
                        emit(d, kAlt);
                    }
                } else {
                    emitKey(kEsc, 0);
                    emitKey(kEsc, 0);
                    used = 2;
                }
            } else if (utf8Length(p[1]) != 0) {
                emitKey(kEsc, 0);  // Alt with a non-ASCII character: no such key
                used = 1;
            } else {
                Key key;
                uint8_t mods;
                if (keyForByte(p[1], key, mods)) emitKey(key, uint8_t(mods | kAlt));
                used = 2;
            }
        } else if (p[0] < 0x80) {
            Key key;
            uint8_t mods;
            if (pasted && (p[0] == 0x08 || p[0] == 0x7F)) {
                // Pasted, a byte is the character it is: not the terminal's
                // Backspace (7Fh) and Ctrl+Backspace (08h), which swap them.
                emitKey(kBackspace, p[0] == 0x7F ? kCtrl : 0);
            } else if (keyForByte(p[0], key, mods)) {
                emitKey(key, mods);
            }
            used = 1;
        } else {
            size_t len = utf8Length(p[0]);
            if (len == 0) {
                used = 1;  // stray byte
            } else if (n < len) {
                if (!final) break;
                used = n;
            } else {
                uint32_t cp = p[0] & (0x7F >> len);
                bool ok = true;
                for (size_t j = 1; j < len; ++j) {
                    if ((p[j] & 0xC0) != 0x80) ok = false;
                    cp = (cp << 6) | (p[j] & 0x3F);
                }
                if (!ok) {
                    used = 1;
                } else {
                    used = len;
                    int ch = glyphFromUnicode(cp);
                    if (ch >= 0) {
                        InputEvent e;  // a character typed on a national layout: no scan code
                        e.ascii = uint8_t(ch);
                        out.push_back(e);
                    }
                }
            }
        }
        if (pasted)
            for (size_t i = before; i < out.size(); ++i)
                if (out[i].kind == InputEvent::Kind::key || out[i].kind == InputEvent::Kind::shiftOnly)
                    out[i].pasted = true;
        pos += used;
    }
    for (size_t i = pos; i < length_; ++i) buffer_[i - pos] = buffer_[i];
    length_ -= pos;
    if (final) length_ = 0;
}

std::vector<InputEvent> decodeAll(const uint8_t* data, size_t length) {
    KeyDecoder d;
    std::vector<InputEvent> out;
    d.feed(data, length, out);
    d.flush(out);
    return out;
}

}  // namespace pc
