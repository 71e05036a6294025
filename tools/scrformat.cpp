/*
 * Converts screens between source text, a vector of Screen and the bytes of the binary file.
 * Compiling runs parseSource and then encode; dumping runs decode and then toSource, with the
 * Screen vector handed over in between. Rows in a Screen hold code page 437 bytes, so one byte is
 * one column, and UTF-8 appears just in source text. checkScreen and checkField guard both
 * parseSource and encode, while decode relies on the installer's reader. When parseSource, encode
 * or decode returns false, error is set and the output may be partly filled.
 */
#include "tools/scrformat.h"

#include <cstdlib>
#include <memory>
#include <sstream>

#include "installer/screenreader.h"

namespace scrc {

namespace {

constexpr int kColumns = 80, kRows = 25;
// The file's limits and special bytes are the installer's.
using trevanic::kMaxFields;
// The error messages below spell out 199 and 1920 as text, so they need changing along with these
// limits.
constexpr int kMaxText = trevanic::kMaxTextLength, kMaxScreen = trevanic::kMaxScreens;
constexpr uint8_t kRepeat = trevanic::kTextRepeat, kSkip = trevanic::kTextSkip;

// Glyphs of code page 437 from 80h to FFh.
const char* const kHigh[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00a0",
};

std::string at(int line, const std::string& what) { return std::to_string(line) + ": " + what; }

// Strips spaces but not tabs, since a tab in a row is a character byte like any other.
std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Splits "key=value" words and one quoted label off a field line.
bool splitFieldLine(const std::string& rest, std::vector<std::string>& words, std::string& label,
                    bool& hasLabel) {
    hasLabel = false;
    size_t i = 0;
    while (i < rest.size()) {
        if (rest[i] == ' ' || rest[i] == '\t') { ++i; continue; }
        if (rest[i] == '"') {
            size_t j = rest.find('"', i + 1);
            // Fails on an unclosed quote or a second label. There is no escape, so a label cannot
            // contain a quote.
            if (j == std::string::npos || hasLabel) return false;
            label = rest.substr(i + 1, j - i - 1);
            hasLabel = true;
            i = j + 1;
            continue;
        }
        // A word runs to the next blank, so a quote inside it is kept: key=" sets the quote as hot
        // key instead of opening a label.
        size_t j = i;
        while (j < rest.size() && rest[j] != ' ' && rest[j] != '\t') ++j;
        words.push_back(rest.substr(i, j - i));
        i = j;
    }
    return true;
}

bool parseNumber(const std::string& s, int base, int& out) {
    // strtol would turn an empty string into 0 and leave end at the terminator, which would pass
    // the test below.
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, base);
    // The whole string must be used up and the value must fit a byte: "1F" in base 16 gives 31,
    // while "12x" and "300" fail. An overflowing number comes back as LONG_MAX and fails too. On
    // failure out keeps its old value.
    if (*end != '\0' || v < 0 || v > 255) return false;
    out = int(v);
    return true;
}

bool checkField(const Field& f, std::string& why) {
    if (f.row < 1 || f.row > kRows) { why = "row must be 1 to 25"; return false; }
    // The last column covered is column + width - 1: column 70 with width 11 ends at 80 and
    // passes, width 12 ends at 81 and fails. The zero defaults of Field fail here as well, so a
    // source field without a label must give col, row and width.
    if (f.column < 1 || f.width < 1 || f.column + f.width - 1 > kColumns) {
        why = "the field must lie within columns 1 to 80";
        return false;
    }
    if (f.hotKey >= 'a' && f.hotKey <= 'z') { why = "hot keys are uppercase"; return false; }
    return true;
}

// Runs at "end" in parseSource and again in encode, whose caller may have built the screens some
// other way. encode depends on it for row padding, for the zero bytes that end the text and for
// the mark after the last field.
bool checkScreen(const Screen& s, std::string& why) {
    if (s.number < 1 || s.number > kMaxScreen) { why = "screen numbers are 1 to 199"; return false; }
    if (s.fields.empty()) { why = "a screen needs at least one field"; return false; }
    if (s.fields.size() > size_t(kMaxFields)) { why = "a screen has at most 80 fields"; return false; }
    if (s.rows.size() > size_t(kRows)) { why = "a screen has at most 25 rows"; return false; }
    for (const std::string& r : s.rows) {
        if (r.size() > size_t(kColumns)) { why = "a row has at most 80 columns"; return false; }
        // These bytes have a meaning of their own in the encoded text: zeros end it, and the other
        // two are the repeat and skip codes.
        for (unsigned char c : r)
            if (c == 0 || c == kRepeat || c == kSkip) {
                why = "the characters 00h, 1Eh and FEh cannot stand in a screen";
                return false;
            }
    }
    for (const Field& f : s.fields)
        if (!checkField(f, why)) return false;
    return true;
}

}  // namespace

