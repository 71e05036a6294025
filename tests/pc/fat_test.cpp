// The FAT engine against images that mkfs.fat and mtools made, checked
// afterwards with fsck.fat and read back with mtools.
#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cstring>

#include "fat_fixture.h"

namespace {

using namespace fattest;
using pc::dos::kAccessDenied;
using pc::dos::kArchive;
using pc::dos::kDirectory;
using pc::dos::kFileNotFound;
using pc::dos::kHidden;
using pc::dos::kPathNotFound;
using pc::dos::kReadOnly;
using pc::dos::kSystem;

// ---- Names ------------------------------------------------------------------------------------

TEST(FatNames, ShortNamesAsDosStoresThem) {
    // A stored name is 11 bytes, eight for the name and three for the extension, in capitals and
    // padded with blanks, without the dot. So readme.txt becomes README, two blanks and TXT, and
    // verylongname.text is cut to VERYLONG and TEX. A first byte of E5 is stored as 05, because E5
    // there marks an erased entry.
    struct Case {
        const char* name;
        // With wildcards allowed, a star fills the rest of its own field with question marks: a*.t
        // gives A and seven of them, then T and two blanks. A lone star leaves the extension
        // blank, unlike *.*, which fills both fields. The name of two dots also passes in this
        // mode and is refused in the other.
        bool wild;
        const char* stored;  // null: refused
    } cases[] = {
        {"readme.txt", false, "README  TXT"},
        {"README", false, "README     "},
        {"verylongname.text", false, "VERYLONGTEX"},  // cut, as DOS does
        {"a.b.c", false, nullptr},
        {".txt", false, nullptr},
        {"a+b", false, nullptr},
        {"a b", false, nullptr},
        {"a[1]", false, nullptr},
        {"*.txt", false, nullptr},
        {".", false, nullptr},
        {"..", false, nullptr},
        {"*.*", true, "???????????"},
        {"*", true, "????????   "},
        {"a*.t", true, "A???????T  "},
        {"?.T?T", true, "?       T?T"},
        {"..", true, "..         "},
        {"\xE5X", false, "\x05X         "},
        {"\x80\x9A.\xE1", false, "\x80\x9A      \xE1  "},
    };
    for (const Case& c : cases) {
        uint8_t out[11];
        bool ok = fat::Volume::shortName(c.name, c.wild, out);
        EXPECT_EQ(ok, c.stored != nullptr) << c.name;
        // A failed expectation does not end the loop, so both conditions are needed: out is filled
        // only on success, and a null pointer must not reach the comparison.
        if (ok && c.stored) {
            // The buffer has no terminating zero, so its length is given.
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 11), c.stored) << c.name;
        }
    }
}

TEST(FatNames, ImageSpecs) {
    std::string file;
    int part;
    EXPECT_TRUE(fat::splitImageSpec("/x/hd.img", file, part));
    EXPECT_EQ(file, "/x/hd.img");
    // Without a suffix the partition is 0, which asks mount() to choose for itself.
    EXPECT_EQ(part, 0);
    EXPECT_TRUE(fat::splitImageSpec("/x/hd.img@2", file, part));
    EXPECT_EQ(file, "/x/hd.img");
    EXPECT_EQ(part, 2);
    // An MBR has four primary entries, so 5 is out of range. A suffix without a number and a
    // suffix without a file name are refused as well.
    EXPECT_FALSE(fat::splitImageSpec("/x/hd.img@5", file, part));
    EXPECT_FALSE(fat::splitImageSpec("/x/hd.img@", file, part));
    EXPECT_FALSE(fat::splitImageSpec("@1", file, part));
}

// ---- Round trips on each kind of image ------------------------------------------------------------

struct Kind {
    // Becomes the end of the test's name, where googletest takes no blanks or hyphens.
    const char* what;
    uint64_t kb;
    // Passed to mkfs.fat as it stands; several options are separated by blanks.
    const char* options;
    // The FAT width that mount() has to find out from the image by itself.
    fat::Kind kind;
};

// Joins the image helpers with a parameter; the body is empty because each test makes its own
// image from GetParam().
class FatKinds : public FatTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(FatKinds, WhatTheEngineWritesFsckPassesAndMtoolsReadsBack) {
    const Kind& k = GetParam();
    fs::path img = mkfs("disk.img", k.kb, k.options);
    // Mounts the image just to learn its cluster size. The volume goes when the lambda returns,
    // which has to happen before the next mount, as an image in use is refused. The 512 is a
    // stand-by that lets the test reach the assertion further down when this mount fails.
    const uint32_t cb = [&] {
        auto v = mount(img);
        EXPECT_TRUE(v);
        if (!v) return 512u;
        EXPECT_EQ(v->geometry().kind, k.kind);
        return v->geometry().clusterBytes();
    }();
    // Sizes around the cluster size, and a file over many clusters.
    std::vector<std::pair<std::string, std::string>> files = {
        {"EMPTY.TXT", ""},
        {"ONE", "x"},
        {"EDGE.BIN", bytes(cb - 1, 1)},
        {"FULL.BIN", bytes(cb, 2)},
        {"OVER.BIN", bytes(cb + 1, 3)},
        {"BIG.DAT", bytes(150000 + 17, 4)},
    };
    {
        // The block ends the volume's life before fsck.fat and mtools open the image.
        auto v = mount(img);
        ASSERT_TRUE(v);
        ASSERT_EQ(v->makeDirectory({"SUB"}), 0);
        ASSERT_EQ(v->makeDirectory({"SUB", "DEEPER"}), 0);
        for (auto& [name, content] : files) {
            // Two ways to cut the same content: pieces of 1000 bytes start and end in the middle
            // of sectors, while 65535 takes all but the largest file in one or a few writes.
            // BIG.DAT, with its 150017 bytes, needs 151 writes in the root and 3 in the
            // subdirectory.
            putFile(*v, {name}, content, 1000);
            putFile(*v, {"SUB", "DEEPER", name}, content, 65535);
        }
        // The name was created in capitals; looking it up in small letters must find the same
        // entry.
        EXPECT_EQ(digest(getFile(*v, {"big.dat"})), digest(files.back().second));
    }
    EXPECT_EQ(fsck(img), "");
    for (auto& [name, content] : files) {
        EXPECT_EQ(digest(mget(img, name)), digest(content)) << name;
        EXPECT_EQ(digest(mget(img, "SUB/DEEPER/" + name)), digest(content)) << name;
    }
    std::string listing = mdir(img, "SUB/DEEPER");
    // The line feed belongs to the text searched for, so a longer name that merely begins alike
    // does not count as found.
    for (auto& f : files) EXPECT_NE(listing.find("::/SUB/DEEPER/" + f.first + "\n"), std::string::npos) << listing;

