/*
 * Checks the editor's wrappers for DOS files, directories, cursor, keyboard and far memory against
 * a temporary drive. Errors are reported in two ways, which the tests hold fixed: dosClose and
 * dosDelete return the positive DOS code, while dosOpen, dosCreate and dosSeek return a negative
 * number, since their good results are zero or more.
 */
#include "editor/services/dosio.h"

#include "edtext_fixture.h"

namespace mvqn {
namespace {

using DosIo = EdText;

TEST_F(DosIo, ErrorConventions) {
    EXPECT_EQ(dosClose(17), 6);              // not open: the positive code
    EXPECT_EQ(isDirectory("MISSING"), 0);
    EXPECT_LT(dosOpen("MISSING.TXT", 0), 0);
    EXPECT_LT(dosCreate("MISSING.TXT", 0, 1), 0);  // open-existing does not create
    EXPECT_EQ(dosDelete("MISSING.TXT"), 2);
    EXPECT_LT(dosSeek(17, 0, 0), 0);         // never a plausible position
    fs::create_directories(tmp / "SUB");
    EXPECT_EQ(isDirectory("SUB"), 1);
}

TEST_F(DosIo, FilesRoundTrip) {
    int16_t h = dosCreate("NEW.TXT", 0, 0);
    // DOS keeps handles 0 to 4 for the standard devices.
    ASSERT_GE(h, 5);
    EXPECT_EQ(dosWrite(h, "hello", 5), 5);
    EXPECT_EQ(dosSeek(h, 0, 2), 5);          // method 2, offset 0: the length
    EXPECT_EQ(dosSeek(h, 1, 0), 1);
    char buf[8] = {};
    // Reading starts at position 1, so only four of the eight bytes asked for exist. The zeroed
    // buffer ends the string.
    EXPECT_EQ(dosRead(h, buf, 8), 4);
    EXPECT_STREQ(buf, "ello");
    EXPECT_EQ(dosFileSize(h), 5);
    EXPECT_EQ(dosClose(h), 0);
    h = dosCreate("NEW.TXT", 0, 1);          // opened for writing, not emptied
    ASSERT_GE(h, 0);
    EXPECT_EQ(dosSeek(h, 0, 2), 5);
    dosClose(h);
    EXPECT_EQ(dosRename("NEW.TXT", "OLD.TXT"), 0);
    EXPECT_EQ(slurp("OLD.TXT"), "hello");
    EXPECT_EQ(dosDelete("OLD.TXT"), 0);
}

TEST_F(DosIo, CurrentDirectoryInFullForm) {
    fs::create_directories(tmp / "WORK");
    char dir[80];
    ASSERT_EQ(dosGetCurrentDir(0, dir, sizeof dir), 0);
    EXPECT_STREQ(dir, "C:\\");
    ASSERT_EQ(dosSetCurrentDir("WORK"), 0);
    ASSERT_EQ(dosGetCurrentDir(3, dir, sizeof dir), 0);
    EXPECT_STREQ(dir, "C:\\WORK");
    // The path has seven characters and a closing zero, so it needs eight bytes.
    EXPECT_LT(dosGetCurrentDir(3, dir, 6), 0);  // does not fit: refused, not cut
    // Drives count from 0 here but from 1 in dosGetCurrentDir, where 0 means the current drive.
    EXPECT_EQ(getCurrentDrive(), 2);
}

TEST_F(DosIo, CursorShapes) {
    struct Case {
        int flag;
        int16_t lines;
        uint8_t start, end;
    } cases[] = {{0, 0, 0x20, 0x20}, {1, 0, 4, 9}, {1, 1, 2, 5}};
    for (const auto& c : cases) {
        cursorOn(c.flag, c.lines);
        uint8_t s, e;
        pc::bios::getCursorShape(s, e);
        EXPECT_EQ(s, c.start);
        EXPECT_EQ(e, c.end);
    }
}

TEST_F(DosIo, KeysAndBackspacesTypedAhead) {
    keys("key Backspace Backspace x");
    uint8_t scan = 0;
    EXPECT_EQ(waitKey(), 8);
    // waitKey took the first Backspace; this removes the second and must leave the x.
    discardBackspaces();
    EXPECT_EQ(peekKey(scan), 'x');
    EXPECT_EQ(readKey(scan), 'x');
    EXPECT_EQ(scan, 0x2D);
}

TEST_F(DosIo, FarMemoryComesFromThePool) {
    uint8_t* a = dosAllocFar(300 * 1024);
    ASSERT_NE(a, nullptr);
    a[300 * 1024 - 1] = 1;
    dosFreeFar(a);
    EXPECT_EQ(dosAllocFar(2u << 20), nullptr);
    EXPECT_EQ(farStrlen("abc"), 3u);
}

}  // namespace
}  // namespace mvqn
