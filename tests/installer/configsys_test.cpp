// Reading config.sys and writing it back with the new driver line.
#include <set>
#include <string>
#include <vector>

#include "installer/configsys.h"
#include "installer_fixture.h"

namespace {

using trevanic::installerState;

// The line expected when config.sys gives no settings: ApplySettingDefaults fills in every value,
// so cases that set nothing can share it. Cases that do set values spell out the whole line.
const std::string kDefault = "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=1/H=4:8&:12:16/W=103/T=30";
const std::string kCrLf = "\r\n";

// Adds the installer's full read, default and write sequence to the shared fixture, whose c is the
// directory behind drive C:.
class ConfigSysTest : public InstallerTest {
protected:
    // The order matters: defaults go in only after the read has taken what the file sets, and the
    // device line is built from the merged settings. A failed read returns before anything is
    // written.
    bool readAndWrite() {
        if (!trevanic::ReadConfigSys()) return false;
        trevanic::ApplySettingDefaults();
        trevanic::BuildDeviceLine();
        return trevanic::WriteConfigSys();
    }
};

// With exists false no config.sys is put down and before is empty. It still serves as the expected
// config.old, because a missing file ends up with an empty backup.
struct WriteCase {
    const char* name;
    bool exists;
    std::string before, after;
};

TEST_F(ConfigSysTest, WritesTheNewFileExactly) {
    // In in_place, /a=2a0, /i=5 and /d=3 survive with the value's own case, the path becomes
    // C:\TORVELD.SYS, and H, W and T come from the defaults. In later_of_two the settings add up
    // over both lines, 330 from the first and 3 from the second, but only the second line is
    // rewritten. Text after a 1Ah byte is dropped, and one new 1Ah ends each result.
    const WriteCase cases[] = {
        {"missing", false, "", kDefault + "\r\n\x1a"},
        {"lf_ends_and_no_last_end", true, "FILES=30\nBUFFERS=20", "FILES=30\r\nBUFFERS=20\r\n" + kDefault + "\r\n\x1a"},
        {"lone_cr_and_ctrl_z", true, "A\rB\r\n\x1aJUNK\r\n", "A\r\nB\r\n" + kDefault + "\r\n\x1a"},
        {"in_place", true, "FILES=30\r\ndevice = c:\\scan\\torvel.sys /a=2a0 /i=5 /d=3\r\nBREAK=ON\r\n",
         "FILES=30\r\nDEVICE=C:\\TORVELD.SYS /A=2a0/I=5/D=3/H=4:8&:12:16/W=103/T=30\r\nBREAK=ON\r\n\x1a"},
        {"later_of_two", true, "DEVICE=C:\\TORVELD.SYS /A=330\r\nDEVICE=C:\\OLD\\TORVELD.SYS /D=3\r\n",
         "DEVICE=C:\\TORVELD.SYS /A=330\r\nDEVICE=C:\\TORVELD.SYS /A=330/I=3/D=3/H=4:8&:12:16/W=103/T=30\r\n\x1a"},
        {"blank_before_device_stays", true, " DEVICE=C:\\TORVELD.SYS\n",
         " DEVICE=C:\\TORVELD.SYS\r\n" + kDefault + "\r\n\x1a"},
        {"long_line_kept_whole", true, "REM " + std::string(400, 'x') + "\r\nFILES=9\r\n",
         "REM " + std::string(400, 'x') + "\r\nFILES=9\r\n" + kDefault + "\r\n\x1a"},
        {"nul_and_1e_bytes_kept", true, std::string("REM a\0b\x1e" "c\r\n", 11),
         std::string("REM a\0b\x1e" "c\r\n", 11) + kDefault + "\r\n\x1a"},
        // The driver's line with a 1Eh or NUL byte inside is not the driver's
        // line: it stays whole and the new one is appended.
        {"driver_line_with_1e", true, "DEVICE=C:\\TORVELD.SYS /A=330/D=3\x1e REM keep this\r\n",
         "DEVICE=C:\\TORVELD.SYS /A=330/D=3\x1e REM keep this\r\n"
         "DEVICE=C:\\TORVELD.SYS /A=330/I=3/D=3/H=4:8&:12:16/W=103/T=30\r\n\x1a"},
        {"driver_line_with_nul", true, std::string("DEVICE=C:\\TORVELD.SYS /D=3\0 REM\n", 32),
         std::string("DEVICE=C:\\TORVELD.SYS /D=3\0 REM\r\n", 33) +
             "DEVICE=C:\\TORVELD.SYS /A=280/I=3/D=3/H=4:8&:12:16/W=103/T=30\r\n\x1a"},
        {"empty_lines", true, "\r\n\n\r", "\r\n\r\n\r\n" + kDefault + "\r\n\x1a"},
    };
    for (const WriteCase& k : cases) {
        std::error_code ec;
        // The cases share one directory, so leftovers of the previous one must go first. The error
        // code overload keeps a file that isn't there from throwing.
        for (const char* f : {"config.sys", "config.old", "TRCONFIG.TMP"}) fs::remove(c / f, ec);
        if (k.exists) put(c / "config.sys", k.before);
        start("", "");
        ASSERT_TRUE(readAndWrite()) << k.name;
        EXPECT_EQ(slurp(c / "config.sys"), k.after) << k.name;
        EXPECT_TRUE(fs::exists(c / "config.old")) << k.name;
        EXPECT_EQ(slurp(c / "config.old"), k.before) << k.name;
        EXPECT_FALSE(fs::exists(c / "TRCONFIG.TMP")) << k.name;
    }
}

// The flags describe the disk after a failed write. Both sysKept and sysIsOld are about the same
// old text, first under its own name and then under the backup's.
struct FaultCase {
    const char* faults;
    bool sysKept;       // config.sys still holds the old text
    bool oldKept;       // the earlier config.old is still there
    bool tmpLeft;       // TRCONFIG.TMP remains
    bool sysIsOld;      // config.old now holds the old config.sys
};

TEST_F(ConfigSysTest, FailuresLeaveKnownFiles) {
    const std::string sys = "FILES=30\r\n", earlier = "an older backup\r\n";
    // The write makes the temporary file, removes the earlier backup, renames config.sys to
    // config.old, then renames the temporary file to config.sys. So remove#1 still leaves the
    // earlier backup, while rename#1 comes too late for it. A failing rename#2 calls for a third
    // rename that restores config.sys; if that fails too, config.sys is missing and its text is in
    // config.old.
    const FaultCase cases[] = {
        {"create=5", true, true, false, false},
        {"write=5", true, true, false, false},
        {"diskfull=20", true, true, false, false},
        {"close=5", true, true, false, false},
        {"remove#1=5", true, true, false, false},
        {"rename#1=5", true, false, false, false},
        {"rename#2=5", true, false, false, false},  // config.sys is put back
        {"rename#2=5,rename#3=5", false, false, true, true},  // nor that: both texts stay
    };
    for (const FaultCase& k : cases) {
        std::error_code ec;
        fs::remove(c / "TRCONFIG.TMP", ec);
        put(c / "config.sys", sys);
        put(c / "config.old", earlier);
        start("", "");
        ASSERT_TRUE(trevanic::ReadConfigSys()) << k.faults;
        trevanic::ApplySettingDefaults();
        trevanic::BuildDeviceLine();
        // Set only after the read, so that the rule strikes the write alone.
        ASSERT_TRUE(pc::dos::faults::configure(k.faults)) << k.faults;
        EXPECT_FALSE(trevanic::WriteConfigSys()) << k.faults;
        pc::dos::faults::configure("");
        // The host holds what DOS says from the program's next path call on.
        EXPECT_EQ(pc::dos::getAttributes("C:\\config.sys") >= 0, k.sysKept) << k.faults;
        // The existence test comes first so that a missing file counts as not kept.
        EXPECT_EQ(fs::exists(c / "config.sys") && slurp(c / "config.sys") == sys, k.sysKept) << k.faults;
        EXPECT_EQ(fs::exists(c / "config.old") && slurp(c / "config.old") == earlier, k.oldKept) << k.faults;
        EXPECT_EQ(fs::exists(c / "TRCONFIG.TMP"), k.tmpLeft) << k.faults;
        EXPECT_EQ(fs::exists(c / "config.old") && slurp(c / "config.old") == sys, k.sysIsOld) << k.faults;
        // When both renames fail, the temporary file is the only copy of the new text, so it must
        // be complete.
        if (k.tmpLeft) {
            EXPECT_EQ(slurp(c / "TRCONFIG.TMP"), sys + kDefault + "\r\n\x1a") << k.faults;
        }
    }
}

// The boot drive's files keep the spelling the host gave them: the new
// config.sys takes the old one's entry and config.old an earlier one's.
TEST_F(ConfigSysTest, RewriteKeepsTheHostSpelling) {
    const struct {
        const char* sys;
        const char* old;     // an earlier backup ("" none)
        const char* backup;  // the backup's host name afterwards
    } cases[] = {
        {"CONFIG.SYS", "", "config.old"},
        {"CONFIG.SYS", "CONFIG.OLD", "CONFIG.OLD"},
        {"Config.Sys", "Config.Old", "Config.Old"},
        {"config.sys", "config.old", "config.old"},
    };
    for (const auto& k : cases) {
        // Names here differ only in case, and a case-sensitive host would keep files of earlier
        // cases beside the new ones.
        fs::remove_all(c);
        fs::create_directories(c);
        put(c / k.sys, "FILES=30\r\n");
        if (k.old[0]) put(c / k.old, "earlier\r\n");
        start("", "");
        ASSERT_TRUE(readAndWrite()) << k.sys;
        pc::dos::getAttributes("C:\\");  // the installer goes on
        // Comparing the whole set of names also catches a leftover temporary file or a second
        // spelling of the same name.
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(c)) names.insert(e.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{k.sys, k.backup})) << k.sys;
        EXPECT_EQ(slurp(c / k.sys), "FILES=30\r\n" + kDefault + "\r\n\x1a") << k.sys;
        EXPECT_EQ(slurp(c / k.backup), "FILES=30\r\n") << k.sys;
    }
}