std::string cp437ToUtf8(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        // The table starts at 80h, so byte C4h takes entry 68, "─". Lower bytes are the same in
        // both encodings.
        if (c >= 0x80) out += kHigh[c - 0x80];
        else out += char(c);
    }
    return out;
}

bool utf8ToCp437(const std::string& text, std::string& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = text[i];
        if (c < 0x80) { out += char(c); ++i; continue; }
        // The lead byte gives the length of the sequence. A stray continuation byte gets length 1
        // and a sequence cut off by the end of the text comes out short; neither equals a glyph in
        // the table, so both are refused.
        size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        std::string ch = text.substr(i, len);
        int found = -1;
        // Glyphs are compared byte for byte, so a look-alike fails: "ß" is in the table, the Greek
        // beta is not.
        for (int k = 0; k < 128 && found < 0; ++k)
            if (ch == kHigh[k]) found = k;
        if (found < 0) return false;
        out += char(0x80 + found);
        i += len;
    }
    return true;
}

// Works as a two-state reader: outside a screen it accepts "screen K", inside one it accepts rows,
// fields and "end". cur collects the open screen and is moved to the result at "end". A source
// with no screens is valid.
bool parseSource(const std::string& source, std::vector<Screen>& screens, std::string& error) {
    screens.clear();
    std::istringstream in(source);
    std::string line;
    int lineNo = 0;
    bool inScreen = false;
    Screen cur;
    while (std::getline(in, line)) {
        ++lineNo;
        // Accepts CR LF files. A CR left in place would become part of the row, as trimRight stops
        // at it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!inScreen) {
            std::string t = trimRight(line);
            size_t b = t.find_first_not_of(" \t");
            if (b == std::string::npos || t[b] == '#') continue;
            t = t.substr(b);
            if (t.rfind("screen ", 0) != 0 || !parseNumber(t.substr(7), 10, cur.number) ||
                cur.number < 1 || cur.number > kMaxScreen) {
                error = at(lineNo, "expected \"screen K\" with K from 1 to 199");
                return false;
            }
            for (const Screen& s : screens)
                if (s.number == cur.number) {
                    error = at(lineNo, "screen " + std::to_string(cur.number) + " is defined twice");
                    return false;
                }
            inScreen = true;
            continue;
        }
        // Tested on the untrimmed line, so the bar must be in the first column, and blanks or a #
        // after it belong to the screen.
        if (!line.empty() && line[0] == '|') {
            std::string row;
            if (!utf8ToCp437(line.substr(1), row)) {
                error = at(lineNo, "a character that code page 437 does not have");
                return false;
            }
            // Converting and trimming come before the size test, so it counts columns: 80 "═" are
            // 240 bytes of UTF-8 but fit, and blanks past column 80 do no harm.
            cur.rows.push_back(trimRight(row));
            if (cur.rows.size() > size_t(kRows) || cur.rows.back().size() > size_t(kColumns)) {
                error = at(lineNo, "the screen is larger than 80 columns by 25 rows");
                return false;
            }
            continue;
        }
        std::string t = trimRight(line);
        size_t b = t.find_first_not_of(" \t");
        if (b == std::string::npos || t[b] == '#') continue;
        t = t.substr(b);
        // Empty rows at the bottom are dropped, while those between other rows stay because they
        // hold the later rows in place.
        if (t == "end") {
            while (!cur.rows.empty() && cur.rows.back().empty()) cur.rows.pop_back();
            std::string why;
            if (!checkScreen(cur, why)) {
                error = at(lineNo, "screen " + std::to_string(cur.number) + ": " + why);
                return false;
            }
            screens.push_back(cur);
            // Clears rows and fields, so that the next screen starts empty and its field numbers
            // start again at 1.
            cur = Screen();
            inScreen = false;
            continue;
        }
        if (t.rfind("field ", 0) != 0) {
            error = at(lineNo, "expected a row (|...), \"field\" or \"end\"");
            return false;
        }
        std::vector<std::string> words;
        std::string label;
        bool hasLabel = false;
        if (!splitFieldLine(t.substr(6), words, label, hasLabel) || words.empty()) {
            error = at(lineNo, "a field is: field J \"LABEL\" attr=HH key=C");
            return false;
        }
        int j = 0;
        // The number is a check and is not stored; the position in cur.fields carries it.
        if (!parseNumber(words[0], 10, j) || j != int(cur.fields.size()) + 1) {
            error = at(lineNo, "fields are numbered 1, 2, ... in order");
            return false;
        }
        Field f;
        bool hasAttr = false, hasKey = false;
        for (size_t w = 1; w < words.size(); ++w) {
            // Splits at the first equals sign, so key== sets "=" as hot key.
            size_t eq = words[w].find('=');
            std::string k = words[w].substr(0, eq), v = eq == std::string::npos ? "" : words[w].substr(eq + 1);
            bool ok = eq != std::string::npos;
            if (ok && k == "col") ok = parseNumber(v, 10, f.column);
            else if (ok && k == "row") ok = parseNumber(v, 10, f.row);
            else if (ok && k == "width") ok = parseNumber(v, 10, f.width);
            else if (ok && k == "attr") ok = hasAttr = parseNumber(v, 16, f.attribute);
            else if (ok && k == "key") {
                hasKey = true;
                // A hot key of 0 means none. Lowercase letters pass here and are refused by
                // checkField below.
                if (v == "none") f.hotKey = 0;
                else if (v.size() == 1 && (unsigned char)v[0] > 0x20 && (unsigned char)v[0] < 0x80) f.hotKey = v[0];
                else ok = false;
            } else ok = false;
            if (!ok) {
                error = at(lineNo, "bad field setting \"" + words[w] + "\"");
                return false;
            }
        }
        if (!hasAttr || !hasKey) {
            error = at(lineNo, "a field needs attr= and key=");
            return false;
        }
        // A label found in the rows replaces any row, col and width given on the same line. Rows
        // that come after the field line are not searched.
        if (hasLabel) {
            std::string l;
            if (!utf8ToCp437(label, l) || l.empty()) {
                error = at(lineNo, "bad label");
                return false;
            }
            int hits = 0;
            for (size_t r = 0; r < cur.rows.size(); ++r) {
                // Rows are kept without trailing blanks; a label may end in one.
                std::string row = cur.rows[r];
                row.resize(kColumns, ' ');
                // Moves on by one column, so overlapping places count: "--" stands twice in "---"
                // and is refused as ambiguous.
                for (size_t p = row.find(l); p != std::string::npos; p = row.find(l, p + 1)) {
                    ++hits;
                    f.row = int(r) + 1;
                    f.column = int(p) + 1;
                    f.width = int(l.size());
                }
            }
            if (hits != 1) {
                error = at(lineNo, "the label \"" + label + "\" must stand exactly once in the rows above");
                return false;
            }
        }
        std::string why;
        if (!checkField(f, why)) {
            error = at(lineNo, why);
            return false;
        }
        cur.fields.push_back(f);
    }
    if (inScreen) {
        error = at(lineNo, "screen " + std::to_string(cur.number) + " has no \"end\"");
        return false;
    }
    if (screens.size() > 255) {
        error = "the file holds at most 255 screens";
        return false;
    }
    return true;
}

