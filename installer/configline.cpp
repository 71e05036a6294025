/*
 * Keeps the lines of a configuration file in a linked list, recognises the driver's DEVICE line
 * and composes a new one. AppendConfigLine adds to the list and FreeConfigLines empties it.
 * IsDriverLine reads the switches into installerState.settings through ReadHexValue and
 * ReadResList, and BuildDeviceLine writes its line from the same settings. Switches that a line
 * lacks leave their settings as they were.
 */
#include "installer/configsys.h"

#include "installer/fixedstr.h"
#include "installer/state.h"

namespace trevanic {

namespace {

ConfigLine* lastLine = nullptr;

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool startsWithNoCase(const char* s, size_t n, const char* word) {
    for (size_t i = 0; word[i] != '\0'; ++i)
        if (i >= n || upper(s[i]) != upper(word[i])) return false;
    return true;
}

}  // namespace

void FreeConfigLines() {
    ConfigLine* l = installerState.configLines;
    while (l != nullptr) {
        ConfigLine* next = l->next;
        delete l;
        l = next;
    }
    installerState.configLines = nullptr;
    // AppendConfigLine links through lastLine; left set, it would make the next append write into
    // a deleted line.
    lastLine = nullptr;
    installerState.lineCount = 0;
    installerState.driverLineNo = 0;
}

ConfigLine* AppendConfigLine(const char* chars, size_t count) {
    ConfigLine* l = new ConfigLine{};
    // Characters past the cap go to rest, so nothing of a long line is lost. length counts the
    // kLineEnd mark but not the zero after it, nor what is in rest.
    size_t kept = count < size_t(kLineTextCap) ? count : size_t(kLineTextCap);
    for (size_t i = 0; i < kept; ++i) l->text[i] = chars[i];
    l->text[kept] = kLineEnd;
    l->text[kept + 1] = '\0';
    l->length = uint16_t(kept + 1);
    if (count > kept) l->rest.assign(chars + kept, count - kept);
    l->number = ++installerState.lineCount;
    if (lastLine == nullptr) installerState.configLines = l;
    else lastLine->next = l;
    lastLine = l;
    return l;
}

// Returns the number of digits seen, not stored: with cap 3, =2400 puts 240 in dest and returns 4.
// dest needs cap + 1 bytes; without a digit it stays unchanged.
int ReadHexValue(const LineText& text, size_t& pos, size_t cap, char* dest) {
    if (text[pos] == '=') ++pos;
    size_t n = 0;
    while (isHexDigit(text[pos])) {
        if (n < cap) dest[n] = text[pos];
        ++n;
        ++pos;
    }
    if (n > 0 && n < cap) dest[n] = '\0';
    if (n >= cap) dest[cap] = '\0';
    return int(n);
}

void ReadResList(const LineText& text, size_t& pos) {
    ScannerSettings& s = installerState.settings;
    // An /H without "=" before the line end has no list. The skip stops at
    // a NUL or 1Eh byte as well: no switch takes one, so the line is kept.
    while (text[pos] != '=') {
        if (text.atEnd(pos) || text[pos] == '\0' || text[pos] == kLineEnd) return;
        ++pos;
    }
    ++pos;
    // The list 4:8&:12:16 sets hStyle 1 at the first colon and resolution 8 / 4 = 2 at the
    // ampersand; a plain 8 keeps the 0 and 2 set here. foundH is set only when the list is read to
    // its end.
    s.hStyle = 0;
    s.resolution = 2;
    while (true) {
        char scratch[6] = {};
        size_t digits = size_t(ReadHexValue(text, pos, 5, scratch));
        if (digits == 0) return;
        unsigned value = 0;
        for (size_t i = 0; scratch[i] != '\0'; ++i) {
            if (scratch[i] < '0' || scratch[i] > '9') return;
            value = value * 10 + unsigned(scratch[i] - '0');
        }
        bool end = text.atEnd(pos);
        char c = text[pos];
        if (!end) ++pos;
        if (c == '&') {
            // Only 4 to 19 have a quarter that is a resolution index.
            if (value >= 4 && value <= 19) s.resolution = uint16_t(value / 4);
            end = text.atEnd(pos);
            c = text[pos];
            if (!end) ++pos;
        }
        if (c == ':') {
            s.hStyle = 1;
            continue;
        }
        // The character after the list was taken to look at it; it goes back for IsDriverLine,
        // which expects a space or a slash there.
        if (!end) --pos;
        s.foundH = true;
        return;
    }
}

// Settings change as the switches are read, so a false answer can still leave those before the
// unaccepted one set.
bool IsDriverLine(const char* chars, size_t length) {
    ScannerSettings& s = installerState.settings;
    const LineText text{chars, length};
    if (!startsWithNoCase(chars, length, "device")) return false;
    // DEVICEHIGH= fails here, as an H and not a space or an equals sign follows the six letters.
    size_t pos = 6;
    while (text[pos] == ' ') ++pos;
    if (text[pos] != '=') return false;
    ++pos;
    while (text[pos] == ' ') ++pos;
    size_t start = pos;
    while (!text.atEnd(pos) && (unsigned char)text[pos] > 0x20) ++pos;
    // DOS cannot load a driver from a longer path.
    if (pos - start > size_t(kPathCap)) return false;
    // The name starts after the last backslash or colon and ends at its first dot;
    // C:\DRV\TORVEL2.SYS gives TORVEL2, which passes because only the beginning is compared.
    size_t nameStart = start;
    for (size_t i = start; i < pos; ++i)
        if (text[i] == '\\' || text[i] == ':') nameStart = i + 1;
    size_t nameEnd = nameStart;
    while (nameEnd < pos && text[nameEnd] != '.') ++nameEnd;
    if (!startsWithNoCase(chars + nameStart, nameEnd - nameStart, "torvel")) return false;
    while (true) {
        while (text[pos] == ' ') ++pos;
        // Only the line's real end ends it: a 1Eh or NUL byte inside the
        // line is a character like any other, which no switch accepts.
        if (text.atEnd(pos)) return true;
        if (text[pos] != '/') return false;
        ++pos;
        if (text.atEnd(pos)) return false;
        char sw = upper(text[pos]);
        ++pos;
        switch (sw) {
        case 'I':
            s.foundI = true;
            if (ReadHexValue(text, pos, 2, s.irq) == 1) {
                // One digit is padded: 5 becomes 05. BuildDeviceLine drops that zero again.
                s.irq[1] = s.irq[0];
                s.irq[0] = '0';
                s.irq[2] = '\0';
            }
            break;
        case 'A':
            s.foundA = true;
            ReadHexValue(text, pos, 3, s.address);
            break;
        case 'D':
            s.foundD = true;
            ReadHexValue(text, pos, 1, s.dma);
            break;
        case 'W':
            s.foundW = true;
            ReadHexValue(text, pos, 4, s.wValue);
            break;
        case 'T':
            ReadHexValue(text, pos, 5, s.tValue);
            break;
        case 'H':
            ReadResList(text, pos);
            break;
        default:
            return false;
        }
    }
}

void BuildDeviceLine() {
    InstallerState& st = installerState;
    ScannerSettings& s = st.settings;
    char* line = st.newDeviceLine;
    line[0] = '\0';
    auto add = [&](const char* t) { strAppend(st.newDeviceLine, t); };
    add("DEVICE=");
    add(st.driverDir);
    add(st.driverName);
    add(" ");
    if (!st.microChannel) {
        add("/A=");
        add(s.address);
        add("/I=");
        add(s.irq[0] == '0' ? s.irq + 1 : s.irq);
        add("/D=");
        add(s.dma);
    }
    add("/H=");
    if (s.hStyle == 0) {
        add("8");
    } else {
        static const char* const kLists[4] = {"4&:8:12:16", "4:8&:12:16", "4:8:12&:16", "4:8:12:16&"};
        // A resolution outside 1 to 4 counts as 2; 3 picks 4:8:12&:16, with the ampersand on the
        // third entry.
        uint16_t r = s.resolution >= 1 && s.resolution <= 4 ? s.resolution : 2;
        strAssign(s.resList, kLists[r - 1]);
        add(s.resList);
    }
    add("/W=");
    add(s.hStyle == 2 ? "103" : s.wValue);
    add("/T=");
    add(s.tValue);
}

}  // namespace trevanic
