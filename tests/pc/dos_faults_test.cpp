/*
 * Makes chosen DOS calls fail on purpose through rules in the profile, then checks both the error
 * returned and that the failed call left the host files alone. A rule names an operation,
 * optionally the number of the call that is to fail, and the error code, which comes back negated.
 * A disk size limit is a rule as well, but it shortens writes instead of returning an error. Calls
 * are counted afresh each time rules are installed, so the order of calls after withFaults decides
 * which one fails.
 */
#include "dos_fixture.h"
#include "pc/dos/faults.h"

namespace dos = pc::dos;
using namespace pc::dos;  // constants; calls are written dos::

class DosFaults : public DosTest {
protected:
    // Starts from the current profile so that its other settings stay, then resets. Handles opened
    // before this call must not be used after it.
    void withFaults(const char* rules) {
        pc::Profile p = pc::profile();
        p.faults = rules;
        reset(p);
    }
    // The results of n writes of one byte to a new file.
    std::string writes(int n) {
        // Create empties OUT, so its contents afterwards come from this run alone. Each result is
        // followed by a space, the last one too.
        int h = dos::create("OUT", 0);
        std::string r;
        for (int i = 0; i < n; ++i) r += std::to_string(dos::write(h, "x", 1)) + " ";
        dos::close(h);
        return r;
    }
};

TEST_F(DosFaults, ChosenCallsFail) {
    put(c / "A", "a");
    // Failed calls count as well: the third write fails and the fifth is still the fifth. Four of
    // the six bytes arrive.
    withFaults("write#3=5, write#5=29");
    EXPECT_EQ(writes(6), "1 1 -5 1 -29 1 ");
    EXPECT_EQ(slurp(c / "OUT"), "xxxx");  // a failed write wrote nothing
    // Without a call number the rule applies to each call, so a second try fails too.
    withFaults("rename=5");
    EXPECT_EQ(dos::rename("A", "B"), -5);
    EXPECT_EQ(dos::rename("A", "B"), -5);
    EXPECT_TRUE(fs::exists(c / "A"));
    withFaults("open#2=4,create=5,remove=5,close#1=6");
    EXPECT_GE(dos::open("A", kOpenRead), 5);
    EXPECT_EQ(dos::open("A", kOpenRead), -4);
    EXPECT_GE(dos::open("A", kOpenRead), 5);
    EXPECT_EQ(dos::create("NEW", 0), -5);
    EXPECT_FALSE(fs::exists(c / "NEW"));
    EXPECT_EQ(dos::remove("A"), -5);
    // The injected failure leaves handle 5 open, which is why closing it again succeeds.
    EXPECT_EQ(dos::close(5), -6);
    EXPECT_EQ(dos::close(5), 0);
    withFaults("read#2=30,seek=25");
    int h = dos::open("A", kOpenRead);
    char b;
    EXPECT_EQ(dos::read(h, &b, 1), 1);
    // A is one byte long, so without the rule this second read would return 0 for the end of the
    // file.
    EXPECT_EQ(dos::read(h, &b, 1), -30);
    EXPECT_EQ(dos::seek(h, 0, 0), -25);
    // The standard handles are not counted and never fail.
    withFaults("write#1=5");
    // If this write were counted, it would use up rule #1 and the first write to OUT would
    // succeed.
    EXPECT_EQ(dos::write(kStdprn, "p", 1), 1);
    EXPECT_EQ(writes(2), "-5 1 ");
}

TEST_F(DosFaults, FullDiskWritesWhatFits) {
    withFaults("diskfull=10");
    int h = dos::create("OUT", 0);
    // Of the 10 bytes, 8 go here and 2 remain for the next write, which stores "ij" and returns 2.
    // A full disk shows as a short count, down to 0, not as a negative error.
    EXPECT_EQ(dos::write(h, "abcdefgh", 8), 8);
    EXPECT_EQ(dos::write(h, "ijklmnop", 8), 2);
    EXPECT_EQ(dos::write(h, "q", 1), 0);
    dos::close(h);
    EXPECT_EQ(slurp(c / "OUT"), "abcdefghij");
    // Another file shares the same disk.
    h = dos::create("OTHER", 0);
    // Creating a file needs no space, but the 10 bytes are already used up by OUT.
    EXPECT_EQ(dos::write(h, "z", 1), 0);
    // Truncating still works on a full disk.
    h = dos::open("OUT", kOpenReadWrite);
    dos::seek(h, 3, 0);
    EXPECT_EQ(dos::write(h, "", 0), 0);
    EXPECT_EQ(slurp(c / "OUT"), "abc");
}

