// Mouse reports from the terminal, through the decoder and the host's
// delivery, into the machine's mouse driver and the program's handler.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "keydecode_table.h"
#include "pc/bios.h"
#include "pc/host/keydecode.h"
#include "pc/host/termio.h"
#include "pc/mouse.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace {

std::string gCalls;

void record(uint16_t mask, uint16_t buttons, uint16_t x, uint16_t y) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%02X b%d %d,%d s%02X", gCalls.empty() ? "" : " | ", mask, buttons, x, y,
                  pc::bios::shiftFlags() & 0x0F);
    gCalls += buf;
}

// With wheel, the program has asked for the wheel extension.
std::string deliver(const std::string& hex, bool wheel = false) {
    pc::setProfile(pc::Profile{});
    pc::resetMachine();
    gCalls.clear();
    EXPECT_EQ(pc::mouse::reset(), 0xFFFF);
    pc::mouse::setPosition(0, 0);
    if (wheel) {
        EXPECT_EQ(pc::mouse::checkWheel(), 0x574D);
    }
    pc::mouse::setEventHandler(wheel ? 0xFF : 0x7F, record);
    std::vector<uint8_t> bytes = keytable::hexBytes(hex);
    for (const pc::InputEvent& e : pc::decodeAll(bytes.data(), bytes.size())) pc::deliverInput(e, 25);
    return gCalls;
}