// A missing config.sys is created by the read, which is why a create fault makes it fail. The
// file's existence must be the same afterwards as before.
TEST_F(ConfigSysTest, ReadFailsWithoutAFile) {
    struct Case {
        bool exists;
        const char* faults;
    } cases[] = {{true, "open=5"}, {false, "create=5"}, {true, "seek=5"}};
    for (const Case& k : cases) {
        std::error_code ec;
        fs::remove(c / "config.sys", ec);
        if (k.exists) put(c / "config.sys", "FILES=30\r\n");
        start(k.faults, "");
        EXPECT_FALSE(trevanic::ReadConfigSys()) << k.faults;
        EXPECT_EQ(fs::exists(c / "config.sys"), k.exists) << k.faults;
    }
}

TEST_F(ConfigSysTest, ReadFindsTheLastDriverLine) {
    put(c / "config.sys", "DEVICE=TORVELD.SYS\r\nFILES=30\nDEVICE=C:\\TORVELD.SYS /I=11\rBREAK=ON");
    ASSERT_TRUE(trevanic::ReadConfigSys());
    EXPECT_EQ(installerState.lineCount, 4);
    EXPECT_EQ(installerState.driverLineNo, 3);
    EXPECT_STREQ(installerState.configPath, "C:\\config.sys");
    EXPECT_STREQ(installerState.settings.irq, "11");
    const trevanic::ConfigLine* l = installerState.configLines;
    std::string texts;
    for (int n = 1; l != nullptr; l = l->next, ++n) {
        EXPECT_EQ(l->number, n);
        texts += std::string(l->text, l->length) + "|";
    }
    // Each stored line ends in 1Eh in place of its line end, even the last, which had none, and
    // length counts that byte.
    EXPECT_EQ(texts, "DEVICE=TORVELD.SYS\x1e|FILES=30\x1e|DEVICE=C:\\TORVELD.SYS /I=11\x1e|BREAK=ON\x1e|");
}

