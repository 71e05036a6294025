/*
 * Runs the DOS file, handle, memory and environment calls against real host directories: a test
 * plants host files under the mapped drives, makes dos:: calls, and compares both the returned
 * value and what is left on the host. A failed call returns the negated DOS error code, so one
 * integer comparison covers success and failure. The calls take no context object; the profile,
 * handle table, current directories and DTA belong to the process. A test that wants another
 * profile or start directory must therefore set it first and then reset the layer, which makes the
 * order of those two steps matter. Handles 0 to 4 are standard devices, so opened files are
 * expected from 5 on.
 */
#include <chrono>
#include <functional>
#include <thread>

#include "dos_fixture.h"
#include "pc/run.h"

namespace dos = pc::dos;
using namespace pc::dos;  // constants; calls are written dos::

namespace {

// One row of the error table. The call returns long because read and write do; rows around int
// calls are widened to fit.
struct ErrorCase {
    const char* what;
    std::function<long()> call;
    // The negated error code, as the layer returns it, not the bare DOS number.
    long expected;
};

}  // namespace

// Each error code the layer returns, from the call that gives it.
TEST_F(DosTest, ErrorCodes) {
    // These host entries serve the whole table. The rows are expected to fail, so a row leaves
    // them as the next one needs them.
    put(c / "FILE.TXT", "abc");
    put(c / "RO.TXT", "r");
    fs::create_directories(c / "SUB");
    chmod((c / "RO.TXT").c_str(), 0444);
    // Opening a FIFO for reading normally blocks on the host until a writer comes, so the layer
    // has to refuse it instead of waiting.
    ASSERT_EQ(mkfifo((c / "PIPE").c_str(), 0666), 0);
    // Captured by reference in the rows below, so they must outlive the table. Two bytes cannot
    // hold "SUB" and its terminator.
    uint16_t seg, largest;
    char small[2];
    const ErrorCase cases[] = {
        {"seek method 3", [] { int h = dos::open("FILE.TXT", kOpenRead); return long(dos::seek(h, 0, 3)); }, -kInvalidFunction},
        {"open missing", [] { return long(dos::open("NOFILE.TXT", kOpenRead)); }, -kFileNotFound},
        {"open in missing dir", [] { return long(dos::open("NODIR\\FILE.TXT", kOpenRead)); }, -kPathNotFound},
        {"chdir missing", [] { return long(dos::setCurrentDirectory("NODIR")); }, -kPathNotFound},
        {"open directory", [] { return long(dos::open("SUB", kOpenRead)); }, -kAccessDenied},
        {"open a host pipe", [] { return long(dos::open("PIPE", kOpenRead)); }, -kAccessDenied},
        {"create over directory", [] { return long(dos::create("SUB", 0)); }, -kAccessDenied},
        {"create over read-only", [] { return long(dos::create("RO.TXT", 0)); }, -kAccessDenied},
        {"open read-only for writing", [] { return long(dos::open("RO.TXT", kOpenReadWrite)); }, -kAccessDenied},
        {"remove read-only", [] { return long(dos::remove("RO.TXT")); }, -kAccessDenied},
        {"remove directory", [] { return long(dos::remove("SUB")); }, -kAccessDenied},
        {"remove missing", [] { return long(dos::remove("NOFILE")); }, -kFileNotFound},
        {"mkdir existing", [] { return long(dos::makeDirectory("SUB")); }, -kAccessDenied},
        {"rename onto existing", [] { return long(dos::rename("FILE.TXT", "RO.TXT")); }, -kAccessDenied},
        {"rename missing", [] { return long(dos::rename("NOFILE", "X")); }, -kFileNotFound},
        {"write on read handle", [] { int h = dos::open("FILE.TXT", kOpenRead); return dos::write(h, "x", 1); }, -kAccessDenied},
        {"read on write handle", [] { char b; int h = dos::open("FILE.TXT", kOpenWrite); return dos::read(h, &b, 1); }, -kAccessDenied},
        {"close not open", [] { return long(dos::close(12)); }, -kInvalidHandle},
        {"read bad handle", [] { char b; return dos::read(-1, &b, 1); }, -kInvalidHandle},
        {"allocate too much", [&] { return long(dos::allocate(0xFFFF, seg, largest)); }, -kInsufficientMemory},
        {"free unknown block", [] { return long(dos::freeMemory(0x1234)); }, -kInvalidBlock},
        {"open mode 3", [] { return long(dos::open("FILE.TXT", 3)); }, -kInvalidAccess},
        {"cwd into small buffer", [&] { dos::setCurrentDirectory("SUB"); return long(dos::getCurrentDirectory(0, small, 2)); }, -kInvalidData},
        {"unmapped drive", [] { return long(dos::open("Q:\\FILE.TXT", kOpenRead)); }, -kInvalidDrive},
        {"rmdir current", [] { dos::setCurrentDirectory("SUB"); return long(dos::removeDirectory("C:\\SUB")); }, -kRemoveCurrentDirectory},
        {"rename across drives", [] { return long(dos::rename("C:\\FILE.TXT", "D:\\FILE.TXT")); }, -kNotSameDevice},
        {"find nothing", [] { return long(dos::findFirst("*.XYZ", 0)); }, -kNoMoreFiles},
        {"setDeviceInfo on a file", [] { int h = dos::open("FILE.TXT", kOpenRead); return long(dos::setDeviceInfo(h, 0x20)); }, -kInvalidFunction},
    };
    for (const ErrorCase& e : cases) {
        // Rows leave handles open and change the current directory. Without the reset, the row
        // that enters SUB would make later relative names such as FILE.TXT resolve inside SUB and
        // fail with the wrong code.
        dos::resetState();
        EXPECT_EQ(e.call(), e.expected) << e.what;
    }
}

