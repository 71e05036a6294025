// DOS services on a drive that is a disk image: the same answers as on a
// directory drive, checked side by side, and what they leave on the image
// checked by fsck.fat and mtools.
#include <random>

#include "fat_fixture.h"
#include "pc/dos/fileinfo.h"
#include "pc/profile.h"

namespace {

using namespace fattest;
namespace dos = pc::dos;

// Maps a FAT image as C: and a host directory as D:, so the same call can be made on both and the
// answers compared. A mounted image is held for exclusive use, which is why tests call release()
// before other tools look at it.
class DosImageTest : public FatTest {
protected:
    fs::path img, dir;

    void SetUp() override {
        FatTest::SetUp();
        // A skip raised in the base SetUp does not stop this function by itself; without the
        // return, the image would be built anyway.
        if (IsSkipped()) return;
        img = mkfs("c.img", 1440, "-F 12");
        dir = tmp / "d";
        fs::create_directories(dir);
        mapDrives();
    }
    void TearDown() override {
        dos::resetState();  // lets go of the image
        // Back to the defaults, so that later code does not meet drives whose files are about to
        // be removed.
        pc::setProfile(pc::Profile{});
        FatTest::TearDown();
    }

    void mapDrives() {
        pc::Profile p;
        // The third field marks the root as a disk image; D: leaves it out and is an ordinary
        // directory.
        p.drives = {{'C', img.string(), true, 0}, {'D', dir.string()}};
        p.lastDrive = 4;
        pc::setProfile(p);
        dos::resetState();
    }
    // The image as it is on the disk: the drives let go of it.
    void release() {
        // C: is simply left out of the new profile, and the reset then unmounts it. Call this
        // before fsck or mget, and before mounting the image by other means; C: paths stop working
        // afterwards.
        pc::Profile p;
        p.drives = {{'D', dir.string()}};
        pc::setProfile(p);
        dos::resetState();
    }

