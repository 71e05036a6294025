// The walk from a drive's root: links inside the drives, drives inside
// drives, roots that change under a running program, and the resolver as a
// harness calls it.
#include <sys/stat.h>

#include "dos_fixture.h"
#include "pc/dos/internal.h"

namespace dos = pc::dos;
namespace detail = pc::dos::detail;
using namespace pc::dos;  // constants; calls are written dos::

// However a link is written, it is followed while it stays inside the drives.
TEST_F(DosTest, LinksFollowedOnlyInsideDrives) {
    put(c / "IN" / "OK.TXT", "ok");
    put(d / "ON_D.TXT", "d");
    put(tmp / "outside" / "SECRET.TXT", "secret");
    const struct {
        const char* link;
        fs::path target;
        const char* open;
        const char* expected;
    } cases[] = {
        {"REL.TXT", "IN/OK.TXT", "REL.TXT", "ok"},
        {"DOTS.TXT", "IN/../IN/./OK.TXT", "DOTS.TXT", "ok"},
        {"IN/BACK", "..", "IN\\BACK\\IN\\OK.TXT", "ok"},
        {"SLASH", "IN/", "SLASH\\OK.TXT", "ok"},
        {"CHAIN.TXT", "REL.TXT", "chain.txt", "ok"},
        {"OTHER.TXT", "../d/ON_D.TXT", "OTHER.TXT", "d"},  // up out of C: and into D:
        {"ABS.TXT", d / "ON_D.TXT", "ABS.TXT", "d"},
        {"OUT.TXT", "../outside/SECRET.TXT", "OUT.TXT", "<open -2>"},
        {"DEEP.TXT", "IN/../../outside/SECRET.TXT", "DEEP.TXT", "<open -2>"},
        {"ABSOUT.TXT", tmp / "outside" / "SECRET.TXT", "ABSOUT.TXT", "<open -2>"},
        {"OUTDIR", "../outside", "OUTDIR\\SECRET.TXT", "<open -3>"},
        {"VIA", "../c/../outside", "VIA\\SECRET.TXT", "<open -3>"},
        {"TOP", "/", "TOP\\etc\\passwd", "<open -3>"},
        {"DANGLING.TXT", "NONE.TXT", "DANGLING.TXT", "<open -2>"},
    };
    for (const auto& k : cases) fs::create_symlink(k.target, c / k.link);
    for (const auto& k : cases) EXPECT_EQ(readAll(k.open), k.expected) << k.link;
    // The other calls go through the same walk.
    EXPECT_EQ(dos::setAttributes("REL.TXT", kReadOnly), 0);
    struct stat st;
    ASSERT_EQ(stat((c / "IN" / "OK.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(dos::getAttributes("IN\\BACK\\IN"), kDirectory);
    EXPECT_EQ(dos::setCurrentDirectory("SLASH"), 0);
    EXPECT_EQ(readAll("OK.TXT"), "ok");
    Dta dta;
    dos::setDta(&dta);
    std::string names;
    for (int r = dos::findFirst("C:\\IN\\BACK\\IN\\*.*", kDirectory); r == 0; r = dos::findNext())
        names += std::string(dta.name) + " ";
    EXPECT_EQ(names, ". .. BACK OK.TXT ");
    EXPECT_EQ(dos::findFirst("OUTDIR\\*.*", 0), -kPathNotFound);
    EXPECT_EQ(slurp(tmp / "outside" / "SECRET.TXT"), "secret");
}

// A configured root may itself be reached through a link; a link that names
// it that way leads inside.
TEST_F(DosTest, RootConfiguredThroughALink) {
    put(c / "IN" / "OK.TXT", "ok");
    fs::create_directory_symlink(c, tmp / "alias");
    fs::create_symlink(tmp / "alias" / "IN" / "OK.TXT", c / "ABS.TXT");
    pc::Profile p = pc::profile();
    p.drives = {{'C', (tmp / "alias").string()}};
    reset(p);
    EXPECT_EQ(readAll("C:\\IN\\OK.TXT"), "ok");
    EXPECT_EQ(readAll("C:\\ABS.TXT"), "ok");
}

// Renaming onto another name of the same file would leave a link to itself
// in place of the file.
TEST_F(DosTest, RenameOntoLinkToSameFileRefused) {
    put(c / "REAL.TXT", "data");
    fs::create_symlink("REAL.TXT", c / "ALIAS.TXT");
    EXPECT_EQ(dos::rename("ALIAS.TXT", "REAL.TXT"), -kAccessDenied);
    EXPECT_EQ(dos::rename("REAL.TXT", "alias.txt"), -kAccessDenied);
    EXPECT_EQ(slurp(c / "REAL.TXT"), "data");
    EXPECT_TRUE(fs::is_symlink(c / "ALIAS.TXT"));
    EXPECT_EQ(dos::rename("alias.txt", "Alias.Txt"), 0);  // the link's own change of case
    EXPECT_TRUE(fs::is_symlink(c / "Alias.Txt"));
    EXPECT_EQ(readAll("ALIAS.TXT"), "data");
}

TEST_F(DosTest, ARootMadeAgainIsFoundAgain) {
    put(c / "OLD.TXT", "old");
    EXPECT_EQ(readAll("C:\\OLD.TXT"), "old");
    fs::remove_all(c);
    put(c / "NEW.TXT", "new");
    EXPECT_EQ(readAll("C:\\NEW.TXT"), "new");
    EXPECT_EQ(dos::open("C:\\OLD.TXT", kOpenRead), -kFileNotFound);
    fs::remove_all(c);
    EXPECT_EQ(dos::open("C:\\NEW.TXT", kOpenRead), -kPathNotFound);
}

// A drive mapped inside another is the directory it was mapped at: a link
// put in its place later does not move it.
TEST_F(DosTest, ADriveInsideAnotherStaysPut) {
    put(c / "SUBD" / "IN.TXT", "in");
    put(tmp / "outside" / "IN.TXT", "secret");
    pc::Profile p = pc::profile();
    p.drives = {{'C', c.string()}, {'D', (c / "SUBD").string()}};
    reset(p);
    fs::rename(c / "SUBD", c / "MOVED");
    fs::create_directory_symlink(tmp / "outside", c / "SUBD");
    EXPECT_EQ(readAll("D:\\IN.TXT"), "in");
    fs::remove_all(c / "MOVED");
    EXPECT_EQ(dos::open("D:\\IN.TXT", kOpenRead), -kPathNotFound);
    EXPECT_EQ(dos::create("D:\\NEW.TXT", 0), -kPathNotFound);
    EXPECT_FALSE(fs::exists(tmp / "outside" / "NEW.TXT"));
}

// The resolver on its own, as a test harness calls it: a DOS path in, what
// the host holds for it out.
TEST_F(DosTest, ResolverReportsWhatItFound) {
    put(c / "Docs" / "ReadMe.Txt", "x");
    fs::create_directory_symlink("Docs", c / "LINK");
    const struct {
        const char* path;
        int result;
        bool exists;
        const char* name;
        size_t depth;
    } cases[] = {
        {"C:\\DOCS\\README.TXT", 0, true, "ReadMe.Txt", 2},
        {"docs/new.txt", 0, false, "new.txt", 2},
        {"A\\..\\..\\DOCS\\.\\readme.txt", 0, true, "ReadMe.Txt", 2},
        {"LINK\\README.TXT", 0, true, "ReadMe.Txt", 2},
        {"link", 0, true, "LINK", 1},
        {"C:\\", 0, true, ".", 0},
        {"NODIR\\X", -kPathNotFound, false, "", 0},
        {"DOCS\\\\X", -kPathNotFound, false, "", 0},
        {"DOCS\\A*B", -kFileNotFound, false, "", 0},
        {"Q:\\X", -kInvalidDrive, false, "", 0},
    };
    for (const auto& k : cases) {
        detail::Resolved r;
        ASSERT_EQ(detail::resolve(k.path, r), k.result) << k.path;
        if (k.result) continue;
        EXPECT_EQ(r.exists, k.exists) << k.path;
        EXPECT_EQ(r.name, k.name) << k.path;
        EXPECT_EQ(r.components.size(), k.depth) << k.path;
    }
    detail::Resolved r;
    ASSERT_EQ(detail::resolve("LINK", r), 0);
    EXPECT_TRUE(r.isLink);
    EXPECT_TRUE(S_ISDIR(r.st.st_mode));
}