// Each path component is matched without regard to case, and an existing entry keeps its host
// spelling. On a case-sensitive host a plain create would leave two files that DOS cannot tell
// apart.
TEST_F(DosTest, LookupIgnoresCaseAndKeepsHostSpelling) {
    put(c / "Docs" / "ReadMe.Txt", "hello");
    EXPECT_EQ(readAll("docs\\README.TXT"), "hello");
    // Forward slashes separate components just as backslashes do.
    EXPECT_EQ(readAll("C:/DOCS/readme.txt"), "hello");
    put(c / "Docs" / "NOEXT", "plain");
    EXPECT_EQ(readAll("DOCS\\noext."), "plain");  // an empty extension
    // Creating over it under another case rewrites the same host file.
    int h = dos::create("DOCS\\README.TXT", 0);
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos::write(h, "new", 3), 3);
    dos::close(h);
    EXPECT_EQ(slurp(c / "Docs" / "ReadMe.Txt"), "new");
    // The content check alone would not notice a second file under the other spelling.
    EXPECT_FALSE(fs::exists(c / "Docs" / "README.TXT"));
    // A new file gets the name as given.
    h = dos::create("docs\\NewOne.DAT", 0);
    ASSERT_GE(h, 5);
    dos::close(h);
    EXPECT_TRUE(fs::exists(c / "Docs" / "NewOne.DAT"));
    ASSERT_EQ(dos::setCurrentDirectory("DOCS"), 0);
    char cwd[80];
    ASSERT_EQ(dos::getCurrentDirectory(0, cwd, sizeof cwd), 0);
    // Reported as the host spells it, not as the "DOCS" that was passed in.
    EXPECT_STREQ(cwd, "Docs");
}

