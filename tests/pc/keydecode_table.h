// The terminal key table (what tmux and xterm send for each key and what the
// PC's BIOS returns for it) as the decoder tests read it, with the decoder's
// fixed choices for bytes that several keys send.
#pragma once

#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/host/keydecode.h"

namespace pc {

inline void PrintTo(const InputEvent& e, std::ostream* os) {
    char buf[96];
    if (e.kind == InputEvent::Kind::mouse)
        snprintf(buf, sizeof buf, "{mouse row %d col %d buttons %u shift %02X}", e.row, e.col, e.buttons, e.shift);
    else if (e.kind == InputEvent::Kind::wheel)
        snprintf(buf, sizeof buf, "{wheel %d row %d col %d buttons %u shift %02X}", e.wheel, e.row, e.col, e.buttons,
                 e.shift);
    else if (e.kind == InputEvent::Kind::shiftOnly)
        snprintf(buf, sizeof buf, "{no key, shift %02X}", e.shift);
    else
        snprintf(buf, sizeof buf, "{key %02X %02X shift %02X}", e.ascii, e.scan, e.shift);
    *os << buf;
}

}  // namespace pc

namespace keytable {

using pc::InputEvent;

// The shared data directory, found when the build was configured.
inline std::string sharedFile(const std::string& name) { return std::string(SHARED_DIR) + "/" + name; }

// A checkout without the shared data skips the tests that read it.
#define SKIP_WITHOUT_SHARED_DATA() \
    if (std::string(SHARED_DIR).empty()) GTEST_SKIP() << "shared data directory not found when configuring"


struct Row {
    std::string name, tmuxName, normal, appkeypad, ascii, scan, shift, notes;
    // The bytes tmux sends for the key with extended keys on (from the notes),
    // empty when none or when tmux sends an internal number instead.
    std::string extkeys() const {
        size_t at = notes.find("extkeys: ");
        if (at == std::string::npos) return "";
        at += 9;
        size_t end = notes.find(';', at);
        std::string bytes = notes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (bytes.find("(tmux") != std::string::npos) return "";
        while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
        return bytes;
    }
};

inline std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> f;
    std::string cur;
    for (char c : line) {
        if (c == '\t') {
            f.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    f.push_back(cur);
    return f;
}

inline std::vector<Row> loadRows() {
    std::vector<Row> rows;
    std::ifstream in(sharedFile("data/terminal-keys.tsv"));
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> f = splitTabs(line);
        if (f.size() < 7) continue;
        rows.push_back(Row{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f.size() > 7 ? f[7] : ""});
    }
    return rows;
}

inline std::vector<uint8_t> hexBytes(const std::string& s) {
    std::vector<uint8_t> out;
    std::istringstream in(s);
    std::string h;
    while (in >> h) out.push_back(uint8_t(std::stoul(h, nullptr, 16)));
    return out;
}

inline InputEvent key(uint8_t ascii, uint8_t scan, uint8_t shift) {
    InputEvent e;
    e.kind = InputEvent::Kind::key;
    e.ascii = ascii;
    e.scan = scan;
    e.shift = shift;
    return e;
}

inline InputEvent noKey(uint8_t shift) {
    InputEvent e;
    e.kind = InputEvent::Kind::shiftOnly;
    e.shift = shift;
    return e;
}

// What the row says the PC gets.
inline std::vector<InputEvent> rowEvents(const Row& r) {
    uint8_t shift = uint8_t(std::stoul(r.shift, nullptr, 16));
    if (r.ascii == "-") return {noKey(shift)};
    return {key(uint8_t(std::stoul(r.ascii, nullptr, 16)), uint8_t(std::stoul(r.scan, nullptr, 16)), shift)};
}

// Where several keys send the same bytes the decoder takes one fixed key:
// 7Fh Backspace, 08h Ctrl+Backspace, 09h Tab, 0Dh Enter, 0Ah Ctrl+J, 00h
// Ctrl+2, ESC ESC two Escapes, a lone ESC Escape, ESC + a byte Alt with the
// key that byte means alone, and the main keyboard's key for digits and
// operators (the keypad's only in its ESC O form).
inline const std::map<std::string, std::vector<InputEvent>>& choices() {
    static const std::map<std::string, std::vector<InputEvent>> table = {
        {"7f", {key(0x08, 0x0E, 0x00)}},
        {"08", {key(0x7F, 0x0E, 0x04)}},
        {"09", {key(0x09, 0x0F, 0x00)}},
        {"0d", {key(0x0D, 0x1C, 0x00)}},
        {"0a", {key(0x0A, 0x24, 0x04)}},
        {"00", {key(0x00, 0x03, 0x04)}},
        {"1b", {key(0x1B, 0x01, 0x00)}},
        {"1b 1b", {key(0x1B, 0x01, 0x00), key(0x1B, 0x01, 0x00)}},
        {"1e", {key(0x1E, 0x07, 0x04)}},
        {"1f", {key(0x1F, 0x0C, 0x04)}},
        {"1b 7f", {noKey(0x08)}},
        {"1b 08", {noKey(0x0C)}},
        {"1b 09", {noKey(0x08)}},
        {"1b 0d", {noKey(0x08)}},
        {"1b 0a", {key(0x00, 0x24, 0x0C)}},
        {"1b 00", {key(0x00, 0x79, 0x0C)}},
        {"30", {key('0', 0x0B, 0)}}, {"31", {key('1', 0x02, 0)}}, {"32", {key('2', 0x03, 0)}},
        {"33", {key('3', 0x04, 0)}}, {"34", {key('4', 0x05, 0)}}, {"35", {key('5', 0x06, 0)}},
        {"36", {key('6', 0x07, 0)}}, {"37", {key('7', 0x08, 0)}}, {"38", {key('8', 0x09, 0)}},
        {"39", {key('9', 0x0A, 0)}},
        {"2b", {key('+', 0x0D, 0x02)}}, {"2d", {key('-', 0x0C, 0)}}, {"2a", {key('*', 0x09, 0x02)}},
        {"2f", {key('/', 0x35, 0)}}, {"2e", {key('.', 0x34, 0)}},
        {"1b 30", {key(0, 0x81, 0x08)}}, {"1b 31", {key(0, 0x78, 0x08)}}, {"1b 32", {key(0, 0x79, 0x08)}},
        {"1b 33", {key(0, 0x7A, 0x08)}}, {"1b 34", {key(0, 0x7B, 0x08)}}, {"1b 35", {key(0, 0x7C, 0x08)}},
        {"1b 36", {key(0, 0x7D, 0x08)}}, {"1b 37", {key(0, 0x7E, 0x08)}}, {"1b 38", {key(0, 0x7F, 0x08)}},
        {"1b 39", {key(0, 0x80, 0x08)}},
        {"1b 2b", {key(0, 0x83, 0x0A)}}, {"1b 2d", {key(0, 0x82, 0x08)}}, {"1b 2a", {key(0, 0x7F, 0x0A)}},
        {"1b 2f", {noKey(0x08)}}, {"1b 2e", {noKey(0x08)}},
    };
    return table;
}

// The events the decoder must give for bytes that row's key sends.
inline std::vector<InputEvent> expected(const Row& r, const std::string& bytes) {
    auto it = choices().find(bytes);
    return it != choices().end() ? it->second : rowEvents(r);
}

}  // namespace keytable