    static std::string readAll(const std::string& path) {
        int h = dos::open(path.c_str(), dos::kOpenRead);
        // The error code becomes part of the text, so a failed open shows up in the comparison,
        // and two drives failing alike still compare equal.
        if (h < 0) return "<open " + std::to_string(h) + ">";
        std::string out;
        char buf[1000];
        for (long n; (n = dos::read(h, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
        dos::close(h);
        return out;
    }
    static void writeAll(const std::string& path, const std::string& content) {
        int h = dos::create(path.c_str(), 0);
        ASSERT_GE(h, 5) << path;
        // The count of a write is 16 bits wide, so longer content goes out in pieces; 200000 bytes
        // take 50 writes.
        for (size_t at = 0; at < content.size(); at += 4000) {
            uint16_t n = uint16_t(std::min<size_t>(4000, content.size() - at));
            ASSERT_EQ(dos::write(h, content.data() + at, n), n);
        }
        ASSERT_EQ(dos::close(h), 0);
    }
    // find first/next: "NAME size attribute" lines.
    static std::string listing(const std::string& pattern, uint16_t attributes = dos::kDirectory) {
        dos::Dta dta;
        dos::setDta(&dta);
        std::string out;
        // The archive bit is masked out because the two kinds of drive differ on it: a directory
        // drive reports it for files, while an image keeps it as set.
        for (int e = dos::findFirst(pattern.c_str(), attributes); e == 0; e = dos::findNext())
            out += std::string(dta.name) + " " + std::to_string(dta.size) + " " +
                   std::to_string(dta.attribute & (dos::kDirectory | dos::kReadOnly | dos::kHidden)) + "\n";
        // The layer would otherwise keep pointing at dta after this function has returned.
        dos::setDta(nullptr);
        return out;
    }
};

TEST_F(DosImageTest, FilesAndDirectoriesOnAnImageDrive) {
    ASSERT_EQ(dos::makeDirectory("C:\\KALDOR"), 0);
    writeAll("C:\\KALDOR\\SCANNER.CFG", "IO=280\r\nDMA=1\r\n");
    // bytes() is relied on to give the same content for the same size and seed, so the checks
    // below can build the expected data again.
    writeAll("C:\\config.sys", bytes(3000, 1));
    EXPECT_EQ(dos::setCurrentDirectory("C:\\kaldor"), 0);
    char cwd[80];
    ASSERT_EQ(dos::getCurrentDirectory(3, cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "KALDOR");
    // With no slash after the colon, the name is taken from C:'s current directory, KALDOR,
    // although the call names no directory.
    EXPECT_EQ(readAll("C:scanner.cfg"), "IO=280\r\nDMA=1\r\n");
    EXPECT_EQ(dos::rename("C:..\\CONFIG.SYS", "C:\\CONFIG.OLD"), 0);
    EXPECT_EQ(dos::rename("C:\\CONFIG.OLD", "D:\\CONFIG.OLD"), -dos::kNotSameDevice);
    // The source does not even exist, so the drives have to be compared before the file is looked
    // up.
    EXPECT_EQ(dos::rename("D:\\NONE", "C:\\CONFIG.OLD"), -dos::kNotSameDevice);
    // 16 is the directory attribute, and a directory's size is given as 0.
    EXPECT_EQ(listing("C:\\*.*"), "CONFIG.OLD 3000 0\nKALDOR 0 16\n");
    EXPECT_EQ(listing("C:\\KALDOR\\*.CFG", 0), "SCANNER.CFG 15 0\n");
    EXPECT_EQ(dos::setAttributes("C:\\CONFIG.OLD", dos::kReadOnly), 0);
    EXPECT_EQ(dos::getAttributes("C:\\CONFIG.OLD"), dos::kReadOnly);  // as set: the archive bit too
    EXPECT_EQ(dos::open("C:\\CONFIG.OLD", dos::kOpenWrite), -dos::kAccessDenied);
    EXPECT_EQ(dos::remove("C:\\CONFIG.OLD"), -dos::kAccessDenied);
    EXPECT_EQ(dos::removeDirectory("C:\\KALDOR"), -dos::kRemoveCurrentDirectory);
    EXPECT_EQ(dos::getAttributes("C:\\"), dos::kDirectory);
    // A missing directory on the way gives "path not found"; a missing last component, on the next
    // line, gives "file not found".
    EXPECT_EQ(dos::open("C:\\NONE\\X", dos::kOpenRead), -dos::kPathNotFound);
    EXPECT_EQ(dos::open("C:\\NONE", dos::kOpenRead), -dos::kFileNotFound);

    // Handles: seek, a write past the end, truncation, time, devices in any directory.
    int h = dos::create("C:\\KALDOR\\T.BIN", 0);
    ASSERT_GE(h, 5);
    // "abc" fills positions 0 to 2, the "z" at 10 makes the size 11, and the empty write at 5 cuts
    // it to 5. What remains is "abc" and two zero bytes, so the skipped gap must read as zeros,
    // not as old cluster contents.
    EXPECT_EQ(dos::write(h, "abc", 3), 3);
    EXPECT_EQ(dos::seek(h, 10, 0), 10);
    EXPECT_EQ(dos::write(h, "z", 1), 1);
    EXPECT_EQ(dos::seek(h, 0, 2), 11);
    EXPECT_EQ(dos::seek(h, 5, 0), 5);
    EXPECT_EQ(dos::write(h, "", 0), 0);
    EXPECT_EQ(dos::seek(h, 0, 2), 5);
    // 08:00:00 on 9 March 1994, in the packed DOS form.
    EXPECT_EQ(dos::setFileTime(h, uint16_t(8 << 11), uint16_t((1994 - 1980) << 9 | 3 << 5 | 9)), 0);
    uint16_t t, d;
    EXPECT_EQ(dos::getFileTime(h, t, d), 0);
    EXPECT_EQ(t, uint16_t(8 << 11));
    // The mask drops the device bit and the not-yet-written bit, leaving drive number 2 for C:.
    EXPECT_EQ(dos::getDeviceInfo(h) & 0x3F, 2);
    EXPECT_EQ(dos::close(h), 0);
    EXPECT_EQ(readAll("C:\\KALDOR\\T.BIN"), std::string("abc\0\0", 5));
    int nul = dos::open("C:\\KALDOR\\NUL", dos::kOpenWrite);
    EXPECT_GE(nul, 5);
    EXPECT_EQ(dos::getDeviceInfo(nul), 0x8084);
    dos::close(nul);
    // The second name is relative to KALDOR and in lower case, so both paths must be resolved
    // before they are compared.
    EXPECT_EQ(dos::sameFile("C:\\KALDOR\\t.bin", "c:t.bin"), 1);
    EXPECT_EQ(dos::sameFile("C:\\KALDOR\\T.BIN", "D:\\T.BIN"), 0);

    // readInPlace hands out the bytes too.
    writeAll("C:\\BIG.DAT", bytes(200000, 2));
    h = dos::open("C:\\BIG.DAT", dos::kOpenRead);
    std::string got;
    const uint8_t* view;
    // Each call points view at bytes the layer owns, and may return fewer than asked for. They are
    // copied into got before the next call.
    for (long n; (n = dos::readInPlace(h, 100000, view)) > 0;) got.append(reinterpret_cast<const char*>(view), size_t(n));
    dos::close(h);
    EXPECT_EQ(digest(got), digest(bytes(200000, 2)));

    // From here the image is read by outside tools, so the volume has to be let go first.
    release();
    EXPECT_EQ(fsck(img), "");
    EXPECT_EQ(mget(img, "KALDOR/SCANNER.CFG"), "IO=280\r\nDMA=1\r\n");
    EXPECT_EQ(digest(mget(img, "CONFIG.OLD")), digest(bytes(3000, 1)));
    EXPECT_EQ(mget(img, "KALDOR/T.BIN"), std::string("abc\0\0", 5));
}

TEST_F(DosImageTest, AFullImageGivesShortWritesAsDiskfullDoes) {
    int h = dos::create("C:\\FILL.BIN", 0);
    ASSERT_GE(h, 5);
    // Close to the largest count a 16-bit write can carry, so the image fills in few calls.
    std::string chunk = bytes(60000, 3);
    long total = 0, n;
    while ((n = dos::write(h, chunk.data(), uint16_t(chunk.size()))) == long(chunk.size())) total += n;
    // The loop ends on the first write that falls short: 24 full chunks make 1440000 bytes, and
    // the 25th fits only 17664.
    EXPECT_GT(n, 0);
    total += n;
    // A full disk is reported by a count of 0, not by an error code.
    EXPECT_EQ(dos::write(h, "x", 1), 0);
    EXPECT_EQ(dos::close(h), 0);
    // 1457664 bytes: each of the 2847 data sectors must be usable by a single file.
    EXPECT_EQ(total, 2847L * 512);
    release();
    EXPECT_EQ(fsck(img), "");
}

// ---- Side by side ---------------------------------------------------------------------------

// Random DOS calls on C: (the image) and D: (a directory), each compared as
// it returns, then the two trees compared whole.
TEST_F(DosImageTest, RandomCallsGiveTheSameAnswersOnBothDrives) {
    // A small set makes collisions frequent: SUB may be a file, a directory or absent, and the
    // names below it work only while it is a directory.
    const std::vector<std::string> names = {"A.TXT", "B.TXT", "C.DAT", "SUB", "SUB\\X.TXT", "SUB\\Y",
                                            "SUB\\Y\\Z.BIN", "NEW", "LONGNAME.TXT", "SUB\\A.TXT"};
    // The fixed seed, with plain remainders instead of library distributions, gives the same
    // sequence on each run, so a failing step number can be reproduced.
    std::mt19937 r(1234);
    auto pick = [&] { return names[r() % names.size()]; };
    // The handles of one file on both drives, opened together and used together.
    struct Pair {
        int c, d;
    };
    std::vector<Pair> handles;
    int calls = 0, opened = 0, written = 0, renamed = 0, made = 0;
    for (int step = 0; step < 20000; ++step) {
        std::string n = pick();
        std::string cp = "C:\\" + n, dp = "D:\\" + n;
        std::string what = std::to_string(step) + " ";
        // Seven pairs take 14 handles beside the five standard ones. At that point an open is
        // turned into a close, as running out between the two halves of a pair would look like a
        // difference between the drives.
        unsigned op = r() % 14;
        // Both drives' handles come from one table: a pair is opened only while both fit.
        if (op < 2 && handles.size() >= 7) op = 6;
        switch (op) {
        case 0: {
            int c = dos::create(cp.c_str(), 0), d = dos::create(dp.c_str(), 0);
            // Only the error codes are compared. Successful handles differ by nature, since both
            // come from the same table.
            ASSERT_EQ(c < 0 ? c : 0, d < 0 ? d : 0) << what << "create " << n;
            if (c >= 0) {
                handles.push_back({c, d});
                ++opened;
            }
            break;
        }
        case 1: {
            // Modes 0 to 2 are the valid ones: read, write, and both.
            uint8_t mode = uint8_t(r() % 3);
            int c = dos::open(cp.c_str(), mode), d = dos::open(dp.c_str(), mode);
            ASSERT_EQ(c < 0 ? c : 0, d < 0 ? d : 0) << what << "open " << n;
            if (c >= 0) {
                handles.push_back({c, d});
                ++opened;
            }
            break;
        }
        case 2: case 3: {
            if (handles.empty()) break;
            Pair& h = handles[r() % handles.size()];
            // Can be 0, which sets the file size at the current position instead of writing data.
            uint16_t len = uint16_t(r() % 6000);
            std::string b = bytes(len, uint32_t(step));
            long wc = dos::write(h.c, b.data(), len);
            ASSERT_EQ(wc, dos::write(h.d, b.data(), len)) << what << "write " << len;
            if (wc > 0) ++written;
            break;
        }
        case 4: {
            if (handles.empty()) break;
            Pair& h = handles[r() % handles.size()];
            uint16_t len = uint16_t(r() % 7000);
            // The buffers start zeroed and are compared whole, so bytes beyond the returned count
            // must match as well.
            std::string bc(len, '\0'), bd(len, '\0');
            long a = dos::read(h.c, bc.data(), len), b = dos::read(h.d, bd.data(), len);
            ASSERT_EQ(a, b) << what << "read";
            ASSERT_EQ(digest(bc), digest(bd)) << what << "read";
            break;
        }
        case 5: {
            if (handles.empty()) break;
            Pair& h = handles[r() % handles.size()];
            int method = int(r() % 3);
            // Absolute offsets run from 0 to 11999, relative ones from -4000 to 3999. Some targets
            // fall before the start, and both drives must refuse those alike.
            int32_t off = method == 0 ? int32_t(r() % 12000) : int32_t(r() % 8000) - 4000;
            ASSERT_EQ(dos::seek(h.c, off, method), dos::seek(h.d, off, method)) << what << "seek";
            break;
        }
        case 6: {
            if (handles.empty()) break;
            size_t i = r() % handles.size();
            ASSERT_EQ(dos::close(handles[i].c), dos::close(handles[i].d)) << what << "close";
            handles.erase(handles.begin() + long(i));
            break;
        }
        case 7:
            // The file may still be open through a pair, so removal of open files is compared too.
            ASSERT_EQ(dos::remove(cp.c_str()), dos::remove(dp.c_str())) << what << "remove " << n;
            break;
        case 8: {
            std::string m = pick();
            // m may equal n, which makes this a rename onto itself.
            int rc = dos::rename(cp.c_str(), ("C:\\" + m).c_str());
            ASSERT_EQ(rc, dos::rename(dp.c_str(), ("D:\\" + m).c_str())) << what << "rename " << n << " " << m;
            if (rc == 0) ++renamed;
            break;
        }
        case 9: {
            int rc = dos::makeDirectory(cp.c_str());
            ASSERT_EQ(rc, dos::makeDirectory(dp.c_str())) << what << "mkdir " << n;
            if (rc == 0) ++made;
            break;
        }
        case 10:
            ASSERT_EQ(dos::removeDirectory(cp.c_str()), dos::removeDirectory(dp.c_str())) << what << "rmdir " << n;
            break;
        case 11: {
            uint16_t a = r() % 2 ? dos::kReadOnly : 0;
            ASSERT_EQ(dos::setAttributes(cp.c_str(), a), dos::setAttributes(dp.c_str(), a)) << what << "attrib " << n;
            int ac = dos::getAttributes(cp.c_str()), ad = dos::getAttributes(dp.c_str());
            // Leaves out the archive bit, on which the two kinds of drive differ.
            const int mask = dos::kReadOnly | dos::kDirectory;
            ASSERT_EQ(ac < 0 ? ac : ac & mask, ad < 0 ? ad : ad & mask) << what << "attributes " << n;
            break;
        }
        case 12: {
            std::string dirName = r() % 2 ? "SUB\\" : "";
            // The listings are compared as text, so the order of the entries has to agree as well
            // as their sizes and attributes.
            ASSERT_EQ(listing("C:\\" + dirName + "*.*"), listing("D:\\" + dirName + "*.*")) << what << "find";
            break;
        }
        case 13: {
            // The root is chosen two times out of three, so SUB is not kept from removal for long
            // by being the current directory.
            std::string to = r() % 3 ? "\\" : "\\SUB";
            ASSERT_EQ(dos::setCurrentDirectory(("C:" + to).c_str()), dos::setCurrentDirectory(("D:" + to).c_str()))
                << what << "chdir";
            char a[80], b[80];
            ASSERT_EQ(dos::getCurrentDirectory(3, a, sizeof a), 0);
            ASSERT_EQ(dos::getCurrentDirectory(4, b, sizeof b), 0);
            ASSERT_STREQ(a, b) << what;
            break;
        }
        }
        ++calls;
    }
    // Open pairs are closed first, so that the trees are compared in their final state.
    for (Pair& h : handles) {
        dos::close(h.c);
        dos::close(h.d);
    }
    // The trees, whole.
    std::function<void(const std::string&)> compare = [&](const std::string& rel) {
        // Once the listings agree, walking D: alone is enough to visit each entry of both trees.
        ASSERT_EQ(listing("C:\\" + rel + "*.*"), listing("D:\\" + rel + "*.*")) << rel;
        dos::Dta dta;
        dos::setDta(&dta);
        // The names are gathered before going deeper, because the recursive call and readAll would
        // otherwise run in the middle of this search, and the nested listing sets its own DTA.
        std::vector<std::pair<std::string, bool>> entries;
        for (int e = dos::findFirst(("D:\\" + rel + "*.*").c_str(), dos::kDirectory); e == 0; e = dos::findNext())
            if (std::string(dta.name) != "." && std::string(dta.name) != "..")
                entries.push_back({dta.name, (dta.attribute & dos::kDirectory) != 0});
        dos::setDta(nullptr);
        for (auto& [name, isDir] : entries) {
            if (isDir) compare(rel + name + "\\");
            else ASSERT_EQ(digest(readAll("C:\\" + rel + name)), digest(readAll("D:\\" + rel + name))) << rel + name;
        }
    };
    // Has to come before release(), which takes C: away.
    compare("");
    release();
    EXPECT_EQ(fsck(img), "");
    EXPECT_GT(calls, 15000);
    // The calls did things, not only fail alike.
    EXPECT_GT(opened, 400);
    EXPECT_GT(written, 400);
    EXPECT_GT(renamed, 100);
    EXPECT_GT(made, 100);
    std::cout << opened << " opened, " << written << " written, " << renamed << " renamed, " << made << " made\n";
}

// ---- Start-up ---------------------------------------------------------------------------------

TEST_F(DosImageTest, AnImageThatCannotBeUsedStopsTheStart) {
    // The fixture's own mount would make the image count as in use and hide the messages expected
    // below.
    release();
    fs::path bad = tmp / "bad.img";
    testsupport::putFile(bad, std::string(4096, 'x'));
    // The value for PC_DRIVES, and a pattern that must appear in what the process prints to
    // standard error as it stops.
    struct Case {
        std::string drives, message;
    } cases[] = {
        {"C=" + bad.string(), "the disk image '" + bad.string() + "' cannot be used: not a FAT file system"},
        {"C=" + img.string() + "@2", "the disk image '" + img.string() + "@2' cannot be used: has no partition table"},
        {"C=" + (tmp / "none.img").string(), "is not a directory or a disk image"},
    };
    for (const Case& c : cases) {
        // The block runs in a child process, so its environment change and exit do not touch this
        // one. Exit code 0 is reached only if loadProfile returns, and it fails the check, which
        // wants 2.
        EXPECT_EXIT(
            {
                setenv("PC_DRIVES", c.drives.c_str(), 1);
                pc::loadProfile();
                std::exit(0);
            },
            ::testing::ExitedWithCode(2), c.message)
            << c.drives;
    }
    // An image another program holds.
    std::string why;
    // Mounted here in the parent, so the child meets an image held by another process.
    auto held = fat::Volume::mount(img.string(), 0, why);
    ASSERT_TRUE(held);
    EXPECT_EXIT(
        {
            setenv("PC_DRIVES", ("A=" + img.string()).c_str(), 1);
            pc::loadProfile();
            std::exit(0);
        },
        ::testing::ExitedWithCode(2), "cannot be used: in use by another program");
    // Let go before this process loads a profile naming the same image.
    held.reset();
    setenv("PC_DRIVES", ("A=" + img.string() + ";D=" + dir.string()).c_str(), 1);
    // Called directly this time: a usable image and a directory must load without ending the
    // process.
    pc::loadProfile();
    unsetenv("PC_DRIVES");
    ASSERT_EQ(pc::profile().drives.size(), 2u);
    EXPECT_TRUE(pc::profile().drives[0].image);
    EXPECT_EQ(pc::profile().drives[0].root, img.string());
    EXPECT_FALSE(pc::profile().drives[1].image);
}

// The kernel copy between open files is for host files only: a file on an
// image is refused with nothing done, so that the caller copies through a
// buffer.
TEST_F(DosImageTest, CopyFileIsRefusedOnAnImage) {
    writeAll("C:\\A.TXT", "on the image");
    writeAll("D:\\B.TXT", "on the directory");
    // Both files are open for reading and writing, so the access mode cannot be the reason for the
    // refusal.
    const int image = dos::open("C:\\A.TXT", dos::kOpenReadWrite);
    const int host = dos::open("D:\\B.TXT", dos::kOpenReadWrite);
    ASSERT_GE(image, 5);
    ASSERT_GE(host, 5);
    EXPECT_EQ(dos::copyFile(image, host, 5), -dos::kInvalidFunction);
    EXPECT_EQ(dos::copyFile(host, image, 5), -dos::kInvalidFunction);
    // A seek by 0 from the current position reports it without moving; both must still be at the
    // start for a buffered copy to begin there.
    EXPECT_EQ(dos::seek(image, 0, 1), 0);
    EXPECT_EQ(dos::seek(host, 0, 1), 0);
    dos::close(image);
    dos::close(host);
    EXPECT_EQ(readAll("C:\\A.TXT"), "on the image");
    EXPECT_EQ(readAll("D:\\B.TXT"), "on the directory");
}

}  // namespace