TEST_F(DosTest, DotDotStopsAtTheRoot) {
    put(c / "TOP.TXT", "top");
    // Lies beside the C: root, exactly where one ".." too many would lead on the host.
    put(tmp / "OUTSIDE.TXT", "secret");
    fs::create_directories(c / "A" / "B");
    // In the third path, A goes one level down, the first ".." returns to the root, and the other
    // two stay there, leaving C:\TOP.TXT.
    const char* paths[] = {"..\\TOP.TXT", "C:\\..\\..\\TOP.TXT", "A\\..\\..\\..\\TOP.TXT", "/../TOP.TXT"};
    for (const char* p : paths) EXPECT_EQ(readAll(p), "top") << p;
    // The ".." is dropped at the root, so this asks for C:\OUTSIDE.TXT, which does not exist.
    EXPECT_EQ(dos::open("..\\OUTSIDE.TXT", kOpenRead), -kFileNotFound);
    ASSERT_EQ(dos::setCurrentDirectory("A\\B"), 0);
    // Two levels down and four up: the surplus steps are no error.
    ASSERT_EQ(dos::setCurrentDirectory("..\\..\\..\\.."), 0);
    char cwd[80];
    // Drive numbers here count from 1 for A:, so 3 is C:, and 0 would mean the current drive.
    ASSERT_EQ(dos::getCurrentDirectory(3, cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "");
}

// Host symlinks are followed only when the target lies inside a mapped drive. Links leading
// elsewhere behave as if the entry were missing, while calls that would write through them or
// replace them are refused.
TEST_F(DosTest, PathsNeverLeaveTheDrives) {
    put(tmp / "outside" / "SECRET.TXT", "secret");
    put(c / "IN" / "OK.TXT", "ok");
    fs::create_directory_symlink(tmp / "outside", c / "ESCAPE");
    fs::create_symlink(tmp / "outside" / "SECRET.TXT", c / "LEAK.TXT");
    fs::create_directory_symlink(c / "IN", c / "ALIAS");
    fs::create_directory_symlink(d, c / "TOD");  // another mapped drive is inside
    // A link to itself never resolves; it has to end as an ordinary DOS error.
    fs::create_symlink(c / "LOOP", c / "LOOP");
    put(d / "ON_D.TXT", "d");
    // An unusable link in the middle of a path gives "path not found"; as the last component,
    // below, it gives "file not found".
    EXPECT_EQ(dos::open("ESCAPE\\SECRET.TXT", kOpenRead), -kPathNotFound);
    EXPECT_EQ(dos::open("LEAK.TXT", kOpenRead), -kFileNotFound);
    EXPECT_EQ(dos::open("LOOP", kOpenRead), -kFileNotFound);
    EXPECT_EQ(dos::create("LEAK.TXT", 0), -kAccessDenied);  // not through the link either
    put(c / "MINE.TXT", "mine");
    // Treating the hidden link as a free name would replace it, so the rename is refused as it is
    // for an existing file.
    EXPECT_EQ(dos::rename("MINE.TXT", "LEAK.TXT"), -kAccessDenied);
    EXPECT_EQ(slurp(tmp / "outside" / "SECRET.TXT"), "secret");
    EXPECT_EQ(dos::setCurrentDirectory("ESCAPE"), -kPathNotFound);
    // A host path after "C:" is still looked up from the C: root, where its leading directories do
    // not exist.
    EXPECT_EQ(dos::open(("C:" + (tmp / "outside" / "SECRET.TXT").string()).c_str(), kOpenRead), -kPathNotFound);
    // Without a drive letter, the leading slash means the root of the current drive, with the same
    // result.
    EXPECT_EQ(dos::open((tmp / "outside" / "SECRET.TXT").string().c_str(), kOpenRead), -kPathNotFound);
    EXPECT_EQ(readAll("ALIAS\\OK.TXT"), "ok");
    EXPECT_EQ(readAll("TOD\\ON_D.TXT"), "d");
    // Find does not show what cannot be opened.
    Dta dta;
    // findFirst and findNext deliver each match through this block, so it has to be set before the
    // search starts.
    dos::setDta(&dta);
    std::string names;
    for (int r = dos::findFirst("*.*", kDirectory); r == 0; r = dos::findNext()) names += std::string(dta.name) + " ";
    // ESCAPE, LEAK.TXT and LOOP are absent. The string also fixes the order of the matches, which
    // is by name.
    EXPECT_EQ(names, "ALIAS IN MINE.TXT TOD ");
}

// A device name is recognised in any existing directory, in any case and with any extension, and
// never reaches the host file system.
TEST_F(DosTest, DeviceNamesInEveryDirectory) {
    fs::create_directories(c / "SUB");
    const struct {
        const char* path;
        int info;  // expected device information
    } cases[] = {
        {"NUL", 0x8084}, {"nul.txt", 0x8084}, {"C:\\SUB\\NUL.DAT", 0x8084}, {"con", 0x80D3},
        {"SUB\\CON.X", 0x80D3}, {"LPT1.PRN", 0xA0C0}, {"prn", 0xA0C0}, {"COM3.BIN", 0x80C0}, {"aux", 0x80C0},
    };
    for (const auto& k : cases) {
        int h = dos::open(k.path, kOpenReadWrite);
        ASSERT_GE(h, 5) << k.path;
        EXPECT_EQ(dos::getDeviceInfo(h), k.info) << k.path;
        // The console rows are only opened, queried and closed. The other devices must take the
        // four bytes and report end of file on a read.
        if (k.info != 0x80D3) {
            EXPECT_EQ(dos::write(h, "data", 4), 4) << k.path;
            char b;
            EXPECT_EQ(dos::read(h, &b, 1), 0) << k.path;
        }
        EXPECT_EQ(dos::close(h), 0);
    }
    // The device name does not excuse a missing directory: the path before it is still checked.
    EXPECT_EQ(dos::open("NODIR\\NUL", kOpenRead), -kPathNotFound);
    // The loop closed every handle it opened, so the first free one is 5 again.
    EXPECT_EQ(dos::create("NUL.TXT", 0), 5);  // a device again, no file
    dos::close(5);
    EXPECT_TRUE(fs::is_empty(c / "SUB"));
    EXPECT_EQ(fs::directory_iterator(c)->path().filename(), "SUB");
    // Names that only begin like a device are files.
    int h = dos::create("LPT4", 0);
    ASSERT_GE(h, 5);
    // Bit 0x80 tells a device from a file; a file has it clear.
    EXPECT_EQ(dos::getDeviceInfo(h) & 0x80, 0);
    dos::close(h);
    EXPECT_TRUE(fs::exists(c / "LPT4"));
}

TEST_F(DosTest, PrinterOutputGoesToThePrinterFile) {
    // Starting from a copy of the active profile keeps the fixture's drives while one setting
    // changes.
    pc::Profile p = pc::profile();
    p.printerFile = (tmp / "printer.out").string();
    reset(p);
    EXPECT_EQ(dos::write(kStdprn, "one ", 4), 4);
    // Another printer device adds to the same file: its text follows what the standard printer
    // handle wrote.
    int h = dos::open("LPT2", kOpenWrite);
    EXPECT_EQ(dos::write(h, "two", 3), 3);
    // Comes before the host file is read, and also drops h, which is still open.
    dos::resetState();
    EXPECT_EQ(slurp(tmp / "printer.out"), "one two");
}

class DosFewFiles : public DosTest {
    // Runs inside SetUp before the profile is applied. The limit includes the five standard
    // handles, so 8 leaves three: 5, 6 and 7.
    void configure(pc::Profile& p) override { p.files = 8; }
};

TEST_F(DosFewFiles, HandlesRunOutWithError4) {
    put(c / "F", "x");
    EXPECT_EQ(dos::open("F", kOpenRead), 5);
    EXPECT_EQ(dos::open("F", kOpenRead), 6);
    // A device uses up a slot just like a file.
    EXPECT_EQ(dos::open("NUL", kOpenRead), 7);
    EXPECT_EQ(dos::open("F", kOpenRead), -kTooManyOpenFiles);
    EXPECT_EQ(dos::create("G", 0), -kTooManyOpenFiles);
    // The lack of a handle has to be found before the host file is made, or a failed create would
    // leave an empty G behind.
    EXPECT_FALSE(fs::exists(c / "G"));
    EXPECT_EQ(dos::close(6), 0);
    EXPECT_EQ(dos::close(6), -kInvalidHandle);
    // The lowest free handle is given out again.
    EXPECT_EQ(dos::open("F", kOpenRead), 6);
}

TEST_F(DosTest, SeekMethods) {
    put(c / "F", "0123456789");
    int h = dos::open("F", kOpenRead);
    // Method 2 counts from the end, 1 from the current position and 0 from the start. Over ten
    // bytes: 10+0=10, 10-3=7, then 7+1=8.
    EXPECT_EQ(dos::seek(h, 0, 2), 10);
    EXPECT_EQ(dos::seek(h, -3, 2), 7);
    EXPECT_EQ(dos::seek(h, 1, 1), 8);
    // Zeroed so that the short read leaves a terminator: from position 8 only "89" remains of the
    // four bytes asked for.
    char b[4] = {};
    EXPECT_EQ(dos::read(h, b, 4), 2);
    EXPECT_STREQ(b, "89");
    EXPECT_EQ(dos::seek(h, 2, 0), 2);
    // Position 2 less 3 would be -1, before the start of the file.
    EXPECT_EQ(dos::seek(h, -3, 1), -kInvalidFunction);
    EXPECT_EQ(dos::seek(h, 0, 1), 2);  // a refused seek leaves the position
    // Moving past the end is allowed and does not grow the file; a read there simply returns 0.
    EXPECT_EQ(dos::seek(h, 20, 0), 20);
    EXPECT_EQ(dos::read(h, b, 4), 0);
}

TEST_F(DosTest, WriteOfZeroBytesSetsTheSizeAtThePosition) {
    put(c / "F", "0123456789");
    int h = dos::open("F", kOpenReadWrite);
    // A zero count is not a no-op: it cuts the file at position 4 here, and at position 6 below
    // extends it with zero bytes.
    dos::seek(h, 4, 0);
    EXPECT_EQ(dos::write(h, "", 0), 0);
    EXPECT_EQ(slurp(c / "F"), "0123");
    dos::seek(h, 6, 0);
    EXPECT_EQ(dos::write(h, "", 0), 0);
    // The length is passed explicitly because the string would otherwise end at the first zero
    // byte.
    EXPECT_EQ(slurp(c / "F"), std::string("0123\0\0", 6));
    EXPECT_EQ(dos::seek(h, 0, 2), 6);
}

// Descriptors of this process that still lead to the file once named path.
static int descriptorsOnRemoved(const fs::path& path) {
    int n = 0;
    // Linux lists the process's open descriptors here as links, and appends " (deleted)" to the
    // target once the file's name is gone.
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        // A descriptor may close between the listing and the read of its link; the error code
        // turns that into a skipped entry instead of an exception.
        std::error_code ec;
        const std::string target = fs::read_symlink(e.path(), ec).string();
        // An exact text match, so path must be spelled as the kernel reports it.
        if (!ec && target == path.string() + " (deleted)") ++n;
    }
    return n;
}