    // What mtools writes the engine reads, and the engine's changes keep fsck quiet.
    mput(img, "SUB/FROMM.TXT", "written by mcopy\r\n");
    {
        auto v = mount(img);
        ASSERT_TRUE(v);
        EXPECT_EQ(digest(getFile(*v, {"SUB", "FROMM.TXT"})), digest("written by mcopy\r\n"));
        // The file in the root goes first and its twin in SUB/DEEPER then moves to the root. The
        // twin's content is compared afterwards, which shows that freeing one chain left the other
        // alone.
        EXPECT_EQ(v->remove({"BIG.DAT"}), 0);
        EXPECT_EQ(v->rename({"SUB", "DEEPER", "BIG.DAT"}, {"MOVED.DAT"}), 0);
        EXPECT_EQ(v->remove({"SUB", "FROMM.TXT"}), 0);
    }
    EXPECT_EQ(fsck(img), "");
    EXPECT_EQ(digest(mget(img, "MOVED.DAT")), digest(files.back().second));
    // A file that mcopy cannot fetch reads as the text "<missing>", so this expects the removed
    // file to be gone, and the next line the old place of the moved one.
    EXPECT_EQ(digest(mget(img, "SUB/FROMM.TXT")), digest("<missing>"));
    EXPECT_EQ(digest(mget(img, "SUB/DEEPER/BIG.DAT")), digest("<missing>"));
}

// The images differ in FAT width, cluster size, sector size and number of FATs. The type follows
// from the number of clusters, so size and options have to fit together: 2000 * 1024 KiB in
// clusters of 64 sectors, 32 KiB each, gives about 64000 clusters, still few enough for FAT16.
// With sectors of 2048 bytes, code that takes 512 for granted would go wrong, and the last image
// has no second FAT to keep in step.
INSTANTIATE_TEST_SUITE_P(
    Images, FatKinds,
    ::testing::Values(Kind{"floppy360", 360, "-F 12", fat::Kind::fat12},
                      Kind{"floppy1440", 1440, "-F 12", fat::Kind::fat12},
                      Kind{"floppy2880", 2880, "-F 12", fat::Kind::fat12},
                      Kind{"fat16", 32768, "-F 16", fat::Kind::fat16},
                      Kind{"fat16big", 2000 * 1024, "-F 16 -s 64", fat::Kind::fat16},
                      Kind{"fat16sector2k", 65536, "-F 16 -S 2048 -s 1", fat::Kind::fat16},
                      Kind{"fat32", 65536, "-F 32 -s 1", fat::Kind::fat32},
                      Kind{"fat32oneFat", 131072, "-F 32 -s 1 -f 1", fat::Kind::fat32}),
    [](const ::testing::TestParamInfo<Kind>& i) { return std::string(i.param.what); });

// ---- Partitions -----------------------------------------------------------------------------------

// An image with an MBR: partition 1 at 1 MiB (16 MiB, FAT16), partition 2
// after it (FAT12, 2 MiB); mkfs.fat formats each in place.
class FatPartitions : public FatTest {
protected:
    // Counted in sectors of 512 bytes. Partition 1 covers sectors 2048 to 34815 and partition 2
    // sectors 34816 to 38911, so the image is 38912 sectors or 19 MiB long.
    static constexpr uint32_t kStart1 = 2048, kSize1 = 32768, kStart2 = kStart1 + kSize1, kSize2 = 4096;
    fs::path img;

    void SetUp() override {
        FatTest::SetUp();
        // A skip in the base class only returned from its own SetUp; without this check the tools
        // would be run although they are missing.
        if (IsSkipped()) return;
        img = tmp / "hd.img";
        {
            std::ofstream o(img, std::ios::binary);
            // One zero byte at the last position, 19922943, gives the file its full length without
            // writing the rest. The stream closes with the block, before mkfs.fat opens the file.
            o.seekp(std::streamoff(uint64_t(kStart2 + kSize2) * 512 - 1));
            o.put(0);
        }
        std::string out;
        // Here the file exists already, so -C is not used. Both -h and --offset count sectors,
        // while the size at the end counts KiB, hence the halving: 32768 sectors are 16384 KiB.
        // The hidden sectors recorded in the boot sector match the partition's start.
        ASSERT_EQ(run(quote(tools().mkfs) + " -F 16 -h " + std::to_string(kStart1) + " --offset " +
                          std::to_string(kStart1) + " " + quote(img.string()) + " " + std::to_string(kSize1 / 2),
                      out),
                  0)
            << out;
        ASSERT_EQ(run(quote(tools().mkfs) + " -F 12 -h " + std::to_string(kStart2) + " --offset " +
                          std::to_string(kStart2) + " " + quote(img.string()) + " " + std::to_string(kSize2 / 2),
                      out),
                  0)
            << out;
        // The types agree with what was formatted: 06 for the FAT16 partition, 01 for the FAT12
        // one.
        setEntry(0, 0x06, kStart1, kSize1);
        setEntry(1, 0x01, kStart2, kSize2);
    }

    // Writes entry i of the partition table, counted from 0, whereas mount() counts partitions
    // from 1. It can be called again to change an entry, as the tests do, but not while a volume
    // they still need is mounted on it.
    void setEntry(int i, uint8_t type, uint32_t start, uint32_t sectors) {
        // Opened for reading as well, because output alone would empty the file.
        std::fstream f(img, std::ios::in | std::ios::out | std::ios::binary);
        // Only the type, the first sector and the sector count are filled in; the active flag and
        // the cylinder, head and sector fields stay zero, so the engine has to go by sector
        // numbers.
        uint8_t e[16] = {};
        e[4] = type;
        for (int b = 0; b < 4; ++b) {
            // Lowest byte first, whatever the host's byte order: a start of 2048, hexadecimal 800,
            // is stored as 00 08 00 00.
            e[8 + b] = uint8_t(start >> (8 * b));
            e[12 + b] = uint8_t(sectors >> (8 * b));
        }
        // The table begins at byte 446 and its four entries of 16 bytes end at 510, where the
        // signature follows. Entry 1 is thus at 462.
        f.seekp(0x1BE + 16 * i);
        f.write(reinterpret_cast<char*>(e), 16);
        f.seekp(510);
        f.write("\x55\xAA", 2);
    }
};