// Every DOS call of the write, made to fail in turn, and a full disk at
// every byte count: config.sys is always the old file or the whole new one,
// and config.old never holds anything but a previous file.
TEST_F(ConfigSysTest, EveryFaultKeepsABootFile) {
    // Longer than the text layer's buffer, so the file takes several writes.
    std::string sys;
    for (int i = 0; i < 40; ++i) sys += "REM line " + std::to_string(i) + " of the old file\r\n";
    sys += "DEVICE=C:\\TORVELD.SYS /A=330/D=3\r\nBREAK=ON\r\n";
    // Only the driver line and the closing 1Ah differ from the old text: A=330 and D=3 are kept,
    // the rest are defaults.
    const std::string fresh = sys.substr(0, sys.find("DEVICE=")) +
                              "DEVICE=C:\\TORVELD.SYS /A=330/I=3/D=3/H=4:8&:12:16/W=103/T=30\r\nBREAK=ON\r\n\x1a";
    const std::string earlier = "an older backup\r\n";
    std::vector<std::string> rules;
    for (const char* op : {"create", "open", "write", "close", "remove", "rename", "seek", "getAttributes"})
        for (int n = 1; n <= 6; ++n) rules.push_back(std::string(op) + "#" + std::to_string(n) + "=5");
    // The last count equals the size of the new file, so there it just fits and the write can
    // succeed.
    for (size_t n = 0; n <= fresh.size(); ++n) rules.push_back("diskfull=" + std::to_string(n));
    // Each backup round must fail for every disk size below the full one, plus at least eight more
    // times.
    int failures = 0;
    for (bool backup : {false, true})
        for (const std::string& rule : rules) {
            std::error_code ec;
            for (const char* f : {"config.old", "TRCONFIG.TMP"}) fs::remove(c / f, ec);
            put(c / "config.sys", sys);
            if (backup) put(c / "config.old", earlier);
            start("", "");
            ASSERT_TRUE(trevanic::ReadConfigSys());
            trevanic::ApplySettingDefaults();
            trevanic::BuildDeviceLine();
            ASSERT_TRUE(pc::dos::faults::configure(rule)) << rule;
            // May well succeed: a rule such as create#6 does nothing if the write makes fewer such
            // calls.
            bool written = trevanic::WriteConfigSys();
            pc::dos::faults::configure("");
            std::string what = rule + (backup ? " with a backup" : "");
            ASSERT_TRUE(fs::exists(c / "config.sys")) << what;
            std::string now = slurp(c / "config.sys");
            EXPECT_EQ(now, written ? fresh : sys) << what;
            if (fs::exists(c / "config.old")) {
                std::string old = slurp(c / "config.old");
                // The earlier backup may remain only if the write failed; after a success
                // config.old must hold the text just replaced.
                EXPECT_TRUE(old == sys || (!written && backup && old == earlier)) << what;
            } else {
                // No backup at all is acceptable only after a failure, for instance when the
                // earlier one was removed and the next rename failed.
                EXPECT_FALSE(written) << what;
            }
            EXPECT_FALSE(fs::exists(c / "TRCONFIG.TMP")) << what;
            if (!written) ++failures;
        }
    // Each operation fails at least once, and the disk is too small for all
    // but the last count.
    EXPECT_GE(failures, 2 * int(fresh.size() + 8));
}

}  // namespace
