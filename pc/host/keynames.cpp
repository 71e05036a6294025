#include "pc/host/keynames.h"

#include <cctype>
#include <string>

namespace pc::keys {

namespace {

// One keystroke: ascii/scan as service 0 returns it; kNone when it returns nothing.
struct Code {
    int ascii, scan;
};
constexpr Code kNone = {-1, -1};

// A key and its code with each modifier. The BIOS gives Alt priority over
// Ctrl and Ctrl over Shift, so one code per modifier covers every combination.
struct KeyDef {
    const char* name;
    Code plain, shift, ctrl, alt;
};

constexpr KeyDef kNamed[] = {
    {"Enter", {0x0D, 0x1C}, {0x0D, 0x1C}, {0x0A, 0x1C}, kNone},
    {"Esc", {0x1B, 0x01}, {0x1B, 0x01}, {0x1B, 0x01}, kNone},
    {"Tab", {0x09, 0x0F}, {0x00, 0x0F}, kNone, kNone},
    {"Backspace", {0x08, 0x0E}, {0x08, 0x0E}, {0x7F, 0x0E}, kNone},
    {"Space", {0x20, 0x39}, {0x20, 0x39}, {0x20, 0x39}, {0x20, 0x39}},
    // Gray cursor keys: Shift leaves the code alone.
    {"Up", {0, 0x48}, {0, 0x48}, kNone, kNone},
    {"Down", {0, 0x50}, {0, 0x50}, kNone, kNone},
    {"Left", {0, 0x4B}, {0, 0x4B}, {0, 0x73}, kNone},
    {"Right", {0, 0x4D}, {0, 0x4D}, {0, 0x74}, kNone},
    {"Home", {0, 0x47}, {0, 0x47}, {0, 0x77}, kNone},
    {"End", {0, 0x4F}, {0, 0x4F}, {0, 0x75}, kNone},
    {"PgUp", {0, 0x49}, {0, 0x49}, {0, 0x84}, kNone},
    {"PgDn", {0, 0x51}, {0, 0x51}, {0, 0x76}, kNone},
    {"Ins", {0, 0x52}, {0, 0x52}, kNone, kNone},
    {"Del", {0, 0x53}, {0, 0x53}, kNone, kNone},
    // F11 and F12 exist only for the enhanced service 10h.
    {"F11", kNone, kNone, kNone, kNone},
    {"F12", kNone, kNone, kNone, kNone},
    // Keypad with NumLock on; Shift gives the cursor key printed on it.
    {"KP0", {0x30, 0x52}, {0, 0x52}, kNone, kNone},
    {"KP1", {0x31, 0x4F}, {0, 0x4F}, {0, 0x75}, kNone},
    {"KP2", {0x32, 0x50}, {0, 0x50}, kNone, kNone},
    {"KP3", {0x33, 0x51}, {0, 0x51}, {0, 0x76}, kNone},
    {"KP4", {0x34, 0x4B}, {0, 0x4B}, {0, 0x73}, kNone},
    {"KP5", {0x35, 0x4C}, kNone, kNone, kNone},
    {"KP6", {0x36, 0x4D}, {0, 0x4D}, {0, 0x74}, kNone},
    {"KP7", {0x37, 0x47}, {0, 0x47}, {0, 0x77}, kNone},
    {"KP8", {0x38, 0x48}, {0, 0x48}, kNone, kNone},
    {"KP9", {0x39, 0x49}, {0, 0x49}, {0, 0x84}, kNone},
    {"KP.", {0x2E, 0x53}, {0, 0x53}, kNone, kNone},
    {"KP+", {0x2B, 0x4E}, {0x2B, 0x4E}, kNone, kNone},
    {"KP-", {0x2D, 0x4A}, {0x2D, 0x4A}, kNone, kNone},
    {"KP*", {0x2A, 0x37}, {0x2A, 0x37}, kNone, kNone},
    {"KP/", {0x2F, 0x35}, {0x2F, 0x35}, kNone, kNone},
    {"KPEnter", {0x0D, 0x1C}, {0x0D, 0x1C}, {0x0A, 0x1C}, kNone},
};

struct Alias {
    const char* name;
    const char* canonical;
};
constexpr Alias kAliases[] = {
    {"Escape", "Esc"},   {"Return", "Enter"}, {"PageUp", "PgUp"}, {"PageDown", "PgDn"},
    {"Insert", "Ins"},   {"Delete", "Del"},   {"BS", "Backspace"},
};

// The main keyboard's character keys: unshifted and shifted character, scan
// code, and the Ctrl and Alt codes (letters are worked out below).
struct CharKey {
    char plain, shifted;
    int scan;
    Code ctrl, alt;
};
constexpr CharKey kCharKeys[] = {
    {'1', '!', 0x02, kNone, {0, 0x78}},
    {'2', '@', 0x03, {0x00, 0x03}, {0, 0x79}},
    {'3', '#', 0x04, kNone, {0, 0x7A}},
    {'4', '$', 0x05, kNone, {0, 0x7B}},
    {'5', '%', 0x06, kNone, {0, 0x7C}},
    {'6', '^', 0x07, {0x1E, 0x07}, {0, 0x7D}},
    {'7', '&', 0x08, kNone, {0, 0x7E}},
    {'8', '*', 0x09, kNone, {0, 0x7F}},
    {'9', '(', 0x0A, kNone, {0, 0x80}},
    {'0', ')', 0x0B, kNone, {0, 0x81}},
    {'-', '_', 0x0C, {0x1F, 0x0C}, {0, 0x82}},
    {'=', '+', 0x0D, kNone, {0, 0x83}},
    {'[', '{', 0x1A, {0x1B, 0x1A}, kNone},
    {']', '}', 0x1B, {0x1D, 0x1B}, kNone},
    {'\\', '|', 0x2B, {0x1C, 0x2B}, kNone},
    {';', ':', 0x27, kNone, kNone},
    {'\'', '"', 0x28, kNone, kNone},
    {',', '<', 0x33, kNone, kNone},
    {'.', '>', 0x34, kNone, kNone},
    {'/', '?', 0x35, kNone, kNone},
    {'`', '~', 0x29, kNone, kNone},
};

// Scan codes of the letters a..z.
constexpr uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

constexpr uint8_t kShift = 0x02, kCtrl = 0x04, kAlt = 0x08;

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

Stroke pick(const Code& plain, const Code& shift, const Code& ctrl, const Code& alt, uint8_t mods) {
    const Code& c = (mods & kAlt) ? alt : (mods & kCtrl) ? ctrl : (mods & kShift) ? shift : plain;
    if (c.ascii < 0) return Stroke{false, 0, 0, mods};
    return Stroke{true, uint8_t(c.ascii), uint8_t(c.scan), mods};
}

// A single character on the main keyboard, with the modifiers named before it.
bool charKey(char ch, uint8_t mods, Stroke& out) {
    if (std::isalpha((unsigned char)ch)) {
        int i = std::tolower((unsigned char)ch) - 'a';
        int scan = kLetterScan[i];
        // A capital alone is the shifted key; after a modifier it only names
        // the key (Alt+R, Ctrl+A), as the keycaps do.
        if (std::isupper((unsigned char)ch) && mods == 0) mods |= kShift;
        Code lower{'a' + i, scan}, upper{'A' + i, scan}, ctrl{1 + i, scan}, alt{0, scan};
        out = pick(lower, upper, ctrl, alt, mods);
        return true;
    }
    for (const CharKey& k : kCharKeys) {
        if (ch != k.plain && ch != k.shifted) continue;
        if (ch == k.shifted) mods |= kShift;
        out = pick({k.plain, k.scan}, {k.shifted, k.scan}, k.ctrl, k.alt, mods);
        return true;
    }
    return false;
}

bool namedKey(std::string_view name, uint8_t mods, Stroke& out) {
    for (const Alias& a : kAliases)
        if (equalNoCase(name, a.name)) name = a.canonical;
    for (const KeyDef& k : kNamed) {
        if (!equalNoCase(name, k.name)) continue;
        out = pick(k.plain, k.shift, k.ctrl, k.alt, mods);
        return true;
    }
    // F1..F10: plain 3Bh.., Shift 54h.., Ctrl 5Eh.., Alt 68h..
    if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (!std::isdigit((unsigned char)name[i])) return false;
            n = n * 10 + (name[i] - '0');
        }
        if (n < 1 || n > 10 || name[1] == '0') return false;
        out = pick({0, 0x3A + n}, {0, 0x53 + n}, {0, 0x5D + n}, {0, 0x67 + n}, mods);
        return true;
    }
    return false;
}

}  // namespace