// A removed file's name goes at once, whatever its size; the host reference
// a large one is held by while its blocks are given back is dropped soon
// after (a leak would keep the blocks, and a descriptor, for good).
TEST_F(DosTest, RemovedFilesGoAtOnceAndLeaveNothingOpen) {
    for (bool openWhileRemoved : {false, true}) {
        // The sizes are 0, 5000 bytes, 4 MiB and 9 MiB, so both small files and large ones, whose
        // blocks are given back later, take part.
        for (size_t size : {size_t(0), size_t(5000), size_t(4) << 20, size_t(9) << 20}) {
            SCOPED_TRACE(size);
            SCOPED_TRACE(openWhileRemoved ? "open while removed, then closed" : "removed");
            put(c / "GONE.DAT", std::string(size, 'g'));
            const int h = openWhileRemoved ? dos::open("GONE.DAT", kOpenRead) : -1;
            if (openWhileRemoved) {
                ASSERT_GE(h, 5);
            }
            ASSERT_EQ(dos::remove("GONE.DAT"), 0);
            EXPECT_FALSE(fs::exists(c / "GONE.DAT"));
            EXPECT_EQ(dos::open("GONE.DAT", kOpenRead), -kFileNotFound);
            if (openWhileRemoved) {
                char byte = 0;
                EXPECT_EQ(dos::read(h, &byte, 1), size > 0 ? 1 : 0);  // still read through the handle
                // Closed before the count, because the handle itself keeps the removed file open.
                EXPECT_EQ(dos::close(h), 0);
            }
            int left = descriptorsOnRemoved(c / "GONE.DAT");
            // The release happens in the background, so the count is polled: at most 500 waits of
            // 10 ms, about five seconds, and none if nothing is left.
            for (int wait = 0; wait < 500 && left > 0; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                left = descriptorsOnRemoved(c / "GONE.DAT");
            }
            EXPECT_EQ(left, 0);
        }
    }
}