bool encode(const std::vector<Screen>& screens, std::vector<uint8_t>& out, std::string& error) {
    out = {0xFF, 0xFF, uint8_t(screens.size())};
    // The count has one byte in the header; 256 screens would be stored as 0.
    if (screens.size() > 255) {
        error = "the file holds at most 255 screens";
        return false;
    }
    for (const Screen& s : screens) {
        std::string why;
        if (!checkScreen(s, why)) {
            error = "screen " + std::to_string(s.number) + ": " + why;
            return false;
        }
        // Rows are filled by wrap-around, so every row but the last is padded.
        std::string flat;
        for (size_t r = 0; r < s.rows.size(); ++r) {
            flat += s.rows[r];
            // Places the next row at a multiple of 80: a first row "AB" gets 78 blanks.
            // checkScreen has limited the row size, so the subtraction cannot wrap.
            if (r + 1 < s.rows.size()) flat.append(kColumns - s.rows[r].size(), ' ');
        }
        std::vector<uint8_t> text;
        size_t i = 0;
        while (i < flat.size()) {
            // A run stops at 256 so that its count, n - 1, fits a byte. 300 equal characters
            // become runs of 256 and 44. Runs may cross from one row into the next.
            size_t n = 1;
            while (i + n < flat.size() && flat[i + n] == flat[i] && n < 256) ++n;
            // A run is the character and a count of repeats; each run starts
            // with a literal so that a repeat never follows a count byte.
            if (n >= 4) {
                // Five "x" become "x", the repeat code and 4. The coded form takes three bytes, so
                // shorter runs gain nothing and are copied as they are.
                text.push_back(uint8_t(flat[i]));
                text.push_back(kRepeat);
                text.push_back(uint8_t(n - 1));
            } else {
                text.insert(text.end(), flat.begin() + long(i), flat.begin() + long(i + n));
            }
            i += n;
        }
        // The limit is on encoded bytes. A full screen has 2000 characters, so one with few runs
        // can fail here although its rows are within bounds.
        if (text.size() > size_t(kMaxText)) {
            error = "screen " + std::to_string(s.number) + ": the encoded text is longer than 1920 bytes";
            return false;
        }
        out.push_back(0xFF);
        out.push_back(0xFF);
        out.push_back(uint8_t(s.number));
        out.insert(out.end(), text.begin(), text.end());
        // Two zeros end the text. No zero can occur earlier, since checkScreen refuses the
        // character and a repeat count is at least 3.
        out.push_back(0);
        out.push_back(0);
        for (size_t j = 0; j < s.fields.size(); ++j) {
            const Field& f = s.fields[j];
            out.push_back(uint8_t(f.column));
            out.push_back(uint8_t(f.row));
            out.push_back(uint8_t(f.width));
            out.push_back(uint8_t(f.attribute));
            out.push_back(uint8_t(f.hotKey));
            // The number of fields is not written; 00h says another field follows and FFh marks
            // the last, which is why a screen needs at least one.
            out.push_back(j + 1 < s.fields.size() ? 0x00 : 0xFF);
        }
        out.push_back(0);  // the byte after the last separator
    }
    return true;
}