TEST_F(DosFaults, RuleSyntax) {
    const struct {
        const char* rules;
        const char* error;  // nullptr: valid
    } cases[] = {
        {"", nullptr},
        {"write#3=5", nullptr},
        {" rename = 5 , diskfull=0", nullptr},
        {"findFirst=18,allocate#1=8", nullptr},
        {"wrte=5", "PC_FAULTS: unknown operation 'wrte'"},
        {"write", "PC_FAULTS: rule 'write' has no '='"},
        {"write=0", "PC_FAULTS: rule 'write=0': the error code must be 1 to 255"},
        {"write=256", "PC_FAULTS: rule 'write=256': the error code must be 1 to 255"},
        {"write#0=5", "PC_FAULTS: rule 'write#0=5': the call number after '#' must be 1 or more"},
        {"write#x=5", "PC_FAULTS: rule 'write#x=5': the call number after '#' must be 1 or more"},
        {"diskfull=-1", "PC_FAULTS: rule 'diskfull=-1': diskfull needs a byte count"},
        {"write=5,,read=5", "PC_FAULTS: empty rule"},
    };
    for (const auto& k : cases) {
        std::string error;
        bool ok = dos::faults::valid(k.rules, &error);
        EXPECT_EQ(ok, k.error == nullptr) << k.rules;
        // The text is compared only for invalid rules, since a std::string cannot be compared with
        // a null pointer.
        if (k.error) {
            EXPECT_EQ(error, k.error) << k.rules;
        }
    }
    // Bad rules in the profile give no faults at all.
    withFaults("rename=5,bogus");
    put(c / "A", "a");
    // The rename rule is well formed, yet the unknown one beside it voids the whole list, so the
    // rename goes through.
    EXPECT_EQ(dos::rename("A", "B"), 0);
}

// Every operation a rule can name fails through its own rule.
TEST_F(DosFaults, EachOperationHasItsRule) {
    put(c / "A", "a");
    fs::create_directories(c / "DIR");
    // Static, so the lambdas can use them without a capture and still convert to plain function
    // pointers. The loop's allocate fills seg, which the freeMemory and resizeMemory cases then
    // work on.
    static uint16_t seg, largest, t, d;
    const struct {
        const char* op;
        long (*call)(int h);  // h: a handle open on A
    } cases[] = {
        {"create", [](int) { return long(dos::create("N", 0)); }},
        {"open", [](int) { return long(dos::open("A", 0)); }},
        {"close", [](int h) { return long(dos::close(h)); }},
        {"read", [](int h) { char b; return dos::read(h, &b, 1); }},
        {"write", [](int h) { return dos::write(h, "x", 1); }},
        {"seek", [](int h) { return long(dos::seek(h, 0, 0)); }},
        {"remove", [](int) { return long(dos::remove("A")); }},
        {"rename", [](int) { return long(dos::rename("A", "B")); }},
        {"getAttributes", [](int) { return long(dos::getAttributes("A")); }},
        {"setAttributes", [](int) { return long(dos::setAttributes("A", 0)); }},
        {"getFileTime", [](int h) { return long(dos::getFileTime(h, t, d)); }},
        {"setFileTime", [](int h) { return long(dos::setFileTime(h, 0, 0x21)); }},
        {"makeDirectory", [](int) { return long(dos::makeDirectory("NEWDIR")); }},
        {"removeDirectory", [](int) { return long(dos::removeDirectory("DIR")); }},
        {"setCurrentDirectory", [](int) { return long(dos::setCurrentDirectory("DIR")); }},
        {"getCurrentDirectory", [](int) { char b[80]; return long(dos::getCurrentDirectory(0, b, sizeof b)); }},
        {"findFirst", [](int) { return long(dos::findFirst("*.*", 0)); }},
        {"findNext", [](int) { return long(dos::findNext()); }},
        {"allocate", [](int) { return long(dos::allocate(1, seg, largest)); }},
        {"freeMemory", [](int) { return long(dos::freeMemory(seg)); }},
        {"resizeMemory", [](int) { return long(dos::resizeMemory(seg, 2, largest)); }},
        {"getDeviceInfo", [](int h) { return long(dos::getDeviceInfo(h)); }},
        {"setDeviceInfo", [](int) { int n = dos::open("NUL", 0); return long(dos::setDeviceInfo(n, 0)); }},
    };
    // Everything a case may need is prepared before its rule exists: a fresh state, an open
    // handle, a running search and a memory block. The rule is then installed with configure, not
    // with withFaults, whose reset would throw that preparation away.
    for (const auto& k : cases) {
        dos::resetState();
        put(c / "A", "a");
        int h = dos::open("A", kOpenReadWrite);
        dos::findFirst("*.*", 0);  // a search for findNext
        dos::allocate(1, seg, largest);
        ASSERT_TRUE(dos::faults::configure(std::string(k.op) + "=99"));
        EXPECT_EQ(k.call(h), -99) << k.op;
        EXPECT_EQ(slurp(c / "A"), "a") << k.op;  // a failing call changes nothing
        EXPECT_FALSE(fs::exists(c / "B") || fs::exists(c / "N") || fs::exists(c / "NEWDIR")) << k.op;
        ASSERT_TRUE(dos::faults::configure(""));
        // The same call must now give something other than 99. It need not succeed, but if it does
        // it may have made or removed files, which the lines below put right for the next case. A
        // itself is written anew at the top of the loop.
        EXPECT_NE(k.call(h), -99) << k.op << " without the rule";
        fs::remove(c / "B");
        fs::remove(c / "N");
        fs::remove(c / "NEWDIR");
        fs::create_directories(c / "DIR");
    }
}
