// Bracketed paste: the decoder's brackets, the keyboard's paste extension
// and the terminal host's delivery of a paste's keys.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "pc/bios.h"
#include "pc/bios/internal.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/host/keydecode.h"
#include "pc/host/termio.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace {

using pc::InputEvent;
using Kind = InputEvent::Kind;

const std::string kOpen = "\x1b[200~", kClose = "\x1b[201~";

// The events as a short string: [ ] the brackets, a key's ASCII as itself
// (control codes as ^X, ESC as ^[), marked with ' when pasted; other events ?.
std::string shape(const std::vector<InputEvent>& events) {
    std::string out;
    for (const InputEvent& e : events) {
        if (e.kind == Kind::pasteStart) out += '[';
        else if (e.kind == Kind::pasteEnd) out += ']';
        else if (e.kind == Kind::key) {
            if (e.ascii < 0x20) out += std::string("^") + char(e.ascii + 0x40);
            else out += char(e.ascii);
            if (e.pasted) out += '\'';
        } else out += '?';
    }
    return out;
}

std::vector<InputEvent> decodeIn(const std::string& bytes, size_t piece) {
    pc::KeyDecoder d;
    std::vector<InputEvent> out;
    for (size_t i = 0; i < bytes.size(); i += piece)
        d.feed(reinterpret_cast<const uint8_t*>(bytes.data()) + i, std::min(piece, bytes.size() - i), out);
    d.flush(out);
    return out;
}

TEST(PasteDecode, BracketsMarkTheKeysBetween) {
    struct Case {
        std::string bytes, want;
    } cases[] = {
        {"a" + kOpen + "b\rc" + kClose + "d", "a[b'^M'c']d"},
        {kOpen + kClose, "[]"},
        // Inside a paste ESC is a character: no sequence is taken for a key.
        {kOpen + "\x1b[A\x1bx" + kClose, "[^['['A'^['x']"},
        {kOpen + "\x1b[201" + kClose, "[^['['2'0'1']"},
        // A closing bracket without an opening one is no key.
        {"a" + kClose + "b", "ab"},
        // Code page 437 letters from UTF-8, tabs and line feeds as they are.
        {kOpen + "\xc3\xa9\t\n" + kClose, "[\x82'^I'^J']"},
        // Delete and backspace bytes as themselves, where typed they are
        // the terminal's Backspace and Ctrl+Backspace (08h and 7Fh).
        {kOpen + "\x7f\x08" + kClose + "\x7f\x08", "[\x7f'^H']^H\x7f"},
    };
    for (const Case& c : cases)
        for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(64)})
            EXPECT_EQ(shape(decodeIn(c.bytes, piece)), c.want) << "fed " << piece << " at a time: " << c.bytes;
}

TEST(PasteDecode, LongPasteThroughTheBuffer) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += char('a' + i % 26);
    const std::vector<InputEvent> events = decodeIn(kOpen + text + kClose + "z", 4096);
    ASSERT_EQ(events.size(), text.size() + 3);
    for (size_t i = 1; i <= text.size(); ++i) {
        EXPECT_TRUE(events[i].pasted);
        EXPECT_EQ(events[i].ascii, uint8_t(text[i - 1]));
    }
    EXPECT_EQ(events.back().ascii, 'z');
    EXPECT_FALSE(events.back().pasted);
}

TEST(PasteDecode, EndPasteWhenTheBracketNeverComes) {
    pc::KeyDecoder d;
    std::vector<InputEvent> out;
    const std::string bytes = kOpen + "ab\x1b[20";
    d.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    EXPECT_TRUE(d.inPaste());
    EXPECT_EQ(shape(out), "[a'b'");
    d.endPaste(out);
    EXPECT_FALSE(d.inPaste());
    EXPECT_EQ(shape(out), "[a'b'^['['2'0']");
    const std::string after = "\x1b[A";
    d.feed(reinterpret_cast<const uint8_t*>(after.data()), after.size(), out);
    d.flush(out);
    EXPECT_EQ(out.back().scan, 0x48);  // a key again: Up
    EXPECT_FALSE(out.back().pasted);
}

class PasteKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        pc::setProfile(pc::Profile{});
        pc::resetMachine();
    }
};