TEST_F(DosTest, RenameAcrossDirectoriesAndCase) {
    put(c / "A" / "ONE.TXT", "1");
    fs::create_directories(c / "B");
    // The directory "b" is matched to the existing B, while the new last component keeps the
    // spelling given.
    EXPECT_EQ(dos::rename("A\\ONE.TXT", "b\\Two.Txt"), 0);
    EXPECT_EQ(slurp(c / "B" / "Two.Txt"), "1");
    // The old entry stays on the host for a rename onto it, until the next path call.
    EXPECT_TRUE(fs::exists(c / "A" / "ONE.TXT"));
    // This lookup is itself the next path call, so it both hides the old name and clears it from
    // the host. The host check before it has to stay first.
    EXPECT_EQ(dos::getAttributes("A\\ONE.TXT"), -kFileNotFound);
    EXPECT_FALSE(fs::exists(c / "A" / "ONE.TXT"));
    EXPECT_EQ(dos::rename("B\\TWO.TXT", "B\\TWO.TXT"), 0);  // a change of case only
    EXPECT_TRUE(fs::exists(c / "B" / "TWO.TXT"));
    // The target's directory must already exist.
    EXPECT_EQ(dos::rename("B\\TWO.TXT", "NODIR\\X"), -kPathNotFound);
    EXPECT_EQ(dos::rename("A", "A2"), 0);  // directories too
    EXPECT_TRUE(fs::is_directory(c / "A2"));
}

