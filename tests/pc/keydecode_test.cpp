#include <gtest/gtest.h>

#include <set>

#include "pc/host/keydecode.h"
#include "keydecode_table.h"

namespace {

using keytable::key;
using keytable::noKey;
using pc::InputEvent;

std::vector<InputEvent> decode(const std::string& hex) {
    std::vector<uint8_t> b = keytable::hexBytes(hex);
    return pc::decodeAll(b.data(), b.size());
}

TEST(KeyDecode, EveryRowOfTheTerminalKeyTable) {
    SKIP_WITHOUT_SHARED_DATA();
    std::vector<keytable::Row> rows = keytable::loadRows();
    ASSERT_GT(rows.size(), 500u) << keytable::sharedFile("data/terminal-keys.tsv");
    // bytes -> (row, what the row says)
    std::map<std::string, std::vector<std::pair<std::string, std::vector<InputEvent>>>> sent;
    for (const keytable::Row& r : rows)
        for (const std::string& bytes : {r.normal, r.appkeypad, r.extkeys()})
            if (!bytes.empty() && bytes != "none") sent[bytes].push_back({r.name, keytable::rowEvents(r)});

    std::set<std::string> used;
    for (const auto& [bytes, keys] : sent) {
        std::vector<InputEvent> want = keys.front().second;
        if (keytable::choices().count(bytes)) {
            want = keytable::choices().at(bytes);
            used.insert(bytes);
        } else {
            for (const auto& k : keys)
                EXPECT_EQ(k.second, want) << "bytes " << bytes << " mean different keys (" << keys.front().first
                                          << ", " << k.first << ") and the decoder has no choice for them";
        }
        EXPECT_EQ(decode(bytes), want) << "bytes " << bytes << " of " << keys.front().first;
    }
    for (const auto& [bytes, events] : keytable::choices())
        EXPECT_TRUE(used.count(bytes)) << "a choice for bytes no key sends: " << bytes;
}

// Whatever tmux makes of what the outer terminal sent, the PC gets the same
// key as when the program runs in that terminal directly.
TEST(KeyDecode, SameKeysInsideAndOutsideTmux) {
    SKIP_WITHOUT_SHARED_DATA();
    std::ifstream in(keytable::sharedFile("data/terminal-tmux-passthrough.tsv"));
    std::string line;
    std::getline(in, line);
    int checked = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> f = keytable::splitTabs(line);
        if (f.size() < 6 || f[1].find(';') != std::string::npos) continue;
        std::vector<InputEvent> outer = decode(f[1]);
        // Keypad keys become digits unless the pane is in application keypad mode.
        bool keypad = f[0].rfind("KP", 0) == 0 || f[0].rfind("C-KP", 0) == 0;
        for (size_t col = keypad ? 3 : 2; col <= (keypad ? 4u : 5u); ++col) {
            if (f[col] == "none" || f[col].find(';') != std::string::npos) continue;
            EXPECT_EQ(decode(f[col]), outer) << f[0] << " column " << col;
            ++checked;
        }
    }
    EXPECT_GT(checked, 200);
}