TEST_F(PasteKeyboard, OnlyAProgramThatAsksSeesTheMarks) {
    pc::machine::pasteBracket(true);
    pc::machine::pushKey('a', 0x1E);
    EXPECT_FALSE(pc::bios::keyPasted());
    EXPECT_FALSE(pc::bios::pasting());
    EXPECT_EQ(pc::bios::readKey(), 0x1E61);  // the key as typed
    EXPECT_EQ(pc::bios::checkPaste(), pc::bios::kPastePresent);
    EXPECT_TRUE(pc::bios::pasting());
    pc::machine::pushKey('b', 0x30);
    pc::machine::pasteBracket(false);
    pc::machine::pushKey('c', 0x2E);
    EXPECT_FALSE(pc::bios::pasting());
    EXPECT_TRUE(pc::bios::keyPasted());  // queued while the paste was open
    EXPECT_EQ(pc::bios::readKey(), 0x3062);
    EXPECT_FALSE(pc::bios::keyPasted());
    EXPECT_EQ(pc::bios::readKey(), 0x2E63);
    EXPECT_FALSE(pc::bios::keyPasted());  // nothing queued
    // A fresh keyboard (the next program) has not asked.
    pc::resetMachine();
    pc::machine::pasteBracket(true);
    pc::machine::pushKey('d', 0x20);
    EXPECT_FALSE(pc::bios::keyPasted());
    EXPECT_FALSE(pc::bios::pasting());
}

TEST_F(PasteKeyboard, DeliveryFillsTheBufferWithAPastesKeys) {
    pc::bios::checkPaste();
    std::deque<InputEvent> queue;
    const std::string bytes = "xy" + kOpen + std::string(40, 'p') + kClose + "z";
    for (const InputEvent& e : pc::decodeAll(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        pc::queueInput(queue, e);
    auto deliver = [&] { pc::deliverQueued(queue, 25); };
    // Typed keys: one a query.
    deliver();
    EXPECT_EQ(pc::bios::queuedKeys(), 1);
    deliver();
    EXPECT_EQ(pc::bios::queuedKeys(), 2);
    while (pc::bios::queuedKeys()) pc::bios::readKey();
    deliver();  // the opening bracket alone
    EXPECT_TRUE(pc::bios::pasting());
    EXPECT_EQ(pc::bios::queuedKeys(), 0);
    int taken = 0;
    while (pc::bios::pasting() || pc::bios::queuedKeys()) {
        if (pc::bios::queuedKeys() == 0) {
            deliver();
            // As many as the buffer holds, and never a typed key with them.
            EXPECT_TRUE(pc::bios::queuedKeys() == pc::bios::kKeyQueueSize || queue.front().kind == Kind::pasteEnd ||
                        !pc::bios::pasting())
                << pc::bios::queuedKeys();
            continue;
        }
        EXPECT_TRUE(pc::bios::keyPasted());
        EXPECT_EQ(pc::bios::readKey() & 0xFF, 'p');
        ++taken;
    }
    EXPECT_EQ(taken, 40);
    ASSERT_EQ(queue.size(), 1u);
    deliver();
    EXPECT_FALSE(pc::bios::keyPasted());
    EXPECT_EQ(pc::bios::readKey() & 0xFF, 'z');
}

TEST_F(PasteKeyboard, HeadlessScriptPastes) {
    pc::HeadlessHost host("text \"a\"\npaste \"bc\\rd\"\ntext \"e\"\n");
    ASSERT_EQ(host.error(), "");
    pc::setHost(&host);
    pc::bios::checkPaste();
    std::string got;
    for (int i = 0; i < 6; ++i) {
        uint16_t k = 0;
        while (!pc::bios::peekKey(k)) {
        }
        const bool pasted = pc::bios::keyPasted();
        got += char(pc::bios::readKey() & 0xFF);
        if (pasted) got += '\'';
    }
    EXPECT_EQ(got, "ab'c'\r'd'e");
    pc::setHost(nullptr);
    pc::HeadlessHost bad("paste abc\n");
    EXPECT_NE(bad.error().find("paste needs one"), std::string::npos) << bad.error();
}

}  // namespace
