// Recognising the driver's line in config.sys and composing the new one.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "installer/configsys.h"
#include "installer/fixedstr.h"
#include "installer/state.h"

namespace trevanic {
namespace {

// The lines are given without their line ends. driverLineNo counts from 1, and 0 means that no
// line was accepted.
struct LineCase {
    const char* name;
    std::vector<std::string> lines;
    bool microChannel;
    uint16_t driverLineNo;
    const char* newLine;
};

// A rejected line still leaves the values read before the fault: /A=330 /X=1 is refused, yet 330
// reaches the new line. A bad file name is refused before any switch, so its /A is lost. Without
// /W the line gets 105 if a usable /H was found and 103 if not, and a given /W=103 turns /H=8 into
// the full list. The & marks the chosen entry; in 4:40&:12& the mark on 40 does not count, so the
// third entry gets it. The long path has 3 + 60 + 1 + 11 = 75 characters, over the limit of 64.
const LineCase kCases[] = {
    {"no_driver_line", {"FILES=30", "BUFFERS=20"}, false, 0,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30"},
    {"lowercase_with_blanks", {"FILES=30", "device = c:\\scan\\torvel.sys /a=2a0 /i=5 /d=3", "BREAK=ON"}, false, 2,
     "DEVICE=C:\\TORVELD.SYS /A=2a0/I=5/D=3/H=4:8&:12:16/W=103/T=30"},
    {"leading_blank_rejects", {"  DEVICE=C:\\TORVELD.SYS /A=330"}, false, 0,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30"},
    {"devicehigh_rejects", {"DEVICEHIGH=C:\\TORVELD.SYS /A=330"}, false, 0,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30"},
    {"later_of_two_wins", {"DEVICE=C:\\TORVELD.SYS /A=2A0/D=3", "DOS=HIGH", "DEVICE=D:\\X\\TORVELD.SYS /A=340"},
     false, 3, "DEVICE=C:\\TORVELD.SYS /A=340/I=3/D=3/H=4:8&:12:16/W=103/T=30"},
    {"irq_7_one_digit", {"DEVICE=C:\\TORVELD.SYS /I=7"}, false, 1,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=7/D=1/H=4:8&:12:16/W=103/T=30"},
    {"irq_11_two_digits", {"DEVICE=C:\\TORVELD.SYS /I=11"}, false, 1,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=11/D=1/H=4:8&:12:16/W=103/T=30"},
    {"h_single_value_marked", {"DEVICE=C:\\TORVELD.SYS /H=4&"}, false, 1,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=8/W=105/T=30"},
    {"w_103_forces_list", {"DEVICE=C:\\TORVELD.SYS /H=8 /W=103"}, false, 1,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30"},
    {"h_list_keeps_res", {"DEVICE=C:\\TORVELD.SYS /H=4:8:12&:16/W=105"}, false, 1,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8:12&:16/W=105/T=30"},
    {"t_is_always_replaced", {"DEVICE=C:\\TORVELD.SYS /H=8/W=1A2/T=45"}, false, 1,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=8/W=1A2/T=30"},
    {"mca_has_no_a_i_d", {"DEVICE=C:\\TORVELD.SYS /A=2A0/I=5/D=3"}, true, 1,
     "DEVICE=C:\\TORVELD.SYS /H=4:8&:12:16/W=103/T=30"},
    {"rejected_keeps_values", {"DEVICE=C:\\TORVELD.SYS /A=330 /X=1"}, false, 0,
     "DEVICE=C:\\TORVELD.SYS /A=330/I=3/D=1/H=4:8&:12:16/W=103/T=30"},
    {"text_after_rejects", {"DEVICE=C:\\TORVELD.SYS /D=3 junk"}, false, 0,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=3/H=4:8&:12:16/W=103/T=30"},
    {"tab_is_not_a_switch", {"DEVICE=C:\\TORVELD.SYS\t/A=2A0"}, false, 0,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30"},
    {"name_begins_torvel", {"DEVICE=TORVELX.SYS"}, false, 1,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30"},
    {"short_name_rejects", {"DEVICE=C:\\TORVE.SYS /A=330"}, false, 0,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30"},
    {"dir_name_not_counted", {"DEVICE=C:\\TORVELD\\SCAN.SYS /A=330"}, false, 0,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30"},
    // Outcomes chosen where nothing else is settled.
    {"extra_digits_dropped", {"DEVICE=C:\\TORVELD.SYS /A=2A00/I=0005/D=33/H=8/W=123456"}, false, 1,
     "DEVICE=C:\\TORVELD.SYS /A=2A0/I=0/D=3/H=8/W=1234/T=30"},
    {"empty_value_kept_old", {"DEVICE=C:\\TORVELD.SYS /A /I= /D=3"}, false, 1,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=3/H=4:8&:12:16/W=103/T=30"},
    {"h_without_equals", {"DEVICE=C:\\TORVELD.SYS /H8"}, false, 1,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30"},
    {"mark_above_range", {"DEVICE=C:\\TORVELD.SYS /H=4:40&:12&/W=1"}, false, 1,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8:12&:16/W=1/T=30"},
    {"mark_below_range", {"DEVICE=C:\\TORVELD.SYS /H=2&:8/W=1"}, false, 1,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=1/T=30"},
    {"path_over_64_rejects",
     {"DEVICE=C:\\" + std::string(60, 'D') + "\\TORVELD.SYS /A=330"}, false, 0,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30"},
    // A 1Eh or NUL byte inside the line is one of its characters, not its end.
    {"byte_1e_rejects", {"DEVICE=C:\\TORVELD.SYS /A=330/D=3\x1e REM keep this"}, false, 0,
     "DEVICE=C:\\TORVELD.SYS /A=330/I=3/D=3/H=4:8&:12:16/W=103/T=30"},
    {"nul_rejects", {std::string("DEVICE=C:\\TORVELD.SYS /D=3\0 REM", 31)}, false, 0,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=3/H=4:8&:12:16/W=103/T=30"},
    {"nul_ends_no_path", {std::string("DEVICE=C:\\TORVELD.SYS\0/A=330", 29)}, false, 0,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30"},
    {"byte_1e_in_h_list", {"DEVICE=C:\\TORVELD.SYS /H=4:8\x1e&"}, false, 0,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=105/T=30"},
    {"nul_before_h_equals", {std::string("DEVICE=C:\\TORVELD.SYS /HFIL\0=8", 30)}, false, 0,
     "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class DriverLine : public ::testing::TestWithParam<LineCase> {};

// Repeats by hand what reading config.sys does, without any file. IsDriverLine is more than a
// test: it stores the switches it reads in installerState, where the two calls after the loop pick
// them up.
TEST_P(DriverLine, Rebuild) {
    const LineCase& c = GetParam();
    resetInstallerState();
    InstallerState& st = installerState;
    // The new line takes its path from here, so the directory in the old driver line has no effect
    // on it.
    strAssign(st.driverDir, "C:\\");
    st.microChannel = c.microChannel;
    for (const std::string& text : c.lines) {
        AppendConfigLine(text.data(), text.size());
        // The line is appended first, so lineCount is already its own number. A later match
        // overwrites an earlier one.
        if (IsDriverLine(text.data(), text.size())) st.driverLineNo = st.lineCount;
    }
    ApplySettingDefaults();
    BuildDeviceLine();
    EXPECT_EQ(st.driverLineNo, c.driverLineNo);
    EXPECT_STREQ(st.newDeviceLine, c.newLine);
    FreeConfigLines();
}

// The case names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(, DriverLine, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// "DEVICE=", the 41-character directory, the file name and a blank take 60 characters, which
// leaves 15 of the 75 for switches. The compared prefix is 47 long: "DEVICE=" and the directory
// without its last backslash.
TEST(DeviceLine, LongLineIsCutToCapacity) {
    resetInstallerState();
    InstallerState& st = installerState;
    strAssign(st.driverDir, "C:\\A_LONG_DIRECTORY_NAME\\AND_ANOTHER_ONE\\");
    strAssign(st.settings.tValue, "30");
    strAssign(st.settings.wValue, "105");
    BuildDeviceLine();
    EXPECT_EQ(strLength(st.newDeviceLine), 75u);
    EXPECT_EQ(std::string(st.newDeviceLine).substr(0, 47), "DEVICE=C:\\A_LONG_DIRECTORY_NAME\\AND_ANOTHER_ONE");
}

// No defaults are applied here, so this shows the parser's own output. Letters keep their case,
// while a one-digit interrupt is stored with a leading zero: 5 becomes "05". The found flags for W
// and H stay false because the line lacks those switches.
TEST(DeviceLine, LowercaseGivesValuesAsTyped) {
    resetInstallerState();
    const std::string text = "device = c:\\scan\\torvel.sys /a=2a0 /i=5 /d=3";
    ASSERT_TRUE(IsDriverLine(text.data(), text.size()));
    const ScannerSettings& s = installerState.settings;
    EXPECT_STREQ(s.address, "2a0");
    EXPECT_STREQ(s.irq, "05");
    EXPECT_STREQ(s.dma, "3");
    EXPECT_TRUE(s.foundA && s.foundI && s.foundD);
    EXPECT_FALSE(s.foundW || s.foundH);
}

// hStyle is 1 for a list and 0 for a single value. A marked entry gives its position counted from
// 1 as the resolution, so 4:8:12:16& gives 4.
struct ResCase {
    const char* h;
    bool foundH;
    int hStyle, resolution;
};

TEST(DeviceLine, ResolutionLists) {
    const ResCase cases[] = {
        {"/H=4:8&:12:16", true, 1, 2}, {"/H=8", true, 0, 2}, {"/H=4&", true, 0, 1},
        {"/H=4:8:12:16&", true, 1, 4}, {"/H=A", false, 0, 2}, {"/H=", false, 0, 2},
    };
    for (const ResCase& c : cases) {
        resetInstallerState();
        // A value that no case expects, so a 2 below must have been set by the parser. Even /H=
        // and /H=A do this, although they leave foundH false and the line is still accepted.
        installerState.settings.resolution = 3;
        std::string line = std::string("DEVICE=TORVELD.SYS ") + c.h;
        EXPECT_TRUE(IsDriverLine(line.data(), line.size())) << c.h;
        const ScannerSettings& s = installerState.settings;
        EXPECT_EQ(s.foundH, c.foundH) << c.h;
        EXPECT_EQ(s.hStyle, c.hStyle) << c.h;
        EXPECT_EQ(s.resolution, c.resolution) << c.h;
    }
}

// The first kLineTextCap characters go into text, followed by the end mark, and the others into
// rest. The length covers text and its mark but not rest, so code that copies a line must add rest
// itself.
TEST(ConfigLines, LongLineKeepsEveryCharacter) {
    resetInstallerState();
    std::string text(300, 'x');
    ConfigLine* l = AppendConfigLine(text.data(), text.size());
    EXPECT_EQ(l->length, kLineTextCap + 1);
    EXPECT_EQ(l->text[kLineTextCap], kLineEnd);
    EXPECT_EQ(std::string(l->text, kLineTextCap) + l->rest, text);
    // This frees the line that l points to, so the checks on l have to come before it.
    FreeConfigLines();
    EXPECT_EQ(installerState.configLines, nullptr);
    EXPECT_EQ(installerState.lineCount, 0);
}

}  // namespace
}  // namespace trevanic