TEST_F(DosTest, DirectoriesAndCurrentDirectoryPerDrive) {
    EXPECT_EQ(dos::makeDirectory("C:\\NEW"), 0);
    EXPECT_EQ(dos::makeDirectory("D:\\OTHER"), 0);
    EXPECT_EQ(dos::makeDirectory("C:\\NODIR\\X"), -kPathNotFound);
    // Sets the directory remembered for D: without making D: the current drive.
    EXPECT_EQ(dos::setCurrentDirectory("D:\\OTHER"), 0);
    char buf[80];
    ASSERT_EQ(dos::getCurrentDirectory(0, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");  // C: is still current and at its root
    ASSERT_EQ(dos::getCurrentDirectory(4, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "OTHER");
    EXPECT_EQ(dos::getCurrentDirectory(5, buf, sizeof buf), -kInvalidDrive);
    // Drives count from 0 for A: in this call and in selectDrive, so C: is 2 here but 3 for
    // getCurrentDirectory.
    EXPECT_EQ(dos::getCurrentDrive(), 2);
    // Returns the profile's lastDrive, not a status, so a caller must ask getCurrentDrive whether
    // the change took place.
    EXPECT_EQ(dos::selectDrive(3), 4);
    EXPECT_EQ(dos::getCurrentDrive(), 3);
    int h = dos::create("HERE.TXT", 0);  // lands in D:\OTHER
    dos::close(h);
    EXPECT_TRUE(fs::exists(d / "OTHER" / "HERE.TXT"));
    EXPECT_EQ(dos::selectDrive(7), 4);  // unmapped: unchanged
    EXPECT_EQ(dos::getCurrentDrive(), 3);
    EXPECT_EQ(dos::removeDirectory("C:\\NEW"), 0);
    EXPECT_EQ(dos::removeDirectory("C:\\NEW"), -kPathNotFound);
    // The current directory is D:\OTHER, which has no OTHER inside it. The ".." is folded in the
    // text before any lookup, leaving D:\OTHER\HERE.TXT, which is refused because it is a file.
    EXPECT_EQ(dos::removeDirectory("OTHER\\..\\HERE.TXT"), -kAccessDenied);
}

TEST_F(DosTest, ReadOnlyAttributeIsTheHostWriteBits) {
    put(c / "F.TXT", "x");
    fs::create_directories(c / "DIR");
    EXPECT_EQ(dos::getAttributes("F.TXT"), kArchive);
    EXPECT_EQ(dos::getAttributes("DIR"), kDirectory);
    EXPECT_EQ(dos::getAttributes("C:\\"), kDirectory);
    EXPECT_EQ(dos::getAttributes("NOPE"), -kFileNotFound);
    EXPECT_EQ(dos::setAttributes("F.TXT", kReadOnly), 0);
    struct stat st;
    stat((c / "F.TXT").c_str(), &st);
    // The owner, group and other write bits must all be gone.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    // The archive bit is still reported although the call did not pass it: the host has no place
    // to keep it.
    EXPECT_EQ(dos::getAttributes("F.TXT"), kArchive | kReadOnly);
    EXPECT_EQ(dos::open("F.TXT", kOpenWrite), -kAccessDenied);
    // Clearing the attribute gives back at least the owner's write permission.
    EXPECT_EQ(dos::setAttributes("F.TXT", 0), 0);
    stat((c / "F.TXT").c_str(), &st);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
    int h = dos::open("F.TXT", kOpenWrite);
    EXPECT_GE(h, 5);
    EXPECT_EQ(dos::setAttributes("F.TXT", kDirectory), -kAccessDenied);
    // Created read-only: the handle still writes; the file is read-only afterwards.
    h = dos::create("NEWRO.TXT", kReadOnly);
    EXPECT_EQ(dos::write(h, "ab", 2), 2);
    dos::close(h);
    EXPECT_EQ(dos::getAttributes("NEWRO.TXT") & kReadOnly, kReadOnly);
    EXPECT_EQ(slurp(c / "NEWRO.TXT"), "ab");
}

TEST_F(DosTest, FileDateAndTimeRoundTrip) {
    put(c / "F", "x");
    // The first and last years that fit in seven bits from 1980, a leap day, and even seconds
    // only, since the format counts in steps of two.
    const struct {
        int y, mo, d, h, mi, s;
    } cases[] = {{1980, 1, 1, 0, 0, 0}, {1999, 12, 31, 23, 59, 58}, {2000, 2, 29, 12, 30, 14}, {2024, 7, 15, 3, 4, 6}, {2107, 12, 31, 23, 59, 58}};
    for (const auto& k : cases) {
        // Hour, minute and half-seconds share 16 bits. For 23:59:58 that is 47104 + 1888 + 29 =
        // 49021, or 0xBF7D.
        uint16_t time = uint16_t((k.h << 11) | (k.mi << 5) | (k.s / 2));
        // Years since 1980, month and day. For 31 December 1999: 9728 + 384 + 31 = 10143, or
        // 0x279F.
        uint16_t date = uint16_t(((k.y - 1980) << 9) | (k.mo << 5) | k.d);
        int h = dos::open("F", kOpenReadWrite);
        ASSERT_EQ(dos::setFileTime(h, time, date), 0);
        // Closing and reopening makes the time come back from the file, not from anything kept
        // with the handle.
        dos::close(h);
        h = dos::open("F", kOpenRead);
        uint16_t t2 = 0, d2 = 0;
        ASSERT_EQ(dos::getFileTime(h, t2, d2), 0);
        dos::close(h);
        EXPECT_EQ(t2, time) << k.y;
        EXPECT_EQ(d2, date) << k.y;
        Dta dta;
        dos::setDta(&dta);
        // The directory search must show the same stamp as the handle did.
        ASSERT_EQ(dos::findFirst("F", 0), 0);
        EXPECT_EQ(dta.time, time);
        EXPECT_EQ(dta.date, date);
    }
    // The host time is the same instant, in local time.
    struct stat st;
    // The last case of the loop is the one still on the file.
    stat((c / "F").c_str(), &st);
    struct tm t;
    localtime_r(&st.st_mtime, &t);
    EXPECT_EQ(t.tm_year + 1900, 2107);
    EXPECT_EQ(t.tm_hour, 23);
}

TEST_F(DosTest, DeviceInformationAndRawMode) {
    put(c / "F", "x");
    // Bit 0x80 marks a device and 0x20 raw mode, so the console starts as a device that is not
    // raw.
    EXPECT_EQ(dos::getDeviceInfo(kStdin) & 0xA0, 0x80);
    // Only the low byte may be passed back, so 0x80D3 with the raw bit becomes 0x80F3 and is cut
    // to 0xF3.
    EXPECT_EQ(dos::setDeviceInfo(kStdin, uint16_t((dos::getDeviceInfo(kStdin) | 0x20) & 0xFF)), 0);
    EXPECT_EQ(dos::getDeviceInfo(kStdout) & 0x20, 0x20);  // the console is one device
    // Both leading ".." stop at D:'s root instead of reaching the host directory that holds c and
    // d; "c\.." then cancels out.
    int h = dos::open("D:\\..\\..\\c\\..", kOpenRead);
    EXPECT_EQ(h, -kAccessDenied);  // D:'s root is a directory
    h = dos::open("F", kOpenReadWrite);
    // The low bits hold the drive number, and 0x40 stays set until the first write through the
    // handle.
    EXPECT_EQ(dos::getDeviceInfo(h), 2 | 0x40);  // drive C, not written
    dos::write(h, "y", 1);
    EXPECT_EQ(dos::getDeviceInfo(h), 2);
}

TEST_F(DosTest, MemoryPool) {
    uint16_t seg, largest = 0;
    uint16_t a, b;
    // Asking for more than can exist is how a program learns the size of the largest free block.
    ASSERT_EQ(dos::allocate(0xFFFF, seg, largest), -kInsufficientMemory);
    // Sizes are in 16-byte paragraphs, 64 to the KiB: 35840 less one for the header is 35839.
    EXPECT_EQ(largest, 560 * 64 - 1);  // 560 KiB less the block header
    ASSERT_EQ(dos::allocate(1000, a, largest), 0);
    ASSERT_EQ(dos::allocate(1000, b, largest), 0);
    // The 1000 paragraphs of a, plus one for the header of b.
    EXPECT_EQ(b, a + 1001);
    // Two blocks with headers take 2002 paragraphs, and the next needs its own header: 33837
    // remain. A successful call reports this too.
    EXPECT_EQ(largest, 560 * 64 - 2002 - 1);
    EXPECT_EQ(dos::resizeMemory(a, 2000, largest), -kInsufficientMemory);
    EXPECT_EQ(largest, 1000);  // boxed in by b
    EXPECT_EQ(dos::resizeMemory(a, 10, largest), 0);
    EXPECT_EQ(dos::freeMemory(b), 0);
    EXPECT_EQ(dos::freeMemory(b), -kInvalidBlock);
    // Works only if the space freed by b is joined to the gap a left when it shrank.
    EXPECT_EQ(dos::resizeMemory(a, 5000, largest), 0);
    // The block has to stay below segment 0xA000, where the pool ends.
    EXPECT_LT(uint32_t(a) + 5000, 0xA000u);
}

class DosSmallMemory : public DosTest {
    void configure(pc::Profile& p) override { p.memoryKiB = 4; }
};

TEST_F(DosSmallMemory, PoolSizeFromTheProfile) {
    uint16_t seg, largest;
    EXPECT_EQ(dos::allocate(256, seg, largest), -kInsufficientMemory);
    // 4 KiB is 256 paragraphs, one of them for the header.
    EXPECT_EQ(largest, 255);
    EXPECT_EQ(dos::allocate(255, seg, largest), 0);
    // The pool ends at 0xA000, so a block filling it has its header at 0x9F00 and its data at
    // 0x9F01.
    EXPECT_EQ(seg, 0xA000 - 255);
}

TEST_F(DosTest, EnvironmentAndVectors) {
    pc::Profile p = pc::profile();
    p.dosPath = "C:\\BIN;C:\\KALDOR";
    p.mouse = false;
    setenv("DOS_TEST_VAR", "value", 1);
    reset(p);
    // PATH comes from the profile, while other names such as DOS_TEST_VAR come from the host
    // environment.
    EXPECT_STREQ(dos::getEnv("PATH"), "C:\\BIN;C:\\KALDOR");
    EXPECT_STREQ(dos::getEnv("path"), "C:\\BIN;C:\\KALDOR");
    EXPECT_STREQ(dos::getEnv("DOS_TEST_VAR"), "value");
    EXPECT_EQ(dos::getEnv("DOS_TEST_NONE"), nullptr);
    auto env = dos::environment();
    ASSERT_FALSE(env.empty());
    EXPECT_EQ(env[0], "PATH=C:\\BIN;C:\\KALDOR");
    // Interrupt 0x33 is the mouse driver's; a zero vector is how a program sees that none is
    // loaded.
    EXPECT_EQ(dos::getVector(0x33), 0u);
    p.mouse = true;
    reset(p);
    EXPECT_NE(dos::getVector(0x33), 0u);
    unsetenv("DOS_TEST_VAR");
}

TEST_F(DosTest, TerminateThrowsProgramExit) {
    try {
        // Only the low byte is the exit status: 0x105 becomes 5.
        dos::terminate(0x105);
        FAIL() << "terminate returned";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.status, 5);
    }
}

TEST_F(DosTest, StandardHandlesAreDevices) {
    const int info[] = {0x80D3, 0x80D3, 0x80D3, 0x80C0, 0xA0C0};  // CON CON CON AUX PRN
    for (int h = 0; h < 5; ++h) {
        EXPECT_EQ(dos::getDeviceInfo(h), info[h]) << h;
        // A device has no position, so the seek succeeds and stays at 0 instead of 10.
        EXPECT_EQ(dos::seek(h, 10, 0), 0) << h;
    }
    EXPECT_EQ(dos::write(kStdaux, "x", 1), 1);
    EXPECT_EQ(dos::close(kStdaux), 0);
    EXPECT_EQ(dos::write(kStdaux, "x", 1), -kInvalidHandle);
    put(c / "F", "x");
    EXPECT_EQ(dos::open("F", kOpenRead), 5);  // files never take a standard handle
}

TEST_F(DosTest, StartsInTheHostDirectoryWhenItIsOnADrive) {
    fs::create_directories(c / "Suite" / "Sub");
    fs::path saved = fs::current_path();
    // The host directory belongs to the whole process and is looked at during the reset, so it is
    // switched just for that call and restored before anything can fail.
    fs::current_path(c / "Suite" / "Sub");
    dos::resetState();
    fs::current_path(saved);
    char buf[80];
    EXPECT_EQ(dos::getCurrentDrive(), 2);
    ASSERT_EQ(dos::getCurrentDirectory(0, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "Suite\\Sub");
    fs::current_path(d);
    dos::resetState();
    fs::current_path(saved);
    EXPECT_EQ(dos::getCurrentDrive(), 3);
    ASSERT_EQ(dos::getCurrentDirectory(3, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");  // the other drives start at their roots
    dos::resetState();  // elsewhere: C: at its root
    EXPECT_EQ(dos::getCurrentDrive(), 2);
}