bool parseKeyName(std::string_view name, Stroke& out) {
    uint8_t mods = 0;
    static constexpr struct {
        const char* prefix;
        uint8_t bit;
    } kPrefixes[] = {{"Shift+", kShift}, {"Ctrl+", kCtrl}, {"Alt+", kAlt}};
    for (bool more = true; more;) {
        more = false;
        for (const auto& p : kPrefixes) {
            std::string_view pre = p.prefix;
            if (name.size() > pre.size() && equalNoCase(name.substr(0, pre.size()), pre)) {
                mods |= p.bit;
                name.remove_prefix(pre.size());
                more = true;
            }
        }
    }
    if (name.empty()) return false;
    if (name.size() == 1) return charKey(name[0], mods, out);
    return namedKey(name, mods, out);
}

Stroke strokeForByte(uint8_t ch) {
    Stroke s{};
    switch (ch) {
    case 0x0D: parseKeyName("Enter", s); return s;
    case 0x0A: parseKeyName("Ctrl+j", s); return s;
    case 0x09: parseKeyName("Tab", s); return s;
    case 0x1B: parseKeyName("Esc", s); return s;
    case 0x08: parseKeyName("Backspace", s); return s;
    case 0x7F: parseKeyName("Ctrl+Backspace", s); return s;
    case 0x00: parseKeyName("Ctrl+2", s); return s;
    case 0x1C: parseKeyName("Ctrl+\\", s); return s;
    case 0x1D: parseKeyName("Ctrl+]", s); return s;
    case 0x1E: parseKeyName("Ctrl+^", s); return s;
    case 0x1F: parseKeyName("Ctrl+_", s); return s;
    case ' ': parseKeyName("Space", s); return s;
    default: break;
    }
    if (ch >= 0x01 && ch <= 0x1A) {
        parseKeyName(std::string("Ctrl+") + char('a' + ch - 1), s);
        return s;
    }
    if (ch < 0x80 && parseKeyName(std::string_view(reinterpret_cast<const char*>(&ch), 1), s)) return s;
    // Anything else comes as Alt plus keypad digits would deliver it: the code, scan 0.
    return Stroke{true, ch, 0, 0};
}

}  // namespace pc::keys