TEST_F(FatPartitions, FirstFatPartitionOrTheOneNamed) {
    {
        auto v = mount(img);
        ASSERT_TRUE(v);
        // The two file systems differ in FAT width, so the kind tells which partition was mounted.
        EXPECT_EQ(v->geometry().kind, fat::Kind::fat16);
        // The engine's offset is in bytes: 2048 sectors make 1048576.
        EXPECT_EQ(v->geometry().offset, uint64_t(kStart1) * 512);
        putFile(*v, {"ONE.TXT"}, "first partition");
    }
    {
        // Naming a partition overrides the choice of the first one.
        auto v = mount(img, 2);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->geometry().kind, fat::Kind::fat12);
        ASSERT_EQ(v->makeDirectory({"D"}), 0);
        putFile(*v, {"D", "TWO.TXT"}, bytes(5000, 9));
    }
    EXPECT_EQ(fsck(img, uint64_t(kStart1) * 512, uint64_t(kSize1) * 512), "");
    EXPECT_EQ(fsck(img, uint64_t(kStart2) * 512, uint64_t(kSize2) * 512), "");
    EXPECT_EQ(digest(mget(img, "ONE.TXT", uint64_t(kStart1) * 512)), digest("first partition"));
    EXPECT_EQ(digest(mget(img, "D/TWO.TXT", uint64_t(kStart2) * 512)), digest(bytes(5000, 9)));
    // A file written through one partition must not turn up in the other.
    EXPECT_EQ(digest(mget(img, "ONE.TXT", uint64_t(kStart2) * 512)), digest("<missing>"));

    // Without a FAT first entry, the first FAT partition is taken.
    setEntry(0, 0x83, kStart1, kSize1);
    auto v = mount(img);
    ASSERT_TRUE(v);
    // The FAT16 file system is still there on the disk and only its type byte was changed, so the
    // choice goes by the table and not by what the sectors hold.
    EXPECT_EQ(v->geometry().kind, fat::Kind::fat12);
}