bool decode(const std::vector<uint8_t>& bytes, std::vector<Screen>& screens, std::string& error) {
    using trevanic::ScreenFault;
    screens.clear();
    // The installer's own reader, so that a dump fails exactly where a load would.
    trevanic::ScreenReader in;
    in.data = bytes.data();
    in.len = bytes.size();
    uint8_t n = 0;
    if (trevanic::readFileHeader(in, n) != ScreenFault::none) {
        error = "no file header";
        return false;
    }
    // One record serves all screens, so what is needed from it is copied into s before the next
    // read.
    auto record = std::make_unique<trevanic::ScreenRecord>();
    const trevanic::ScreenRecord& r = *record;
    for (int k = 0; k < n; ++k) {
        ScreenFault fault = trevanic::readScreen(in, *record);
        // A header fault is reported by position in the file, counted from 1; later faults use the
        // screen's own number.
        if (fault == ScreenFault::screenHeader) {
            error = "bad header of screen " + std::to_string(k + 1);
            return false;
        }
        if (fault != ScreenFault::none) {
            error = "screen " + std::to_string(r.number) + ": " + trevanic::describeFault(fault);
            return false;
        }
        Screen s;
        s.number = r.number;
        // The text as the installer writes it: a repeat takes the byte before
        // it, whatever that byte is.
        std::string grid;
        for (size_t i = 0; i < r.textLength; ++i) {
            uint8_t c = r.text[i];
            if (c == kRepeat) {
                // The character before the code has already been added as a literal, so "x",
                // repeat, 4 gives five "x". The extra step of i passes over the count, which must
                // not be read as a character.
                grid.append(r.text[i + 1], char(r.text[i - 1]));
                ++i;
            } else if (c != kSkip) {
                grid += char(c);
            }
        }
        for (uint16_t j = 0; j < r.fieldCount; ++j) {
            const trevanic::ScreenField& f = r.fields[j];
            // The braces fill Field by position, so this order must match the order of its
            // members.
            s.fields.push_back({f.column, f.row, f.width, f.attribute, f.hotKey});
        }
        // Wrap-around keeps writing on row 25.
        for (size_t p = 0; p < grid.size(); p += kColumns) {
            // Once 25 rows exist, each further piece of up to 80 bytes overwrites the start of row
            // 25: with 2003 bytes, the last three replace its first three columns.
            if (s.rows.size() == size_t(kRows)) {
                std::string& last = s.rows.back();
                std::string more = grid.substr(p, kColumns);
                // The stored row was trimmed, so it is widened again to keep the columns beyond
                // the new piece in place.
                last.resize(kColumns, ' ');
                last.replace(0, more.size(), more);
                last = trimRight(last);
            } else {
                s.rows.push_back(trimRight(grid.substr(p, kColumns)));
            }
        }
        while (!s.rows.empty() && s.rows.back().empty()) s.rows.pop_back();
        screens.push_back(s);
    }
    return true;
}

std::string toSource(const std::vector<Screen>& screens) {
    std::ostringstream o;
    for (const Screen& s : screens) {
        o << "screen " << s.number << "\n";
        // An empty row still prints its bar, which parseSource needs to keep the rows below at
        // their height.
        for (const std::string& r : s.rows) o << "|" << cp437ToUtf8(r) << "\n";
        for (size_t j = 0; j < s.fields.size(); ++j) {
            const Field& f = s.fields[j];
            char attr[8];
            static const char* hex = "0123456789ABCDEF";
            // Writes two hexadecimal digits, high half first: 31 becomes "1F", which parseSource
            // reads back in base 16.
            attr[0] = hex[(f.attribute >> 4) & 15];
            attr[1] = hex[f.attribute & 15];
            attr[2] = 0;
            o << "field " << j + 1 << " col=" << f.column << " row=" << f.row << " width=" << f.width
              << " attr=" << attr << " key=";
            // Prints the codes 21h to 7Fh, the range parseSource takes after key=.
            if (f.hotKey > 0x20 && f.hotKey < 0x80) o << char(f.hotKey);
            else o << "none";
            o << "\n";
        }
        o << "end\n\n";
    }
    return o.str();
}

}  // namespace scrc
