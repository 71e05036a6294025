/*
 * Builds a small tree on drive C: and checks what DOS file searches return for it. A search writes
 * each match into the current transfer area, and its later steps read their position from there,
 * so the tests choose the area before each call. Results are compared as one space-joined string,
 * which pins the order, regardless of case, as well as the set.
 */
#include "dos_fixture.h"

namespace dos = pc::dos;
using namespace pc::dos;  // constants; calls are written dos::

class DosFind : public DosTest {
protected:
    Dta dta{};

    void SetUp() override {
        DosTest::SetUp();
        for (const char* n : {"README", "a.c", "B.C", "main.cpp", "x.h", "ab.h", "LONG NAME.text", "tab.c~"})
            put(c / n, "12345");
        put(c / ".hidden", "h");
        put(c / "RO.TXT", "r");
        // The mode is dropped only after the file is written; the missing write bits are what the
        // search reports as kReadOnly.
        chmod((c / "RO.TXT").c_str(), 0444);
        // This name and the next exist on the host but must appear in no listing.
        put(c / "bad\\name", "not a DOS name");
        put(c / "con.txt", "a device to DOS");
        fs::create_directories(c / "SUBDIR");
        fs::create_directories(c / "SUBDIR" / "INNER");
        put(c / "SUBDIR" / "in.c", "x");
        dos::setDta(&dta);
    }

    // Any nonzero result ends the loop, so an error such as a missing path also yields an empty
    // string.
    std::string list(const char* pattern, uint16_t attrs) {
        std::string out;
        for (int r = dos::findFirst(pattern, attrs); r == 0; r = dos::findNext()) {
            if (!out.empty()) out += ' ';
            out += dta.name;
        }
        return out;
    }
};

TEST_F(DosFind, WildcardsAndAttributeMasks) {
    const struct {
        const char* pattern;
        uint16_t attrs;
        const char* names;
    } cases[] = {
        {"*.*", 0, "a.c ab.h B.C LONG NAME.text main.cpp README RO.TXT tab.c~ x.h"},
        {"*.*", kDirectory, "a.c ab.h B.C LONG NAME.text main.cpp README RO.TXT SUBDIR tab.c~ x.h"},
        {"*.*", kHidden, ".hidden a.c ab.h B.C LONG NAME.text main.cpp README RO.TXT tab.c~ x.h"},
        {"*", 0, "README"},
        {"*.c", 0, "a.c B.C"},
        {"?.?", 0, "a.c B.C x.h"},
        {"??.H", 0, "ab.h x.h"},
        {"READ????", 0, "README"},
        {"*.CPP", 0, "main.cpp"},
        {"readme", 0, "README"},
        {"SUBDIR", 0, ""},
        {"SUBDIR", kDirectory, "SUBDIR"},
        {"SUBDIR\\*.*", kDirectory, ". .. in.c INNER"},
        {"subdir/*.C", 0, "in.c"},
        {"*.TXT", 0, "RO.TXT"},
        {"C:\\*.TEXT", 0, "LONG NAME.text"},
    };
    for (const auto& k : cases) EXPECT_EQ(list(k.pattern, k.attrs), k.names) << k.pattern << " " << k.attrs;
    ASSERT_EQ(dos::findFirst("RO.TXT", 0), 0);
    EXPECT_EQ(dta.attribute, kReadOnly | kArchive);
    EXPECT_EQ(dta.size, 1u);
    ASSERT_EQ(dos::findFirst("SUBDIR", kDirectory), 0);
    EXPECT_EQ(dta.attribute, kDirectory);
    // A missing directory and a pattern without matches give different codes.
    EXPECT_EQ(dos::findFirst("NODIR\\*.*", 0), -kPathNotFound);
    EXPECT_EQ(dos::findFirst("*.ZZZ", 0), -kNoMoreFiles);
}

TEST_F(DosFind, TwoPatternsInARow) {
    // The two operands may be evaluated in either order; each search finishes and copies its names
    // out first.
    EXPECT_EQ(list("*.C", kDirectory | kReadOnly) + " | " + list("*.H", kReadOnly), "a.c B.C | ab.h x.h");
    // Two searches interleaved through two transfer areas.
    Dta other{};
    ASSERT_EQ(dos::findFirst("*.C", 0), 0);
    dos::setDta(&other);
    ASSERT_EQ(dos::findFirst("*.H", 0), 0);
    EXPECT_STREQ(other.name, "ab.h");
    dos::setDta(&dta);
    // The *.C search resumes after a.c although *.H began meanwhile.
    ASSERT_EQ(dos::findNext(), 0);
    EXPECT_STREQ(dta.name, "B.C");
    dos::setDta(&other);
    ASSERT_EQ(dos::findNext(), 0);
    EXPECT_STREQ(other.name, "x.h");
    EXPECT_EQ(dos::findNext(), -kNoMoreFiles);
    EXPECT_EQ(dos::findNext(), -kNoMoreFiles);
    // A zeroed area, where no search began, reports the end too.
    Dta blank{};
    dos::setDta(&blank);
    EXPECT_EQ(dos::findNext(), -kNoMoreFiles);
}

TEST_F(DosFind, VolumeLabelOnlyWhenAskedAlone) {
    ASSERT_EQ(dos::findFirst("*.*", kVolume), 0);
    EXPECT_EQ(dta.attribute, kVolume);
    EXPECT_STREQ(dta.name, "C");
    EXPECT_EQ(dos::findNext(), -kNoMoreFiles);
    // The label belongs to the root, so a subdirectory has none.
    EXPECT_EQ(dos::findFirst("SUBDIR\\*.*", kVolume), -kNoMoreFiles);
}