TEST_F(FatPartitions, PartitionsThatCannotBeUsedAreNamed) {
    // A third entry over the last eight sectors of partition 2, with a type that is not FAT.
    // Nothing is read from there; it gives the table a used entry to refuse, while the fourth
    // stays zero and counts as absent.
    setEntry(2, 0x83, kStart2 + kSize2 - 8, 8);
    struct Case {
        int partition;
        const char* why;
    } cases[] = {
        {3, "partition 3 is not FAT (type 83)"},
        {4, "has no partition 4"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(fat::Volume::mount(img.string(), c.partition, why)) << c.partition;
        // The whole text is compared, since the program shows it to its user as the reason.
        EXPECT_EQ(why, c.why);
    }
    // With the third entry already of another type, none of the four is FAT any more and the
    // automatic choice finds nothing.
    setEntry(0, 0x83, kStart1, kSize1);
    setEntry(1, 0x07, kStart2, kSize2);
    std::string why;
    EXPECT_FALSE(fat::Volume::mount(img.string(), 0, why));
    EXPECT_EQ(why, "has no FAT partition");
}

// ---- Images that are refused -------------------------------------------------------------------

TEST_F(FatTest, DamagedImagesAreRefusedWithTheReason) {
    fs::path good = mkfs("good.img", 1440, "-F 12");
    const std::string image = slurp(good);
    // Overwrites as many bytes as it is given and keeps the image's length, so each case differs
    // from a good image in one field. Strings with zero bytes are passed with an explicit length,
    // because a plain literal would end at its first zero.
    auto patched = [&](size_t at, const std::string& b) {
        std::string s = image;
        s.replace(at, b.size(), b);
        return s;
    };
    // The patches hit boot sector fields stored lowest byte first. At 11 is the sector size, where
    // 2C 01 reads as 300; at 13 the sectors in a cluster; at 16 the number of FATs; at 22 the
    // sectors in a FAT, where 02 00, 28 00 and 00 10 read as 2, 40 and 4096. At 510 is the
    // signature. The other cases replace or shorten the whole content, or ask a floppy image for a
    // partition.
    struct Case {
        const char* what;
        std::string content;
        int partition;
        const char* why;  // the reason begins so
    } cases[] = {
        {"zeros", std::string(1474560, '\0'), 0, "not a FAT file system"},
        {"text", std::string(2000, 'x'), 0, "not a FAT file system"},
        {"tiny", "\xEB\x3C\x90", 0, "not a FAT file system"},
        {"sector size", patched(11, std::string("\x2C\x01", 2)), 0, "damaged boot sector (300 bytes a sector)"},
        {"cluster size", patched(13, "\x03"), 0, "damaged boot sector (3 sectors a cluster)"},
        {"no signature", patched(510, std::string("\0\0", 2)), 0, "damaged boot sector (no boot signature)"},
        {"no FAT", patched(16, std::string("\0", 1)), 0, "damaged boot sector (0 FATs)"},
        {"FAT too small", patched(22, std::string("\x02\x00", 2)), 0, "FAT sizes disagree (a FAT of 2 sectors"},
        {"FAT far too large", patched(22, std::string("\x28\x00", 2)), 0, "FAT sizes disagree (a FAT of 40 sectors for"},
        {"FATs fill the disk", patched(22, std::string("\x00\x10", 2)), 0, "FAT sizes disagree (2 FATs of 4096"},
        {"cut short", image.substr(0, 700000), 0, "the image is shorter than its file system"},
        {"no table", image, 2, "has no partition table"},
    };
    for (const Case& c : cases) {
        fs::path p = tmp / "bad.img";
        testsupport::putFile(p, c.content);
        std::string why;
        EXPECT_FALSE(fat::Volume::mount(p.string(), c.partition, why)) << c.what;
        // Only the beginning is compared, as some reasons go on with further figures. A reason
        // shorter than expected still fails.
        EXPECT_EQ(why.substr(0, std::strlen(c.why)), c.why) << c.what << ": " << why;
    }
    std::string why;
    EXPECT_FALSE(fat::Volume::mount((tmp / "absent.img").string(), 0, why));
    // For a file that cannot be opened the reason is the system's own text, taken from strerror
    // here so that the wording is not fixed in the test.
    EXPECT_EQ(why, std::strerror(ENOENT));
    // A directory exists, so it gets the engine's own reason and not the system's.
    EXPECT_FALSE(fat::Volume::mount(tmp.string(), 0, why));
    EXPECT_EQ(why, "not a regular file");
}

// A program stopped between writing the first FAT and the second leaves
// copies that differ: the first holds, as in DOS, and the next change to
// the FAT makes them equal again.
TEST_F(FatTest, FatCopiesThatDifferFollowTheFirst) {
    fs::path img = mkfs("a.img", 1440, "-F 12");
    mput(img, "A.TXT", "some text");
    {
        std::fstream f(img, std::ios::in | std::ios::out | std::ios::binary);
        // The boot sector takes 512 bytes and the first FAT nine sectors, so the second FAT starts
        // at 5120. Entries are 12 bits wide, which puts that of cluster 2 in byte 3 and half of
        // byte 4; clearing byte 5123 changes it in this copy alone.
        f.seekp(512 + 9 * 512 + 3);  // the second FAT's entry of cluster 2
        f.put('\x00');
    }
    // fsck.fat has to object first, or the quiet run at the end would prove nothing.
    ASSERT_NE(fsck(img), "");
    {
        auto v = mount(img);
        ASSERT_TRUE(v);
        EXPECT_EQ(digest(getFile(*v, {"A.TXT"})), digest("some text"));
        // The content matters: it needs a cluster and so changes the FAT, which an empty file
        // would not.
        putFile(*v, {"B.TXT"}, "more");
    }
    EXPECT_EQ(fsck(img), "");
    EXPECT_EQ(mget(img, "A.TXT"), "some text");
}

TEST_F(FatTest, AnImageInUseIsRefused) {
    fs::path img = mkfs("a.img", 1440, "");
    auto v = mount(img);
    ASSERT_TRUE(v);
    std::string why;
    // The refusal holds within one process too: the lock belongs to each opening of the file, so a
    // second opening conflicts with the first.
    EXPECT_FALSE(fat::Volume::mount(img.string(), 0, why));
    EXPECT_EQ(why, "in use by another program");
    // Another program's lock is the host's: flock(1) fails on it too.
    std::string flock = findTool("flock"), out;
    // The flock program is not among the tools that FatTest requires, so these checks are left out
    // where it is missing.
    if (!flock.empty()) {
        // With -n it fails at once instead of waiting for a lock that this very test holds.
        EXPECT_NE(run(quote(flock) + " -n " + quote(img.string()) + " true", out), 0);
    }
    // Destroying the volume gives up the lock.
    v.reset();
    // The volume made here is a temporary and gone at the end of the statement, so the image is
    // free again for the flock check that follows.
    EXPECT_TRUE(mount(img));
    if (!flock.empty()) {
        EXPECT_EQ(run(quote(flock) + " -n " + quote(img.string()) + " true", out), 0) << out;
    }
    // And the engine refuses an image another program holds.
    int fd = ::open(img.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The mount is tried in another process while this one holds the lock. The child has inherited
    // fd, but mount() opens the file anew and meets the lock like any stranger.
    pid_t child = fork();
    if (child == 0) {
        std::string w;
        // The status tells the outcomes apart: 0 for the expected refusal, 1 for a mount that
        // succeeded, 2 for another reason. _exit keeps the child from running the rest of the test
        // program's shutdown, which belongs to the parent.
        _exit(fat::Volume::mount(img.string(), 0, w) ? 1 : w == "in use by another program" ? 0 : 2);
    }
    int st = 0;
    // Waits before fd is closed, because closing it would release the lock while the child may
    // still be trying.
    waitpid(child, &st, 0);
    ::close(fd);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

// ---- Long names --------------------------------------------------------------------------------------

TEST_F(FatTest, LongNamesStayAndGoWithTheirFiles) {
    fs::path img = mkfs("a.img", 1440, "");
    mput(img, "A long file name.txt", "first");
    mput(img, "Another long name.doc", "second");
    mmd(img, "Long directory name");
    mput(img, "Long directory name/Inner long name.c", "third");
    {
        auto v = mount(img);
        ASSERT_TRUE(v);
        // The engine lists the short names that mtools made up: the first six characters without
        // blanks, a tilde and a number, so "A long file name.txt" becomes ALONGF~1.TXT.
        EXPECT_EQ(names(*v, {}), (std::vector<std::string>{"ALONGF~1.TXT", "ANOTHE~1.DOC", "LONGDI~1"}));
        EXPECT_EQ(digest(getFile(*v, {"ALONGF~1.TXT"})), digest("first"));
        EXPECT_EQ(digest(getFile(*v, {"LONGDI~1", "INNERL~1.C"})), digest("third"));
        // The long name sits in extra entries in front of the short one. They have to go along
        // with it, or they would be left without an owner.
        EXPECT_EQ(v->remove({"alongf~1.txt"}), 0);
        // A new short name makes the old long name untrue, so the long one is dropped, as the
        // checks on the inner listing expect.
        EXPECT_EQ(v->rename({"LONGDI~1", "INNERL~1.C"}, {"LONGDI~1", "SHORT.C"}), 0);
    }
    EXPECT_EQ(fsck(img), "");
    // Reaching the directory by its long name shows that changes inside it left its own entries
    // whole.
    std::string root = mdir(img, ""), inner = mdir(img, "Long directory name");
    EXPECT_EQ(root.find("A long file name.txt"), std::string::npos) << root;
    EXPECT_NE(root.find("::/Another long name.doc\n"), std::string::npos) << root;
    EXPECT_NE(root.find("::/Long directory name/\n"), std::string::npos) << root;
    EXPECT_NE(inner.find("::/Long directory name/SHORT.C\n"), std::string::npos) << inner;
    EXPECT_EQ(inner.find("Inner long name"), std::string::npos) << inner;
    EXPECT_EQ(digest(mget(img, "Another long name.doc")), digest("second"));
    EXPECT_EQ(digest(mget(img, "Long directory name/SHORT.C")), digest("third"));
}

// ---- Finding entries ------------------------------------------------------------------------------

TEST_F(FatTest, FindByPatternAndAttributes) {
    // The label becomes an entry in the root directory. The listings below must leave it out, and
    // volumeLabel() must find it.
    fs::path img = mkfs("a.img", 1440, "-n MYDISK");
    auto v = mount(img);
    ASSERT_TRUE(v);
    // Each file contains its own name. They are created in this order, and the expected lists
    // follow it.
    for (const char* n : {"A.TXT", "B.DOC", "README", "HID.SYS", "AB.TXT"}) putFile(*v, {n}, n);
    // Sets the attributes outright: the archive bit that creation gave is gone afterwards, as the
    // lookup further down checks.
    ASSERT_EQ(v->setAttributes({"HID.SYS"}, kHidden | kSystem), 0);
    ASSERT_EQ(v->makeDirectory({"SUB"}), 0);
    using V = std::vector<std::string>;
    struct Case {
        const char* pattern;
        uint16_t attributes;
        V found;
    } cases[] = {
        {"*.*", 0, V{"A.TXT", "B.DOC", "README", "AB.TXT"}},
        {"*.*", kDirectory, V{"A.TXT", "B.DOC", "README", "AB.TXT", "SUB"}},
        {"*.*", kHidden, V{"A.TXT", "B.DOC", "README", "AB.TXT"}},  // HID.SYS is system too
        {"*.*", kHidden | kSystem, V{"A.TXT", "B.DOC", "README", "HID.SYS", "AB.TXT"}},
        {"*", kDirectory, V{"README", "SUB"}},
        {"?.TXT", 0, V{"A.TXT"}},
        {"??.TXT", 0, V{"A.TXT", "AB.TXT"}},
        {"*.T?T", 0, V{"A.TXT", "AB.TXT"}},
        {"r*", 0, V{"README"}},
        {"readme.", 0, V{"README"}},
        {"b.doc", 0, V{"B.DOC"}},
        {"nothing.*", 0, V{}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(*v, {}, c.pattern, c.attributes), c.found) << c.pattern;
    putFile(*v, {"SUB", "X.TXT"}, "x");
    EXPECT_EQ(names(*v, {"SUB"}, "*.*", kDirectory), (V{".", "..", "X.TXT"}));
    // The two dot entries are directories, so a mask of 0 hides them.
    EXPECT_EQ(names(*v, {"SUB"}, "*.*", 0), (V{"X.TXT"}));
    EXPECT_EQ(names(*v, {"NOSUCH"}), (V{"<error>"}));
    std::vector<fat::Entry> found;
    // A file in the place of a directory counts as a path that is not found.
    EXPECT_EQ(v->list({"A.TXT"}, "*.*", 0, found), -kPathNotFound);
    std::string label;
    EXPECT_EQ(v->volumeLabel(label), 0);
    EXPECT_EQ(label, "MYDISK");

    fat::Entry e;
    ASSERT_EQ(v->lookup({"HID.SYS"}, e), 0);
    EXPECT_EQ(e.attribute, kHidden | kSystem);
    ASSERT_EQ(v->lookup({"SUB"}, e), 0);
    EXPECT_EQ(e.attribute, kDirectory);
    ASSERT_EQ(v->lookup({"sub", "x.txt"}, e), 0);
    // Created with attributes 0, the file still carries the archive bit.
    EXPECT_EQ(e.attribute, kArchive);
    EXPECT_EQ(e.size, 1u);
    EXPECT_EQ(e.time, uint16_t(13 << 11 | 37 << 5 | 21));
    EXPECT_EQ(e.date, uint16_t((2024 - 1980) << 9 | 5 << 5 | 17));
    // The root has no entry of its own, so the empty path has to be answered specially, as a
    // directory.
    ASSERT_EQ(v->lookup({}, e), 0);
    EXPECT_EQ(e.attribute, kDirectory);
    // The error depends on where the path breaks: a missing last part is a file not found, while a
    // missing or unsuitable part before it is a path not found.
    EXPECT_EQ(v->lookup({"NOSUCH"}, e), -kFileNotFound);
    EXPECT_EQ(v->lookup({"NOSUCH", "X"}, e), -kPathNotFound);
    EXPECT_EQ(v->lookup({"A.TXT", "X"}, e), -kPathNotFound);
    v.reset();
    EXPECT_EQ(fsck(img), "");
}

// ---- Errors as DOS gives them ------------------------------------------------------------------------

TEST_F(FatTest, ServicesRefuseAsDosDoes) {
    fs::path img = mkfs("a.img", 1440, "");
    auto v = mount(img);
    ASSERT_TRUE(v);
    putFile(*v, {"FILE.TXT"}, "text");
    putFile(*v, {"RO.TXT"}, "read only");
    ASSERT_EQ(v->setAttributes({"RO.TXT"}, kReadOnly), 0);
    ASSERT_EQ(v->makeDirectory({"DIR"}), 0);
    putFile(*v, {"DIR", "IN.TXT"}, "inside");
    // The calls run while the table is being filled, from top to bottom, and all are done before
    // the first comparison. Each row therefore works on what the rows above left behind, and a
    // refused call must change nothing. Errors are DOS codes made negative, so that they cannot be
    // mistaken for handles.
    struct Case {
        const char* what;
        int got, want;
    } cases[] = {
        {"open missing", v->open({"NONE.TXT"}, false), -kFileNotFound},
        {"open in missing dir", v->open({"NONE", "A.TXT"}, false), -kPathNotFound},
        {"open through a file", v->open({"FILE.TXT", "A.TXT"}, false), -kPathNotFound},
        {"open a directory", v->open({"DIR"}, false), -kAccessDenied},
        {"open read-only to write", v->open({"RO.TXT"}, true), -kAccessDenied},
        {"open a bad name", v->open({"A+B"}, false), -kFileNotFound},
        {"create over read-only", v->create({"RO.TXT"}, 0), -kAccessDenied},
        {"create over a directory", v->create({"DIR"}, 0), -kAccessDenied},
        {"create the root", v->create({}, 0), -kAccessDenied},
        {"create in missing dir", v->create({"NONE", "A.TXT"}, 0), -kPathNotFound},
        {"remove missing", v->remove({"NONE.TXT"}), -kFileNotFound},
        {"remove a directory", v->remove({"DIR"}), -kAccessDenied},
        {"remove read-only", v->remove({"RO.TXT"}), -kAccessDenied},
        {"mkdir existing", v->makeDirectory({"DIR"}), -kAccessDenied},
        {"mkdir over a file", v->makeDirectory({"FILE.TXT"}), -kAccessDenied},
        {"mkdir in missing dir", v->makeDirectory({"NONE", "D"}), -kPathNotFound},
        {"rmdir not empty", v->removeDirectory({"DIR"}), -kAccessDenied},
        {"rmdir a file", v->removeDirectory({"FILE.TXT"}), -kAccessDenied},
        {"rmdir missing", v->removeDirectory({"NONE"}), -kPathNotFound},
        {"rmdir the root", v->removeDirectory({}), -kAccessDenied},
        {"rename missing", v->rename({"NONE"}, {"X"}), -kFileNotFound},
        {"rename onto a file", v->rename({"FILE.TXT"}, {"RO.TXT"}), -kAccessDenied},
        {"rename into missing dir", v->rename({"FILE.TXT"}, {"NONE", "X"}), -kPathNotFound},
        {"rename to a bad name", v->rename({"FILE.TXT"}, {"A;B"}), -kAccessDenied},
        {"rename a dir into itself", v->rename({"DIR"}, {"DIR", "SUB"}), -kAccessDenied},
        {"rename the root", v->rename({}, {"X"}), -kAccessDenied},
        {"attributes of missing", v->setAttributes({"NONE"}, 0), -kFileNotFound},
        {"attributes of a directory", v->setAttributes({"DIR"}, kHidden), -kAccessDenied},
        {"attribute directory", v->setAttributes({"FILE.TXT"}, kDirectory), -kAccessDenied},
        {"rename to own name", v->rename({"FILE.TXT"}, {"file.txt"}), 0},
    };
    // Some neighbouring cases differ on purpose: removing a missing file gives file not found,
    // removing a missing directory path not found; a bad name is file not found when opened but
    // access denied as the target of a rename. Renaming FILE.TXT to file.txt succeeds, since both
    // are stored alike.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // Creating over the read-only file was refused above; its content shows that it was not
    // emptied on the way.
    EXPECT_EQ(digest(getFile(*v, {"RO.TXT"})), digest("read only"));
    EXPECT_EQ(digest(getFile(*v, {"FILE.TXT"})), digest("text"));
    // No handle 99 was given out, and the null buffer is harmless as long as the handle is checked
    // first.
    EXPECT_EQ(v->read(99, 0, nullptr, 1), -pc::dos::kInvalidHandle);
    v.reset();
    EXPECT_EQ(fsck(img), "");
}

// ---- Renames --------------------------------------------------------------------------------------

TEST_F(FatTest, RenamesWithinAndAcrossDirectories) {
    fs::path img = mkfs("a.img", 1440, "");
    {
        auto v = mount(img);
        ASSERT_TRUE(v);
        ASSERT_EQ(v->makeDirectory({"A"}), 0);
        ASSERT_EQ(v->makeDirectory({"A", "B"}), 0);
        ASSERT_EQ(v->makeDirectory({"C"}), 0);
        putFile(*v, {"A", "B", "F.TXT"}, "file in b");
        putFile(*v, {"ROOT.TXT"}, bytes(9000, 5));
        // The moves build on each other. ROOT.TXT becomes R2.TXT, then A/B/R3.TXT; B moves to C/BB
        // and C to A/CC, so the file ends as A/CC/BB/R3.TXT, where mtools looks for it below.
        EXPECT_EQ(v->rename({"ROOT.TXT"}, {"R2.TXT"}), 0);           // same directory
        EXPECT_EQ(v->rename({"R2.TXT"}, {"A", "B", "R3.TXT"}), 0);   // down
        EXPECT_EQ(v->rename({"A", "B", "F.TXT"}, {"UP.TXT"}), 0);    // up to the root
        EXPECT_EQ(v->rename({"A", "B"}, {"C", "BB"}), 0);            // a directory elsewhere: its ".." follows
        // Only the moved directory's own link to its parent changes. BB still lies in the same
        // directory, whose first cluster stays where it is.
        EXPECT_EQ(v->rename({"C"}, {"A", "CC"}), 0);                  // and one holding it
        // An open file renamed keeps being written where it went.
        int f = v->create({"OPEN.TXT"}, 0);
        ASSERT_GE(f, 0);
        EXPECT_EQ(v->write(f, 0, "abc", 3), 3);
        EXPECT_EQ(v->rename({"OPEN.TXT"}, {"A", "MOVED.TXT"}), 0);
        // The open file has to follow its entry to the new directory, or closing it would put the
        // new size into the old place.
        EXPECT_EQ(v->write(f, 3, "def", 3), 3);
        EXPECT_EQ(v->close(f), 0);
        EXPECT_EQ(names(*v, {"A"}), (std::vector<std::string>{".", "..", "CC", "MOVED.TXT"}));
    }
    EXPECT_EQ(fsck(img), "");
    EXPECT_EQ(digest(mget(img, "A/CC/BB/R3.TXT")), digest(bytes(9000, 5)));
    EXPECT_EQ(digest(mget(img, "UP.TXT")), digest("file in b"));
    EXPECT_EQ(digest(mget(img, "A/MOVED.TXT")), digest("abcdef"));
    EXPECT_EQ(digest(mget(img, "OPEN.TXT")), digest("<missing>"));
    std::string root = mdir(img, "");
    // The exact text is compared, so a leftover of C, R2.TXT or OPEN.TXT would show.
    EXPECT_EQ(root, "::/A/\n::/UP.TXT\n");
}

// ---- Files ------------------------------------------------------------------------------------------

TEST_F(FatTest, WritesPastTheEndTruncationAndOverwrites) {
    fs::path img = mkfs("a.img", 1440, "");
    // Follows each change to the file in memory and is compared with it, here and through mtools.
    std::string expect;
    {
        auto v = mount(img);
        ASSERT_TRUE(v);
        int f = v->create({"F.BIN"}, 0);
        ASSERT_GE(f, 0);
        EXPECT_EQ(v->write(f, 0, "head", 4), 4);
        // The first write ends at 4, so the gap runs from 4 to 2999, which is 2996 bytes.
        EXPECT_EQ(v->write(f, 3000, "tail", 4), 4);  // the gap reads as zeros
        expect = "head" + std::string(2996, '\0') + "tail";
        EXPECT_EQ(v->size(f), 3004u);
        EXPECT_EQ(v->write(f, 1, "EA", 2), 2);
        expect.replace(1, 2, "EA");
        std::string back(3004, 'x');
        // Asks for 5000 bytes although the buffer holds 3004, so the read has to stop at the
        // file's size.
        EXPECT_EQ(v->read(f, 0, back.data(), 5000), 3004);
        EXPECT_EQ(digest(back), digest(expect));
        // Reading at the very end gives 0 bytes and is not an error.
        EXPECT_EQ(v->read(f, 3004, back.data(), 10), 0);
        EXPECT_EQ(v->truncate(f, 1000), 0);
        expect.resize(1000);
        EXPECT_EQ(v->truncate(f, 1500), 0);  // longer again: zeros
        expect.resize(1500, '\0');
        EXPECT_EQ(v->close(f), 0);

        f = v->open({"F.BIN"}, true);
        ASSERT_GE(f, 0);
        int g = v->open({"F.BIN"}, false);  // a second open shares the file
        EXPECT_EQ(g, f);
        EXPECT_EQ(v->write(f, 1500, "more", 4), 4);
        expect += "more";
        EXPECT_EQ(v->size(g), 1504u);
        EXPECT_EQ(v->close(f), 0);
        // Opens and closes the file once more while g is still open; that close must not end the
        // other use.
        EXPECT_EQ(digest(getFile(*v, {"F.BIN"})), digest(expect));
        EXPECT_EQ(v->close(g), 0);
        // Two opens allow two closes. The file is closed with the second, and the handle is
        // invalid after that.
        EXPECT_EQ(v->close(g), -pc::dos::kInvalidHandle);

        uint32_t before = v->space().freeClusters;
        f = v->create({"F.BIN"}, 0);  // create again: empty, its clusters freed
        ASSERT_GE(f, 0);
        EXPECT_EQ(v->size(f), 0u);
        // 1504 bytes take three clusters of 512 bytes. They are free as soon as create() returns,
        // not first at close.
        EXPECT_EQ(v->space().freeClusters, before + 3);
        EXPECT_EQ(v->close(f), 0);
        putFile(*v, {"G.BIN"}, expect);
    }
    EXPECT_EQ(fsck(img), "");
    EXPECT_EQ(digest(mget(img, "F.BIN")), digest(""));
    EXPECT_EQ(digest(mget(img, "G.BIN")), digest(expect));
}

// Small reads come from a block read ahead; every write, gap and
// truncation must show in it at once.
TEST_F(FatTest, ReadsAfterWritesSeeTheWrites) {
    fs::path img = mkfs("a.img", 1440, "");
    std::string model;
    {
        auto v = mount(img);
        ASSERT_TRUE(v);
        int f = v->create({"R.BIN"}, 0);
        ASSERT_GE(f, 0);
        // A fixed seed makes each run the same, so a failure at a given step can be repeated.
        std::mt19937 r(5);
        for (int step = 0; step < 3000; ++step) {
            // A write ends at 142999 at most, well within the disk, so a short write would be a
            // real failure.
            uint32_t pos = uint32_t(r() % 140000), n = 1 + r() % 3000;
            // Half of the steps read and a quarter write. The rest truncate just once in eight
            // times, about one step in 32, so that the file stays long enough for reads to find
            // data.
            switch (r() % 4) {
            case 0: {
                // The step is the seed, so successive writes to one place differ and stale data
                // would be noticed.
                std::string b = bytes(n, uint32_t(step));
                ASSERT_EQ(v->write(f, pos, b.data(), n), long(n));
                // A write beyond the end first fills the gap with zeros, as the engine must.
                if (model.size() < pos + n) model.resize(pos + n, '\0');
                model.replace(pos, n, b);
                break;
            }
            case 1:
                if (r() % 8 == 0) {
                    ASSERT_EQ(v->truncate(f, pos), 0);
                    // The position may lie past the end, and then truncating lengthens the file
                    // with zeros.
                    model.resize(pos, '\0');
                }
                break;
            default: {
                std::string b(n, 'x');
                long got = v->read(f, pos, b.data(), n);
                long want = pos >= model.size() ? 0 : long(std::min<size_t>(n, model.size() - pos));
                ASSERT_EQ(got, want) << step;
                // Skipped for empty reads: the position may be past the model's end, where substr
                // would throw.
                if (want) {
                    ASSERT_EQ(digest(b.substr(0, size_t(want))), digest(model.substr(pos, size_t(want)))) << step;
                }
            }
            }
        }
        EXPECT_EQ(v->close(f), 0);
    }
    EXPECT_EQ(fsck(img), "");
    EXPECT_EQ(digest(mget(img, "R.BIN")), digest(model));
}

TEST_F(FatTest, TimesAndAttributes) {
    fs::path img = mkfs("a.img", 1440, "");
    {
        auto v = mount(img);
        ASSERT_TRUE(v);
        int f = v->create({"T.TXT"}, kReadOnly);
        ASSERT_GE(f, 0);
        EXPECT_EQ(v->write(f, 0, "x", 1), 1);  // the handle create gave may write
        // 08:15:20 on 1994-03-09, unlike the fixture's clock, so it is plain which of the two was
        // stored.
        const uint16_t t = uint16_t(8 << 11 | 15 << 5 | 10), d = uint16_t((1994 - 1980) << 9 | 3 << 5 | 9);
        EXPECT_EQ(v->setTime(f, t, d), 0);
        uint16_t gt, gd;
        EXPECT_EQ(v->getTime(f, gt, gd), 0);
        EXPECT_EQ(gt, t);
        EXPECT_EQ(gd, d);
        // Closing must keep the time set by hand, although the file was written through this
        // handle before.
        EXPECT_EQ(v->close(f), 0);
        fat::Entry e;
        ASSERT_EQ(v->lookup({"T.TXT"}, e), 0);
        EXPECT_EQ(e.time, t);
        EXPECT_EQ(e.date, d);
        EXPECT_EQ(e.attribute, kReadOnly | kArchive);
        // The read-only bit counts from the next open on; it did not bind the handle that create()
        // gave.
        EXPECT_EQ(v->open({"T.TXT"}, true), -kAccessDenied);
        EXPECT_EQ(v->setAttributes({"T.TXT"}, 0), 0);
        ASSERT_EQ(v->lookup({"T.TXT"}, e), 0);
        EXPECT_EQ(e.attribute, 0);
        f = v->open({"T.TXT"}, true);
        ASSERT_GE(f, 0);
        EXPECT_EQ(v->write(f, 1, "y", 1), 1);
        EXPECT_EQ(v->close(f), 0);
        ASSERT_EQ(v->lookup({"T.TXT"}, e), 0);
        EXPECT_EQ(e.attribute, kArchive);  // written again
        // The new write replaces the time set by hand with the fixture's clock.
        EXPECT_EQ(e.time, uint16_t(13 << 11 | 37 << 5 | 21));
    }
    EXPECT_EQ(fsck(img), "");
    std::string out;
    run(quote(tools().mdir) + " -i " + quote(img.string()) + " ::T.TXT", out);
    // The same stamp as another program reads it; mdir shows no seconds.
    EXPECT_NE(out.find("2024-05-17  13:37"), std::string::npos) << out;
}

TEST_F(FatTest, AFullDiskGivesShortWrites) {
    fs::path img = mkfs("a.img", 360, "-F 12");
    std::string written;
    {
        auto v = mount(img);
        ASSERT_TRUE(v);
        fat::Space s = v->space();
        EXPECT_EQ(s.bytesPerSector, 512u);
        // All free space in bytes, taken before the file exists; creating it uses an entry in the
        // root and no cluster.
        const uint64_t room = uint64_t(s.freeClusters) * s.sectorsPerCluster * s.bytesPerSector;
        int f = v->create({"FILL.BIN"}, 0);
        ASSERT_GE(f, 0);
        std::string chunk = bytes(50000, 7);
        long n;
        // Goes on while whole chunks fit. With a room of 362496 bytes, seven chunks of 50000 would
        // go in and the eighth write would return 12496.
        while ((n = v->write(f, uint32_t(written.size()), chunk.data(), uint32_t(chunk.size()))) ==
               long(chunk.size()))
            written += chunk;
        ASSERT_GT(n, 0);  // the last write comes back short
        written += chunk.substr(0, size_t(n));
        EXPECT_EQ(written.size(), room);
        EXPECT_EQ(v->space().freeClusters, 0u);
        // No room at all is a write of 0 bytes, not an error, while lengthening by truncate() is
        // refused and leaves the size alone.
        EXPECT_EQ(v->write(f, uint32_t(written.size()), "z", 1), 0);
        EXPECT_EQ(v->truncate(f, uint32_t(written.size() + 1)), -kAccessDenied);
        EXPECT_EQ(v->size(f), written.size());
        // A directory needs a cluster for its dot entries from the start.
        EXPECT_EQ(v->makeDirectory({"NOROOM"}), -kAccessDenied);
        int g = v->create({"EMPTY.TXT"}, 0);  // an entry needs no cluster
        ASSERT_GE(g, 0);
        EXPECT_EQ(v->write(g, 0, "a", 1), 0);
        EXPECT_EQ(v->close(g), 0);
        EXPECT_EQ(v->close(f), 0);
    }
    EXPECT_EQ(fsck(img), "");
    EXPECT_EQ(digest(mget(img, "FILL.BIN")), digest(written));
    auto v = mount(img);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->remove({"FILL.BIN"}), 0);
    // Every cluster is free again, so neither the refused directory nor the empty file had kept
    // one.
    EXPECT_EQ(v->space().freeClusters, v->space().totalClusters);
}

TEST_F(FatTest, TheRootFillsAndSubdirectoriesGrow) {
    // The option -r 32 gives the root 32 entries, and on this kind of disk it cannot grow.
    fs::path img = mkfs("a.img", 1440, "-r 32");
    {
        auto v = mount(img);
        ASSERT_TRUE(v);
        ASSERT_EQ(v->makeDirectory({"SUB"}), 0);
        // Starts at 1 for SUB, which takes a root entry too. So 31 files fit, R0 to R30, and
        // creating R31 is refused.
        int made = 1;
        for (int i = 0; i < 40; ++i) {
            int f = v->create({"R" + std::to_string(i)}, 0);
            if (f < 0) {
                EXPECT_EQ(f, -kAccessDenied);
                break;
            }
            v->close(f);
            ++made;
        }
        EXPECT_EQ(made, 32);
        uint32_t before = v->space().freeClusters;
        for (int i = 0; i < 100; ++i) putFile(*v, {"SUB", "F" + std::to_string(i) + ".TXT"}, std::to_string(i));
        // 102 entries of 32 bytes in clusters of 512 bytes, plus a cluster for each file.
        EXPECT_EQ(before - v->space().freeClusters, 6u + 100u);
        EXPECT_EQ(names(*v, {"SUB"}).size(), 102u);
        // Erases every other file, from F0.TXT on, which leaves 50 free slots among used ones.
        for (int i = 0; i < 100; i += 2) ASSERT_EQ(v->remove({"SUB", "F" + std::to_string(i) + ".TXT"}), 0);
        putFile(*v, {"SUB", "NEW.TXT"}, "takes an erased slot");
        // Position 2, right after the dot entries, was that of F0.TXT. If the new file had taken a
        // later slot, F1.TXT would stand here.
        EXPECT_EQ(names(*v, {"SUB"})[2], "NEW.TXT");
    }
    EXPECT_EQ(fsck(img), "");
    EXPECT_EQ(digest(mget(img, "SUB/F99.TXT")), digest("99"));
    EXPECT_EQ(digest(mget(img, "SUB/NEW.TXT")), digest("takes an erased slot"));
}

TEST_F(FatTest, AFileRemovedWhileOpenKeepsItsClustersUntilClosed) {
    fs::path img = mkfs("a.img", 1440, "");
    auto v = mount(img);
    ASSERT_TRUE(v);
    const std::string content = bytes(20000, 11);
    putFile(*v, {"OPEN.BIN"}, content);
    // Taken while OPEN.BIN still holds its clusters, which the comparison at the end relies on.
    uint32_t before = v->space().freeClusters;
    int f = v->open({"OPEN.BIN"}, false);
    ASSERT_GE(f, 0);
    EXPECT_EQ(v->remove({"OPEN.BIN"}), 0);
    // The name is gone at once, even though the content lives on.
    EXPECT_EQ(v->open({"OPEN.BIN"}, false), -kFileNotFound);
    putFile(*v, {"OTHER.BIN"}, bytes(20000, 12));  // never on the open file's clusters
    std::string back(content.size(), '\0');
    EXPECT_EQ(v->read(f, 0, back.data(), uint32_t(back.size())), long(back.size()));
    EXPECT_EQ(digest(back), digest(content));
    EXPECT_EQ(v->close(f), 0);
    // Both files are 20000 bytes or 40 clusters long, so what closing frees makes up for what
    // OTHER.BIN took, and the count is back where it was.
    EXPECT_EQ(v->space().freeClusters, before);
    v.reset();
    EXPECT_EQ(fsck(img), "");
    EXPECT_EQ(digest(mget(img, "OTHER.BIN")), digest(bytes(20000, 12)));
}

// ---- What reaches the image ------------------------------------------------------------------------

TEST_F(FatTest, OnlyTheSectorsThatChangeAreWritten) {
    fs::path img = mkfs("a.img", 1440, "");
    {
        auto v = mount(img);
        ASSERT_TRUE(v);
        putFile(*v, {"A.BIN"}, bytes(5000, 1));
        putFile(*v, {"B.BIN"}, bytes(5000, 2));
    }
    // Taken after the first volume is gone, so it holds all that the preparation wrote.
    const std::string before = slurp(img);
    std::vector<std::pair<uint64_t, size_t>> writes;
    {
        auto v = mount(img);
        ASSERT_TRUE(v);
        v->setWriteObserver([&](uint64_t at, size_t n) { writes.push_back({at, n}); });
        // Replaces the fixture's clock with another time. With the same one the entry would be
        // rewritten unchanged, and the count of changed sectors below would be one less.
        v->setClock([](uint16_t& t, uint16_t& d) {
            t = uint16_t(9 << 11);
            d = uint16_t((2025 - 1980) << 9 | 1 << 5 | 2);
        });
        // Reading and looking write nothing.
        EXPECT_EQ(digest(getFile(*v, {"A.BIN"})), digest(bytes(5000, 1)));
        EXPECT_EQ(names(*v, {}).size(), 2u);
        // Opening, reading, closing and listing leave no trace, such as an access date.
        EXPECT_TRUE(writes.empty());
        int f = v->open({"B.BIN"}, true);
        ASSERT_GE(f, 0);
        // The byte lies inside the file, so neither its length nor its chain changes and the FAT
        // stays as it is. The counts below also need the old byte to differ from Z, which the
        // fixed seed settles.
        EXPECT_EQ(v->write(f, 2600, "Z", 1), 1);
        EXPECT_EQ(v->close(f), 0);
    }
    const std::string after = slurp(img);
    ASSERT_EQ(before.size(), after.size());
    std::vector<size_t> changed;
    for (size_t s = 0; s < before.size() / 512; ++s)
        if (before.compare(s * 512, 512, after, s * 512, 512) != 0) changed.push_back(s);
    // The data sector with the byte and the root sector with the entry (its time).
    EXPECT_EQ(changed.size(), 2u);
    // Comparing the images cannot show a sector written again with the same content; counting the
    // writes does.
    EXPECT_EQ(writes.size(), 2u);
    for (auto& [at, n] : writes) EXPECT_LE(n, 512u);
    EXPECT_EQ(fsck(img), "");
}

}  // namespace
