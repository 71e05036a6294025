/*
 * Checks how the machine's profile is built from environment variables: the defaults, the accepted
 * spellings, and the message and exit status 2 that a bad value brings. Each test sets variables,
 * calls loadProfile() and reads the result through profile(). Environment, current directory and
 * profile belong to the whole process, so the fixture clears or restores them around each test and
 * gives it a temporary tree with directories to map as drives.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pc/profile.h"

namespace fs = std::filesystem;

namespace {

// Cleared before and after each test, so values from the caller's shell can't alter the results. A
// variable that a new test sets belongs in this list too, or it would leak into later tests.
const char* kVars[] = {"PC_DRIVES", "PC_ADAPTER", "PC_MODE", "PC_MOUSE", "PC_MCA", "PC_PIC_MASK",
                       "PC_FILES", "PC_LASTDRIVE", "PC_PATH", "PC_HOST", "PC_SCRIPT", "PC_SCREEN",
                       "PC_CONSOLE", "PC_FAULTS", "PC_MEMORY", "PC_PRINTER"};

class ProfileTest : public ::testing::Test {
protected:
    fs::path tmp;
    std::string savedPath;
    // Taken when the fixture is constructed, before a test body can change directory.
    fs::path savedCwd = fs::current_path();

    void SetUp() override {
        for (const char* v : kVars) unsetenv(v);
        // getenv gives null for an unset PATH, which a std::string can't be built from.
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        char tmpl[] = "/tmp/profile_test_XXXXXX";
        // mkdtemp writes the final name over the X's, so tmpl has to be a writable array and is
        // read only afterwards.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        tmp = tmpl;
        fs::create_directories(tmp / "c" / "BIN");
        fs::create_directories(tmp / "a");
    }
    void TearDown() override {
        for (const char* v : kVars) unsetenv(v);
        setenv("PATH", savedPath.c_str(), 1);
        // One test makes tmp the current directory, so the process steps out of it before the tree
        // is deleted.
        fs::current_path(savedCwd);
        fs::remove_all(tmp);
        pc::setProfile(pc::Profile{});
    }
};

TEST_F(ProfileTest, Defaults) {
    pc::loadProfile();
    const pc::Profile& p = pc::profile();
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(p.drives.size(), 1u);
    EXPECT_EQ(p.drives[0].letter, 'C');
    EXPECT_EQ(p.drives[0].root, cwd);
    EXPECT_EQ(p.adapter, pc::Adapter::vga);
    EXPECT_EQ(p.initialMode, 3);
    EXPECT_TRUE(p.mouse);
    EXPECT_FALSE(p.microChannel);
    EXPECT_EQ(p.picMask, 0xB8);
    EXPECT_EQ(p.files, 20);
    EXPECT_EQ(p.lastDrive, 3);
    EXPECT_EQ(p.memoryKiB, 0);
}

TEST_F(ProfileTest, ValuesFromTheEnvironment) {
    std::string c = (tmp / "c").string(), a = (tmp / "a").string();
    fs::current_path(tmp);
    // The letter is made upper case, the slash at the end is dropped, and "a" is resolved against
    // the current directory, which is tmp here.
    setenv("PC_DRIVES", ("c=" + c + "/;A=a").c_str(), 1);  // relative roots become absolute
    setenv("PC_ADAPTER", "ega-mono", 1);
    setenv("PC_MOUSE", "0", 1);
    setenv("PC_MCA", "1", 1);
    setenv("PC_PIC_MASK", "0xFC", 1);
    setenv("PC_FILES", "30", 1);
    setenv("PC_LASTDRIVE", "E", 1);
    setenv("PC_HOST", "headless", 1);
    setenv("PC_FAULTS", "write#2=5", 1);
    setenv("PC_MEMORY", "64", 1);
    setenv("PC_PRINTER", "/tmp/lpt", 1);
    setenv("PATH", ("/usr/bin:" + c + "/BIN:" + c + ":relative").c_str(), 1);
    pc::loadProfile();
    const pc::Profile& p = pc::profile();
    ASSERT_EQ(p.drives.size(), 2u);
    EXPECT_EQ(p.drives[0].letter, 'C');
    EXPECT_EQ(p.drives[0].root, c);
    EXPECT_EQ(p.drives[1].letter, 'A');
    EXPECT_EQ(p.drives[1].root, a);
    EXPECT_EQ(p.adapter, pc::Adapter::egaMono);
    // PC_MODE is not set: the monochrome adapter alone moves the initial mode from 3 to 7.
    EXPECT_EQ(p.initialMode, 7);
    EXPECT_FALSE(p.mouse);
    EXPECT_TRUE(p.microChannel);
    EXPECT_EQ(p.picMask, 0xFC);
    EXPECT_EQ(p.files, 30);
    EXPECT_EQ(p.lastDrive, 5);
    EXPECT_TRUE(p.headless);
    EXPECT_EQ(p.faults, "write#2=5");
    EXPECT_EQ(p.memoryKiB, 64);
    EXPECT_EQ(p.printerFile, "/tmp/lpt");
    // Host PATH entries are kept only where they lie on a mapped drive: c/BIN becomes C:\BIN and
    // the root itself C:\, while /usr/bin and the relative entry drop out. PC_PATH, set below,
    // replaces this whole list.
    EXPECT_EQ(p.dosPath, "C:\\BIN;C:\\");
    setenv("PC_PATH", "C:\\KALDOR", 1);
    pc::loadProfile();
    EXPECT_EQ(pc::profile().dosPath, "C:\\KALDOR");
}

// The highest letter counts, not the last one listed: "E=...;A=..." gives 5.
TEST_F(ProfileTest, LastDriveDefaultsToTheHighestMapped) {
    std::string c = (tmp / "c").string(), a = (tmp / "a").string();
    const struct {
        std::string drives;
        int lastDrive;
    } cases[] = {{"A=" + a, 1}, {"C=" + c, 3}, {"A=" + a + ";C=" + c, 3}, {"E=" + c + ";A=" + a, 5}};
    for (const auto& k : cases) {
        setenv("PC_DRIVES", k.drives.c_str(), 1);
        pc::loadProfile();
        EXPECT_EQ(pc::profile().lastDrive, k.lastDrive) << k.drives;
    }
}

// EXPECT_EXIT runs loadProfile() in a child process, so its exit doesn't end the test program. An
// empty message marks a value that must be accepted; that one is loaded in this process.
TEST_F(ProfileTest, BadValuesAreNamedAndEndTheRun) {
    std::string c = (tmp / "c").string();
    const struct {
        const char* var;
        std::string value;
        const char* message;
    } cases[] = {
        {"PC_DRIVES", "C:" + c, "is not LETTER=DIRECTORY"},
        {"PC_DRIVES", "C=" + c + "/missing", "is not a directory"},
        {"PC_DRIVES", "C=" + c + ";c=" + c, "drive C is mapped twice"},
        {"PC_ADAPTER", "herc", "must be mda, cga, ega, ega-mono or vga"},
        {"PC_MODE", "9", "must be a video mode 0 to 7"},
        {"PC_MODE", "7", ""},  // valid on the default VGA
        {"PC_MOUSE", "yes", "must be 0 or 1"},
        {"PC_MCA", "2", "must be 0 or 1"},
        {"PC_PIC_MASK", "1FF", "must be a hexadecimal byte"},
        {"PC_FILES", "7", "must be 8 to 255"},
        {"PC_FILES", "20x", "must be 8 to 255"},
        {"PC_LASTDRIVE", "B", ""},  // below the mapped drives: they stay usable
        {"PC_LASTDRIVE", "27", "must be 1 to 26 or a drive letter"},
        {"PC_HOST", "tty", "must be terminal or headless"},
        {"PC_FAULTS", "write#3", "PC_FAULTS: rule 'write#3' has no '='"},
        {"PC_MEMORY", "0", "must be the free memory in KiB, 1 to 600"},
        {"PC_MEMORY", "640", "must be the free memory in KiB, 1 to 600"},
    };
    for (const auto& k : cases) {
        setenv(k.var, k.value.c_str(), 1);
        // The pattern wants the variable's name ahead of the message. The PC_FAULTS message
        // already begins with the name, so nothing is put before it.
        if (*k.message)
            EXPECT_EXIT(pc::loadProfile(), ::testing::ExitedWithCode(2),
                        std::string(k.var == std::string("PC_FAULTS") ? "" : k.var) + ".*" + k.message)
                << k.var << "=" << k.value;
        else
            pc::loadProfile();
        // Unset again so that the next value is judged on its own.
        unsetenv(k.var);
    }
    // Each value here is valid alone; only the pair of adapter and mode is refused, so both must
    // be set.
    setenv("PC_ADAPTER", "cga", 1);
    setenv("PC_MODE", "7", 1);
    EXPECT_EXIT(pc::loadProfile(), ::testing::ExitedWithCode(2), "PC_MODE=7: a CGA has no mode 7");
    setenv("PC_ADAPTER", "mda", 1);
    setenv("PC_MODE", "3", 1);
    EXPECT_EXIT(pc::loadProfile(), ::testing::ExitedWithCode(2), "PC_MODE=3: a monochrome adapter has mode 7 only");
}

}  // namespace
