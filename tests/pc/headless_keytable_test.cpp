// The script's key names give the same BIOS pairs as the measured key table
// that the terminal host decodes from, so both hosts type the same keys.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "pc/host/keynames.h"

namespace {

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream ss(line);
    std::string f;
    while (std::getline(ss, f, '\t')) out.push_back(f);
    return out;
}

// "Keypad 7" -> "KP7", "Shift+Keypad Enter" -> "Shift+KPEnter".
std::string scriptName(std::string name) {
    size_t kp = name.find("Keypad ");
    if (kp != std::string::npos) name = name.substr(0, kp) + "KP" + name.substr(kp + 7);
    return name;
}

TEST(HeadlessKeyTable, EveryKeyOfTheMeasuredTableGivesItsBiosPair) {
    if (std::string(SHARED_DIR).empty()) GTEST_SKIP() << "shared data directory not found when configuring";
    std::ifstream f(std::string(SHARED_DIR) + "/data/terminal-keys.tsv");
    ASSERT_TRUE(f.is_open()) << "terminal-keys.tsv not found";
    std::string line;
    std::getline(f, line);  // header
    int checked = 0;
    while (std::getline(f, line)) {
        std::vector<std::string> c = fields(line);
        ASSERT_GE(c.size(), 7u) << line;
        std::string name = c[0];
        size_t paren = name.find(" (");
        if (paren != std::string::npos) {
            // "Shift+1 (!)" is Shift+1; "Ctrl+2 (Ctrl+@)" repeats a key listed alone.
            if (name.find("(Ctrl+") != std::string::npos) continue;
            name = name.substr(0, paren);
        }
        pc::keys::Stroke s;
        ASSERT_TRUE(pc::keys::parseKeyName(scriptName(name), s)) << name;
        if (c[4] == "-") {
            EXPECT_FALSE(s.produces) << name;
        } else {
            EXPECT_TRUE(s.produces) << name;
            EXPECT_EQ(s.ascii, std::stoi(c[4], nullptr, 16)) << name;
            EXPECT_EQ(s.scan, std::stoi(c[5], nullptr, 16)) << name;
        }
        EXPECT_EQ(s.shift, std::stoi(c[6], nullptr, 16)) << name;
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no key rows read";
}

}  // namespace