TEST(KeyDecode, LoneEscapeWaitsForMoreBytes) {
    pc::KeyDecoder d;
    std::vector<InputEvent> out;
    const uint8_t esc = 0x1B, bracket = '[', a = 'A', x = 'x';
    d.feed(&esc, 1, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(d.pending());
    d.feed(&bracket, 1, out);
    d.feed(&a, 1, out);  // the sequence arrived in pieces: Up
    EXPECT_EQ(out, (std::vector<InputEvent>{key(0, 0x48, 0)}));
    EXPECT_FALSE(d.pending());
    out.clear();
    d.feed(&esc, 1, out);
    d.flush(out);  // nothing came in time: Escape, and the next byte is itself
    d.feed(&x, 1, out);
    EXPECT_EQ(out, (std::vector<InputEvent>{key(0x1B, 0x01, 0), key('x', 0x2D, 0)}));
}

// Many keys in one read, longer than any buffer, come out whole.
TEST(KeyDecode, LongReads) {
    std::vector<uint8_t> bytes;
    std::vector<InputEvent> want;
    for (int i = 0; i < 100; ++i) {
        for (uint8_t b : {0x1B, 0x5B, 0x31, 0x3B, 0x35, 0x44}) bytes.push_back(b);  // Ctrl+Left
        want.push_back(key(0, 0x73, 0x04));
        bytes.push_back('a' + i % 26);
        want.push_back(key(uint8_t('a' + i % 26), 0, 0));
        uint8_t scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                            0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        want.back().scan = scan[i % 26];
    }
    pc::KeyDecoder d;
    std::vector<InputEvent> out;
    d.feed(bytes.data(), bytes.size(), out);
    EXPECT_EQ(out, want);
    EXPECT_FALSE(d.pending());
}

// A sequence that never ends is cut at the same place whether its bytes come
// in one read or one at a time, so the keys after it are the same.
TEST(KeyDecode, EndlessSequenceInPieces) {
    for (int length : {38, 39, 40, 41, 45, 70}) {
        std::vector<uint8_t> bytes = {0x1B, 0x5B, 0x27};
        while (bytes.size() < size_t(length)) bytes.push_back('2');
        bytes.push_back('~');
        std::vector<InputEvent> whole = pc::decodeAll(bytes.data(), bytes.size());
        pc::KeyDecoder d;
        std::vector<InputEvent> pieces;
        for (uint8_t b : bytes) d.feed(&b, 1, pieces);
        d.flush(pieces);
        EXPECT_EQ(pieces, whole) << length;
        if (length > 40) {
            EXPECT_FALSE(whole.empty()) << length;  // the bytes past the cut are keys
        }
    }
}

struct Case {
    const char* bytes;
    std::vector<InputEvent> events;
};

InputEvent mouse(int row, int col, uint16_t buttons, uint8_t shift = 0) {
    InputEvent e;
    e.kind = InputEvent::Kind::mouse;
    e.row = row;
    e.col = col;
    e.buttons = buttons;
    e.shift = shift;
    return e;
}

InputEvent wheel(int row, int col, int notches, uint16_t buttons = 0) {
    InputEvent e = mouse(row, col, buttons);
    e.kind = InputEvent::Kind::wheel;
    e.wheel = notches;
    return e;
}

TEST(KeyDecode, Sequences) {
    const Case cases[] = {
        {"1b 4f 45", {key('5', 0x4C, 0)}},                     // keypad 5, NumLock off
        {"1b 5b 45", {key('5', 0x4C, 0)}},
        {"1b 5b 48", {key(0, 0x47, 0)}},                       // xterm Home
        {"1b 5b 37 7e", {key(0, 0x47, 0)}},                    // rxvt Home
        {"1b 5b 38 7e", {key(0, 0x4F, 0)}},
        {"1b 5b 5b 41", {key(0, 0x3B, 0)}},                    // Linux console F1
        {"1b 4f 32 50", {key(0, 0x54, 0x02)}},                 // Shift+F1, old xterm
        {"1b 4f 35 4d", {key(0x0A, 0x1C, 0x04)}},              // Ctrl+keypad Enter, xterm
        {"1b 5b 31 32 37 3b 35 75", {key(0x7F, 0x0E, 0x04)}},  // Ctrl+Backspace, extended keys
        {"1b 5b 32 37 3b 35 3b 39 7e", {noKey(0x04)}},         // Ctrl+Tab, modifyOtherKeys
        {"c3 a1", {key(0xA0, 0, 0)}},                          // a-acute typed: code page 437 A0h
        {"e2 82 ac", {}},                                      // the euro sign has no character
        {"1b 5b 3f 31 3b 32 63", {}},                          // a terminal's reply: dropped
        {"61 1b 5b 42 62", {key('a', 0x1E, 0), key(0, 0x50, 0), key('b', 0x30, 0)}},
        {"1b 5b", {noKey(0x08)}},                              // Alt+[
        {"1b 4f", {key(0, 0x18, 0x0A)}},                       // Alt+Shift+O
        {"03", {key(0x03, 0x2E, 0x04)}},                       // Ctrl+C is a key
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.events) << c.bytes;
}

TEST(KeyDecode, MouseReports) {
    const Case cases[] = {
        {"1b 5b 3c 30 3b 31 3b 31 4d", {mouse(0, 0, 1)}},
        {"1b 5b 3c 30 3b 38 30 3b 32 35 4d 1b 5b 3c 30 3b 38 30 3b 32 35 6d", {mouse(24, 79, 1), mouse(24, 79, 0)}},
        {"1b 5b 3c 32 3b 35 3b 33 4d", {mouse(2, 4, 2)}},                                  // right
        {"1b 5b 3c 31 3b 35 3b 33 4d", {mouse(2, 4, 4)}},                                  // middle
        {"1b 5b 3c 30 3b 31 3b 31 4d 1b 5b 3c 33 32 3b 32 30 3b 31 30 4d 1b 5b 3c 30 3b 32 30 3b 31 30 6d",
         {mouse(0, 0, 1), mouse(9, 19, 1), mouse(9, 19, 0)}},                             // press, drag, release
        {"1b 5b 3c 33 35 3b 34 31 3b 36 4d", {mouse(5, 40, 0)}},                           // motion, no button
        {"1b 5b 3c 30 3b 31 3b 31 4d 1b 5b 3c 32 3b 31 3b 31 4d 1b 5b 3c 30 3b 31 3b 31 6d",
         {mouse(0, 0, 1), mouse(0, 0, 3), mouse(0, 0, 2)}},                               // two buttons
        {"1b 5b 3c 34 3b 33 3b 34 4d", {mouse(3, 2, 1, 0x02)}},                            // Shift
        {"1b 5b 3c 38 3b 33 3b 34 4d", {mouse(3, 2, 1, 0x08)}},                            // Alt
        {"1b 5b 3c 31 36 3b 33 3b 34 4d", {mouse(3, 2, 1, 0x04)}},                         // Ctrl
        {"1b 5b 3c 35 31 3b 33 3b 34 4d", {mouse(3, 2, 0, 0x04)}},                         // Ctrl+motion
        {"1b 5b 3c 36 34 3b 33 3b 34 4d", {wheel(3, 2, -1)}},                              // wheel up
        {"1b 5b 3c 30 3b 31 3b 31 4d 1b 5b 3c 36 35 3b 31 3b 31 4d",
         {mouse(0, 0, 1), wheel(0, 0, 1, 1)}},                                             // down, left held
        {"1b 5b 3c 36 36 3b 33 3b 34 4d", {}},                                             // sideways
        {"1b 5b 4d 20 25 23 1b 5b 4d 23 25 23", {mouse(2, 4, 1), mouse(2, 4, 0)}},         // X10 form
        {"1b 1b 5b 3c 30 3b 31 3b 31 4d", {key(0x1B, 0x01, 0), mouse(0, 0, 1)}},           // Esc just before
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.events) << c.bytes;
}

}  // namespace
