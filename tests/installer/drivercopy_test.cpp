// Copying the driver to the boot drive when the copy there is missing or older.
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "installer/drivercopy.h"
#include "installer/screenfile.h"
#include "installer_fixture.h"
#include "pc/dos.h"

namespace {

// Runs the installer's copy and wait routines on the fixture's machine, whose drives are temporary
// directories, then checks the resulting files, their DOS stamps and the text on the screen. Files
// go in with put() and outlive start(), which resets the machine and the installer and takes the
// faults and keys for the next run. Stamps and loaded screens therefore come after start().
// Leaving the program shows up as a pc::ProgramExit exception, whose status tells a chosen quit
// from a script that ran out of keys.
class DriverCopyTest : public InstallerTest {
protected:
    const std::string newDriver = "the new driver\r\n", oldDriver = "the old one\r\n";

    void SetUp() override {
        // The base SetUp sets d, so it has to run first.
        InstallerTest::SetUp();
        // Only the file's presence matters here. Its bytes do not start with the FF FF of a real
        // screen file, so tests that need screens drawn call loadShippedScreens().
        put(d / "TREVANIC.SCR", "present");
    }

    // Fills the screen table from the built file in memory, past the placeholder on D:. Call it
    // after start(), which resets the installer modules.
    void loadShippedScreens() {
        std::ifstream in(BINARY_DIR "/data/TREVANIC.SCR", std::ios::binary);
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(trevanic::LoadScreensFromBytes(b.data(), b.size()));
    }

    // Row r of the screen (UTF-8, so found by its line end).
    std::string row(int r) const {
        // Rows count from 1, so row(11) reads eleven lines and keeps the last. Offsets into the
        // result are bytes, so a multi-byte character moves the columns after it.
        std::istringstream in(host->screenText());
        std::string line;
        for (int i = 0; i < r; ++i) std::getline(in, line);
        return line;
    }

    // Reads the stamp through a DOS handle, while dateOf() asks the installer's own FileDate().
    static uint16_t timeOf(const char* path) {
        uint16_t time = 0, date = 0;
        int h = pc::dos::open(path, pc::dos::kOpenRead);
        EXPECT_GE(h, 0) << path;
        pc::dos::getFileTime(h, time, date);
        pc::dos::close(h);
        return time;
    }