TEST(KeyDecodeMouse, ReportsBecomeDriverEvents) {
    struct Case {
        const char* bytes;
        const char* calls;
    };
    const Case cases[] = {
        // left press at column 11 row 6 (1-based), release there
        {"1b 5b 3c 30 3b 31 31 3b 36 4d 1b 5b 3c 30 3b 31 31 3b 36 6d", "03 b1 80,40 s00 | 04 b0 80,40 s00"},
        // right press and release where the pointer already is: no motion
        {"1b 5b 3c 32 3b 31 3b 31 4d 1b 5b 3c 32 3b 31 3b 31 6d", "08 b2 0,0 s00 | 10 b0 0,0 s00"},
        // middle
        {"1b 5b 3c 31 3b 31 3b 31 4d 1b 5b 3c 31 3b 31 3b 31 6d", "20 b4 0,0 s00 | 40 b0 0,0 s00"},
        // motion with no button, then a drag with the left held
        {"1b 5b 3c 33 35 3b 38 30 3b 32 35 4d", "01 b0 632,192 s00"},
        {"1b 5b 3c 30 3b 32 3b 32 4d 1b 5b 3c 33 32 3b 35 3b 32 4d 1b 5b 3c 30 3b 35 3b 32 6d",
         "03 b1 8,8 s00 | 01 b1 32,8 s00 | 04 b0 32,8 s00"},
        // modifiers: Shift, Ctrl, Alt as the report says
        {"1b 5b 3c 34 3b 32 3b 32 4d", "03 b1 8,8 s02"},
        {"1b 5b 3c 31 36 3b 32 3b 32 4d", "03 b1 8,8 s04"},
        {"1b 5b 3c 38 3b 32 3b 32 4d", "03 b1 8,8 s08"},
        // outside the page (a larger terminal): held at its edge
        {"1b 5b 3c 33 35 3b 31 32 30 3b 34 30 4d", "01 b0 632,192 s00"},
        // the wheel is no int 33h event
        {"1b 5b 3c 36 34 3b 35 3b 35 4d", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(deliver(c.bytes), c.calls) << c.bytes;
}

// SGR 64 is the wheel up (-1, high byte FF), 65 down (+1); the report's
// position and modifiers come along.
TEST(KeyDecodeMouse, WheelReportsToEvents) {
    struct Case {
        const char* bytes;
        const char* calls;
    };
    const Case cases[] = {
        {"1b 5b 3c 36 35 3b 31 3b 31 4d", "80 b256 0,0 s00"},
        {"1b 5b 3c 36 34 3b 31 3b 31 4d", "80 b65280 0,0 s00"},
        {"1b 5b 3c 36 35 3b 35 3b 33 4d", "01 b0 32,16 s00 | 80 b256 32,16 s00"},
        {"1b 5b 3c 38 31 3b 31 3b 31 4d", "80 b256 0,0 s04"},                         // Ctrl+wheel down
        {"1b 5b 3c 30 3b 31 3b 31 4d 1b 5b 3c 36 35 3b 31 3b 31 4d", "02 b1 0,0 s00 | 80 b257 0,0 s00"},
        {"1b 5b 3c 36 36 3b 31 3b 31 4d 1b 5b 3c 36 37 3b 31 3b 31 4d", ""},    // sideways
        {"1b 5b 3c 31 32 38 3b 31 3b 31 4d", ""},                                // button 8
        {"1b 5b 3c 36 35 3b 31 3b 31 6d", ""},                                   // no wheel "release"
        {"1b 5b 4d 61 21 21", "80 b256 0,0 s00"},                                 // X10 form, down
    };
    for (const Case& c : cases) EXPECT_EQ(deliver(c.bytes, true), c.calls) << c.bytes;
}

TEST(KeyDecodeMouse, WheelNotchesQueuedAddUp) {
    std::string hex;
    for (int i = 0; i < 3; ++i) hex += " 1b 5b 3c 36 35 3b 31 3b 31 4d";  // 3 down
    hex += " 1b 5b 3c 36 34 3b 32 3b 31 4d";                            // 1 up
    hex += " 1b 5b 3c 38 30 3b 32 3b 31 4d";                            // Ctrl+up
    std::vector<uint8_t> bytes = keytable::hexBytes(hex);
    std::deque<pc::InputEvent> queue;
    for (const pc::InputEvent& e : pc::decodeAll(bytes.data(), bytes.size())) pc::queueInput(queue, e);
    std::vector<int> got;
    for (const pc::InputEvent& e : queue) got.push_back(e.kind == pc::InputEvent::Kind::wheel ? e.wheel : 99);
    EXPECT_EQ(got, (std::vector<int>{3, -1, -1}));
}

TEST(KeyDecodeMouse, KeysCarryTheirShiftState) {
    pc::setProfile(pc::Profile{});
    pc::resetMachine();
    const std::pair<const char*, uint16_t> cases[] = {
        {"1b 5b 31 3b 32 44", 0x0002}, {"1b 5b 31 3b 35 44", 0x0004}, {"1b 78", 0x0008}, {"61", 0x0000},
    };
    for (const auto& [hex, shift] : cases) {
        std::vector<uint8_t> bytes = keytable::hexBytes(hex);
        for (const pc::InputEvent& e : pc::decodeAll(bytes.data(), bytes.size())) pc::deliverInput(e, 25);
        EXPECT_EQ(pc::bios::shiftFlags() & 0x0F, shift) << hex;
        uint16_t key = 0;
        EXPECT_TRUE(pc::bios::peekKey(key)) << hex;
        pc::bios::readKey();
    }
}

TEST(KeyDecodeMouse, MotionRunsAreCutToTheirLastReport) {
    // press at 1,1; drag through 2..6; release; motion with no button 7..9; a key
    std::string hex = "1b 5b 3c 30 3b 31 3b 31 4d";
    for (int c = 2; c <= 6; ++c) hex += " 1b 5b 3c 33 32 3b 3" + std::to_string(c) + " 3b 31 4d";
    hex += " 1b 5b 3c 30 3b 36 3b 31 6d";
    for (int c = 7; c <= 9; ++c) hex += " 1b 5b 3c 33 35 3b 3" + std::to_string(c) + " 3b 31 4d";
    hex += " 61";
    std::vector<uint8_t> bytes = keytable::hexBytes(hex);
    std::deque<pc::InputEvent> queue;
    for (const pc::InputEvent& e : pc::decodeAll(bytes.data(), bytes.size())) pc::queueInput(queue, e);
    std::vector<std::string> got;
    for (const pc::InputEvent& e : queue) {
        char buf[32];
        if (e.kind == pc::InputEvent::Kind::mouse) std::snprintf(buf, sizeof buf, "m%d b%d", e.col, e.buttons);
        else std::snprintf(buf, sizeof buf, "k%02X", e.ascii);
        got.push_back(buf);
    }
    // Every button change stays where it happened; of each run of motions only the end.
    EXPECT_EQ(got, (std::vector<std::string>{"m0 b1", "m5 b1", "m5 b0", "m8 b0", "k61"}));
}

TEST(KeyDecodeMouse, ConsoleTextForTheNormalScreen) {
    const char text[] = "mvqn.ini missing\r\n\xC9\xCD\xBB \x07\x1A\tend";
    EXPECT_EQ(pc::consoleUtf8(text, sizeof text - 1), "mvqn.ini missing\r\n\u2554\u2550\u2557 \tend");
}

}  // namespace