    static uint16_t dateOf(const char* path) {
        uint16_t date = 0;
        EXPECT_TRUE(trevanic::FileDate(path, date)) << path;
        return date;
    }
};

struct DateCase {
    const char* name;
    bool installed;
    int year, month, day, hour;  // of the installed driver
    // True when the new driver ends up on C:, which includes the case with nothing installed.
    bool replaced;
};

// Only the date decides. Packed as DOS words, 12 May 1994 is 7340, 11 May is 7339 and 31 December
// 1993 is 7071, so both earlier ones are replaced although December has the higher month and day.
// A driver from 8:00 on the same day stays, though it is two hours older.
TEST_F(DriverCopyTest, CopiesOverMissingOrOlder) {
    // The new driver is of 12 May 1994, 10:00.
    const DateCase cases[] = {
        {"none_installed", false, 0, 0, 0, 0, true},
        {"older_day", true, 1994, 5, 11, 23, true},
        {"older_year", true, 1993, 12, 31, 12, true},
        {"same_day_earlier_hour", true, 1994, 5, 12, 8, false},
        {"newer", true, 1995, 1, 1, 0, false},
    };
    for (const DateCase& k : cases) {
        std::error_code ec;
        // The cases share one C: directory, so a driver or backup left by the case before would
        // change the result.
        for (const char* f : {"TORVELD.SYS", "TORVELD.OLD"}) fs::remove(c / f, ec);
        put(d / "TORVELD.SYS", newDriver);
        if (k.installed) put(c / "TORVELD.SYS", oldDriver);
        start("", "");
        // Stamping follows put(), because writing a file gives it a new time.
        stamp("D:\\TORVELD.SYS", dosDate(1994, 5, 12), dosTime(10, 0));
        if (k.installed) stamp("C:\\TORVELD.SYS", dosDate(k.year, k.month, k.day), dosTime(k.hour, 0));
        trevanic::InstallDriver();
        EXPECT_EQ(slurp(c / "TORVELD.SYS"), k.replaced ? newDriver : oldDriver) << k.name;
        // A backup appears only when an installed driver was replaced, not on a first install.
        EXPECT_EQ(fs::exists(c / "TORVELD.OLD"), k.installed && k.replaced) << k.name;
        if (k.installed && k.replaced) {
            EXPECT_EQ(slurp(c / "TORVELD.OLD"), oldDriver) << k.name;
        }
        // The copy carries the source's stamp instead of the time of copying. The next run then
        // finds equal dates and leaves the driver alone.
        if (k.replaced) {
            EXPECT_EQ(dateOf("C:\\TORVELD.SYS"), dosDate(1994, 5, 12)) << k.name;
            EXPECT_EQ(timeOf("C:\\TORVELD.SYS"), dosTime(10, 0)) << k.name;
        }
        if (k.installed && k.replaced) {
            EXPECT_EQ(dateOf("C:\\TORVELD.OLD"), dosDate(k.year, k.month, k.day)) << k.name;
            EXPECT_EQ(timeOf("C:\\TORVELD.OLD"), dosTime(k.hour, 0)) << k.name;
        }
        EXPECT_STREQ(trevanic::installerState.driverDir, "C:\\");
        const std::string copyLine = "  COPY   D:\\TORVELD.SYS    C:\\TORVELD.SYS  ";
        const std::string backupLine = "  COPY   C:\\TORVELD.SYS    C:\\TORVELD.OLD  ";
        // A single copy is reported on row 11. With a backup, that line takes row 11 and the
        // driver's copy moves to row 13, in the order the files are written.
        if (!k.replaced) {
            EXPECT_EQ(row(11).find("COPY"), std::string::npos) << k.name;
        } else if (!k.installed) {
            EXPECT_EQ(row(11).substr(0, copyLine.size()), copyLine) << k.name;
        } else {
            EXPECT_EQ(row(11).substr(0, backupLine.size()), backupLine) << k.name;
            EXPECT_EQ(row(13).substr(0, copyLine.size()), copyLine) << k.name;
        }
    }
}

TEST_F(DriverCopyTest, NoNewDriverNoCopy) {
    put(c / "TORVELD.SYS", oldDriver);
    trevanic::InstallDriver();
    EXPECT_EQ(slurp(c / "TORVELD.SYS"), oldDriver);
    EXPECT_FALSE(fs::exists(c / "TORVELD.OLD"));
}

TEST_F(DriverCopyTest, LargeFileCopiedWhole) {
    std::string big;
    // The low byte of i * 7 runs through all 256 values, among them 0, CR, LF and Ctrl-Z, so a
    // copy that treated the data as text would differ.
    for (int i = 0; i < 50000; ++i) big += char(i * 7);
    put(d / "BIG.BIN", big);
    EXPECT_TRUE(trevanic::CopyFile("D:\\BIG.BIN", "C:\\BIG.BIN"));
    EXPECT_EQ(slurp(c / "BIG.BIN"), big);
    // A missing source fails before a destination is created.
    EXPECT_FALSE(trevanic::CopyFile("D:\\NONE.BIN", "C:\\NONE.BIN"));
    EXPECT_FALSE(fs::exists(c / "NONE.BIN"));
}

TEST_F(DriverCopyTest, FailedCopyShowsBothPaths) {
    struct Case {
        const char* faults;
        // Enter and g both return to the caller with ok false, while Q leaves the program with
        // status 0.
        const char* key;
        bool quits;
    } cases[] = {{"create=5", "key Enter", false}, {"write=5", "key g", false}, {"create=5", "key Q", true}};
    for (const Case& k : cases) {
        put(d / "TORVELD.SYS", newDriver);
        start(k.faults, k.key);
        loadShippedScreens();
        // Starts true so that the false checked below must come from CopyShown().
        bool ok = true, quit = false;
        try {
            trevanic::CopyShown("D:\\TORVELD.SYS", "C:\\TORVELD.SYS", ok);
        } catch (const pc::ProgramExit& e) {
            quit = true;
            EXPECT_EQ(e.status, 0);
        }
        EXPECT_EQ(quit, k.quits) << k.faults << " " << k.key;
        if (quit) continue;
        EXPECT_FALSE(ok);
        // Each path is 14 characters long and starts at byte 18 of its row.
        EXPECT_EQ(row(5).substr(18, 14), "D:\\TORVELD.SYS") << k.faults;
        EXPECT_EQ(row(9).substr(18, 14), "C:\\TORVELD.SYS") << k.faults;
    }
}

// A copy cut off by a full disk or a failed write leaves no part-copied
// file: the destination is what it was (an old driver, older than the new
// one, or none), so the next run copies the driver again.
TEST_F(DriverCopyTest, FailedCopyLeavesNoPartialFile) {
    std::string big;
    for (int i = 0; i < 50000; ++i) big += char(i * 7);
    put(d / "BIG.BIN", big);
    for (const char* faults : {"diskfull=10", "write#2=5"}) {
        start(faults, "");
        EXPECT_FALSE(trevanic::CopyFile("D:\\BIG.BIN", "C:\\BIG.BIN")) << faults;
        EXPECT_FALSE(fs::exists(c / "BIG.BIN")) << faults;
    }
    put(d / "TORVELD.SYS", newDriver);
    put(c / "TORVELD.SYS", oldDriver);
    fs::last_write_time(c / "TORVELD.SYS", fs::last_write_time(d / "TORVELD.SYS") - std::chrono::hours(24 * 400));
    start("diskfull=20", "key Enter");  // room for the old driver's copy, not the new one
    loadShippedScreens();
    trevanic::InstallDriver();
    EXPECT_EQ(slurp(c / "TORVELD.OLD"), oldDriver) << "the old driver was saved first";
    EXPECT_EQ(slurp(c / "TORVELD.SYS"), oldDriver) << "and is still there whole";
    EXPECT_FALSE(fs::exists(c / "TORVELD.$$$"));
    start("", "");
    trevanic::InstallDriver();
    EXPECT_EQ(slurp(c / "TORVELD.SYS"), newDriver) << "the next run copies it";
}

// The copy is made beside the destination and takes its name only when it
// is complete and dated; whatever fails on the way, the destination's host
// entry holds the whole old file or the whole new one, under its spelling,
// and nothing else is left.
TEST_F(DriverCopyTest, CopyTakesTheNameOnlyWhenComplete) {
    std::string big;
    for (int i = 0; i < 50000; ++i) big += char(i * 13);
    const struct {
        const char* what;
        const char* hostName;  // of the destination before ("" none)
        const char* faults;
        bool copied;
        const char* leftover;  // a file a cut-off run left beside it ("" none)
        const char* oldAt;     // where the old driver is afterwards, if not under hostName
    } cases[] = {
        {"new", "", "", true, "", ""},
        {"over an old one", "TORVELD.SYS", "", true, "", ""},
        {"over one spelt otherwise", "torveld.sys", "", true, "", ""},
        {"over leftovers", "Torveld.Sys", "", true, "TORVELD.$$$", ""},
        {"over an aside left", "TORVELD.SYS", "", true, "TORVELD.$OL", ""},
        {"write fails", "TORVELD.SYS", "write#2=5", false, "", ""},
        {"disk full", "TORVELD.SYS", "diskfull=30000", false, "", ""},
        {"close fails", "TORVELD.SYS", "close#2=5", false, "", ""},
        {"step aside fails", "TORVELD.SYS", "rename#1=5", false, "", ""},
        {"the name not taken", "torveld.sys", "rename#2=5", false, "", ""},
        {"new, the name not taken", "", "rename#1=5", false, "", ""},
        // Two faults: as DOS has it, the old driver is left aside, whole.
        {"nor put back", "TORVELD.SYS", "rename#2=5,rename#3=5", false, "", "TORVELD.$OL"},
    };
    for (const auto& k : cases) {
        fs::remove_all(c);
        fs::create_directories(c);
        put(d / "BIG.BIN", big);
        const std::string host = k.hostName[0] ? k.hostName : "TORVELD.SYS";
        if (k.hostName[0]) put(c / host, oldDriver);
        if (k.leftover[0]) put(c / k.leftover, "cut off");
        start(k.faults, "");
        stamp("D:\\BIG.BIN", dosDate(1994, 5, 12), dosTime(10, 0));
        EXPECT_EQ(trevanic::CopyFile("D:\\BIG.BIN", "C:\\TORVELD.SYS"), k.copied) << k.what;
        pc::dos::faults::configure("");
        pc::dos::getAttributes("C:\\");  // the run goes on
        std::set<std::string> names, expected;
        for (const auto& e : fs::directory_iterator(c)) names.insert(e.path().filename().string());
        const std::string oldAt = k.oldAt[0] ? k.oldAt : host;
        if (k.copied || k.hostName[0]) expected.insert(k.copied ? host : oldAt);
        EXPECT_EQ(names, expected) << k.what;
        if (k.copied) {
            EXPECT_TRUE(slurp(c / host) == big) << k.what;
            EXPECT_EQ(dateOf("C:\\TORVELD.SYS"), dosDate(1994, 5, 12)) << k.what;
            EXPECT_EQ(timeOf("C:\\TORVELD.SYS"), dosTime(10, 0)) << k.what;
        } else if (k.hostName[0]) {
            EXPECT_EQ(slurp(c / oldAt), oldDriver) << k.what;
        }
    }
}

// A read-only driver is not copied over, as before.
TEST_F(DriverCopyTest, ReadOnlyDestinationRefused) {
    put(d / "TORVELD.SYS", newDriver);
    put(c / "TORVELD.SYS", oldDriver);
    fs::permissions(c / "TORVELD.SYS", fs::perms::owner_read | fs::perms::group_read);
    start("", "");
    EXPECT_FALSE(trevanic::CopyFile("D:\\TORVELD.SYS", "C:\\TORVELD.SYS"));
    EXPECT_EQ(slurp(c / "TORVELD.SYS"), oldDriver);
    EXPECT_FALSE(fs::exists(c / "TORVELD.$$$"));
    fs::permissions(c / "TORVELD.SYS", fs::perms::owner_all);
}

TEST_F(DriverCopyTest, NoScreenFileAsksAgain) {
    // The file is gone from the drive, but the screens are loaded into memory below so that the
    // prompt can still be drawn.
    fs::remove(d / "TREVANIC.SCR");
    put(d / "TORVELD.SYS", newDriver);
    // Neither key brings the file back, so the prompt returns after each one until the script has
    // no more keys.
    start("", "key Enter\nkey t");
    loadShippedScreens();
    bool quit = false;
    try {
        trevanic::InstallDriver();
    } catch (const pc::ProgramExit& e) {
        quit = true;
        EXPECT_EQ(e.status, 124) << "the script ran out while screen 6 waited again";
    }
    EXPECT_TRUE(quit);
    EXPECT_FALSE(fs::exists(c / "TORVELD.SYS"));
}

}  // namespace

namespace {

// The wait runs on the system clock; the headless host's clock is virtual, so
// the waits end at once and the clock shows how long they were (to the
// hundredth of a second the clock counts).
TEST_F(DriverCopyTest, DelayUsesTheSystemClock) {
    struct Case {
        unsigned ms;
        // Bounds on the virtual time passed, in milliseconds. 65000 has the same bounds as 60000
        // because a wait is cut to one minute.
        uint64_t least, most;
    } cases[] = {{0, 0, 20}, {3000, 2990, 3030}, {60000, 59990, 60030}, {65000, 59990, 60030}};
    for (const Case& k : cases) {
        uint64_t before = host->clockMs();
        trevanic::Delay(k.ms);
        uint64_t took = host->clockMs() - before;
        EXPECT_GE(took, k.least) << k.ms;
        EXPECT_LE(took, k.most) << k.ms;
    }
}

}  // namespace
