// Replacing a file as the programs do it through DOS (the old one renamed
// aside or removed, the new one renamed or created under its name): the host
// entry keeps its spelling, and at every step the name holds the old or the
// new bytes. Also the blanks DOS drops from a name.
#include <functional>
#include <set>

#include "dos_fixture.h"
#include "pc/dos/faults.h"

namespace dos = pc::dos;
using namespace pc::dos;  // constants; calls are written dos::

namespace {

// The host entries of a directory, as spelt there.
std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

int writeFile(const std::string& path, const std::string& bytes) {
    int h = dos::create(path.c_str(), 0);
    if (h < 0) return h;
    long n = dos::write(h, bytes.data(), uint16_t(bytes.size()));
    int closed = dos::close(h);
    return n != long(bytes.size()) ? -1 : closed;
}

// A DOS call of a protocol and the result it must give.
struct Call {
    std::function<int()> run;
    int result = 0;
};
using Calls = std::vector<Call>;

// The ways the programs replace the file n (a DOS path on D:) with "new".
struct Protocol {
    const char* what;
    std::function<Calls(const std::string& n)> calls;
};

const Protocol kProtocols[] = {
    {"editor save: aside, in, old one removed",
     [](const std::string& n) -> Calls {
         return {{[] { return writeFile("D:\\tempfile.qn", "new"); }},
                 {[n] { return dos::rename(n.c_str(), "D:\\tempfile.qo"); }},
                 {[n] { return dos::rename("D:\\tempfile.qn", n.c_str()); }},
                 {[] { return dos::remove("D:\\tempfile.qo"); }}};
     }},
    {"settings file: an earlier aside removed first",
     [](const std::string& n) -> Calls {
         return {{[] { return writeFile("D:\\QNLOCAL.$$$", "new"); }},
                 {[] { return dos::remove("D:\\QNLOCAL.$OL"); }, -kFileNotFound},
                 {[n] { return dos::rename(n.c_str(), "D:\\QNLOCAL.$OL"); }},
                 {[n] { return dos::rename("D:\\QNLOCAL.$$$", n.c_str()); }},
                 {[] { return dos::remove("D:\\QNLOCAL.$OL"); }}};
     }},
    {"removed, then made anew",
     [](const std::string& n) -> Calls {
         return {{[n] { return dos::remove(n.c_str()); }}, {[n] { return writeFile(n, "new"); }}};
     }},
    {"removed, then another renamed to it",
     [](const std::string& n) -> Calls {
         return {{[] { return writeFile("D:\\TRCONFIG.TMP", "new"); }},
                 {[n] { return dos::remove(n.c_str()); }},
                 {[n] { return dos::rename("D:\\TRCONFIG.TMP", n.c_str()); }}};
     }},
};

class DosReplace : public DosTest {};

// Whichever case the program writes the name in, the host entry keeps its
// spelling; and between the calls the name always holds one whole text.
TEST_F(DosReplace, ReplacingKeepsTheHostSpelling) {
    const struct {
        const char* host;
        const char* dos;
    } names[] = {
        {"CMakeLists.txt", "D:\\cmakelists.txt"}, {"CMakeLists.txt", "d:\\CMAKELISTS.TXT"},
        {"README.TXT", "D:\\readme.txt"},         {"MixedCase.Txt", "D:\\MIXEDCASE.TXT"},
        {"CONFIG.SYS", "D:\\config.sys"},         {"config.sys", "D:\\CONFIG.SYS"},
        {"same.txt", "D:\\same.txt"},
    };
    for (const Protocol& p : kProtocols) {
        for (const auto& k : names) {
            const std::string what = std::string(p.what) + " / " + k.host + " as " + k.dos;
            fs::remove_all(d);
            fs::create_directories(d);
            put(d / k.host, "old");
            const bool byRenames = std::string(p.what).rfind("removed", 0) != 0;
            for (const Call& call : p.calls(k.dos)) {
                EXPECT_EQ(call.run(), call.result) << what;
                // A replace by renames never leaves the name empty on the host.
                const std::string now = fs::exists(d / k.host) ? slurp(d / k.host) : "(none)";
                if (byRenames) {
                    EXPECT_TRUE(now == "old" || now == "new") << what << ": " << now;
                }
            }
            EXPECT_EQ(readAll(k.dos), "new") << what;  // a path call: nothing kept after it
            EXPECT_EQ(entries(d), std::set<std::string>{k.host}) << what;
            EXPECT_EQ(slurp(d / k.host), "new") << what;
        }
    }
}

// A name not there before keeps the case it is given; a name removed long
// ago in another directory lends nothing.
TEST_F(DosReplace, NewNamesKeepTheirCase) {
    put(d / "Other" / "Plan.Txt", "x");
    EXPECT_EQ(dos::remove("D:\\OTHER\\PLAN.TXT"), 0);
    EXPECT_EQ(writeFile("D:\\plan.txt", "a"), 0);
    EXPECT_EQ(writeFile("D:\\NewFile.Txt", "b"), 0);
    EXPECT_EQ(writeFile("D:\\tmp.x", "c"), 0);
    EXPECT_EQ(dos::rename("D:\\tmp.x", "D:\\Moved.X"), 0);
    EXPECT_EQ(dos::makeDirectory("D:\\SubDir"), 0);
    EXPECT_EQ(dos::getAttributes("D:\\SUBDIR"), kDirectory);
    EXPECT_EQ(entries(d), (std::set<std::string>{"Moved.X", "NewFile.Txt", "Other", "SubDir", "plan.txt"}));
    // Nor does one removed in a directory that is gone, whatever the host
    // numbers the directory made again in its place.
    put(d / "Gone" / "Plan.Txt", "x");
    EXPECT_EQ(dos::remove("D:\\GONE\\PLAN.TXT"), 0);
    fs::remove_all(d / "Gone");
    fs::create_directories(d / "Gone");
    EXPECT_EQ(writeFile("D:\\GONE\\plan.txt", "a"), 0);
    EXPECT_EQ(entries(d / "Gone"), std::set<std::string>{"plan.txt"});
}

// The old entry stays on the host, invisible to DOS, only until a rename
// takes its name, the file comes back, it is removed under its new name, or
// the program makes another path call.
TEST_F(DosReplace, AnEntryKeptIsGivenUpWhenDosIsDoneWithIt) {
    const struct {
        const char* what;
        std::function<void()> after;          // after "D:\A.TXT" was renamed to "D:\B.TXT"
        std::set<std::string> hostAfter;      // before any further path call
    } cases[] = {
        {"renamed back", [] { EXPECT_EQ(dos::rename("D:\\B.TXT", "D:\\a.txt"), 0); }, {"A.TXT"}},
        {"removed under its new name", [] { EXPECT_EQ(dos::remove("D:\\B.TXT"), 0); }, {}},
        {"another path call", [] { EXPECT_EQ(dos::getAttributes("D:\\B.TXT"), kArchive); }, {"B.TXT"}},
        {"a failed open", [] { EXPECT_EQ(dos::open("D:\\NONE", 0), -kFileNotFound); }, {"B.TXT"}},
        {"the end of the program", [] { dos::resetState(); }, {"B.TXT"}},
        {"a rename elsewhere", [] { EXPECT_EQ(dos::rename("D:\\B.TXT", "D:\\C.TXT"), 0); }, {"B.TXT", "C.TXT"}},  // A.TXT given up first
    };
    for (const auto& k : cases) {
        fs::remove_all(d);
        fs::create_directories(d);
        put(d / "A.TXT", "a");
        ASSERT_EQ(dos::rename("D:\\A.TXT", "D:\\B.TXT"), 0) << k.what;
        EXPECT_EQ(entries(d), (std::set<std::string>{"A.TXT", "B.TXT"})) << k.what;
        k.after();
        EXPECT_EQ(entries(d), k.hostAfter) << k.what;
    }
}

// While it is kept, DOS does not see the old entry: not by name, not in a
// listing, and a file made under the name replaces it.
TEST_F(DosReplace, AnEntryKeptIsNotThereForDos) {
    put(d / "Name.Txt", "old");
    put(d / "new.tmp", "new");
    const struct {
        const char* what;
        std::function<int()> call;
        int result;
        const char* hostBytes;  // of Name.Txt afterwards ("" none)
    } cases[] = {
        {"open", [] { return dos::open("D:\\NAME.TXT", 0); }, -kFileNotFound, ""},
        {"attributes", [] { return dos::getAttributes("D:\\name.txt"); }, -kFileNotFound, ""},
        {"remove", [] { return dos::remove("D:\\NAME.TXT"); }, -kFileNotFound, ""},
        {"listing", [] {
             Dta dta;
             dos::setDta(&dta);
             std::string names;
             for (int r = dos::findFirst("D:\\*.*", 0); r == 0; r = dos::findNext()) names += std::string(dta.name) + " ";
             return names == "aside new.tmp " ? 0 : -99;
         }, 0, ""},
        {"made anew", [] { return writeFile("D:\\NAME.TXT", "made"); }, 0, "made"},
        {"renamed onto", [] { return dos::rename("D:\\new.tmp", "D:\\name.TXT"); }, 0, "new"},
    };
    for (const auto& k : cases) {
        put(d / "new.tmp", "new");
        put(d / "Name.Txt", "old");
        std::error_code ec;
        fs::remove(d / "aside", ec);
        fs::remove(d / "NAME.TXT", ec);
        ASSERT_EQ(dos::rename("D:\\NAME.TXT", "D:\\aside"), 0) << k.what;
        EXPECT_EQ(k.call(), k.result) << k.what;
        dos::getAttributes("D:\\");  // a path call: what is kept goes
        EXPECT_EQ(fs::exists(d / "Name.Txt") ? slurp(d / "Name.Txt") : "", k.hostBytes) << k.what;
        EXPECT_FALSE(fs::exists(d / "NAME.TXT")) << k.what;
        EXPECT_EQ(slurp(d / "aside"), "old") << k.what;
    }
}

// A rename onto the name fails: the old entry is still there for the
// program's way back (renaming the aside file to the name), and nothing is
// lost when that fails too.
TEST_F(DosReplace, FailedRenamesLeaveTheNameOrTheAside) {
    const struct {
        const char* faults;  // on the calls after the step aside
        std::set<std::string> host;
        const char* nameBytes;  // under Text.Txt ("" none)
    } cases[] = {
        {"", {"Text.Txt"}, "new"},
        {"rename#1=5", {"Text.Txt", "tempfile.qn"}, "old"},  // put back
        {"rename#1=5,rename#2=5", {"tempfile.qn", "tempfile.qo"}, ""},
    };
    for (const auto& k : cases) {
        fs::remove_all(d);
        fs::create_directories(d);
        put(d / "Text.Txt", "old");
        ASSERT_EQ(writeFile("D:\\tempfile.qn", "new"), 0);
        ASSERT_EQ(dos::rename("D:\\TEXT.TXT", "D:\\tempfile.qo"), 0);
        ASSERT_TRUE(dos::faults::configure(k.faults));
        if (dos::rename("D:\\tempfile.qn", "D:\\TEXT.TXT") != 0) {
            EXPECT_EQ(slurp(d / "Text.Txt"), "old") << k.faults;
            if (dos::rename("D:\\tempfile.qo", "D:\\TEXT.TXT") != 0) {
                EXPECT_EQ(slurp(d / "Text.Txt"), "old") << k.faults << ": kept until the next path call";
            }
        } else {
            EXPECT_EQ(dos::remove("D:\\tempfile.qo"), 0);
        }
        dos::faults::configure("");
        dos::getAttributes("D:\\");
        EXPECT_EQ(entries(d), k.host) << k.faults;
        EXPECT_EQ(fs::exists(d / "Text.Txt") ? slurp(d / "Text.Txt") : "", k.nameBytes) << k.faults;
    }
}

// DOS keeps names as eight and three characters padded with blanks: blanks
// after the name or its base are no part of it, in every path call.
TEST_F(DosReplace, TrailingBlanksAreDropped) {
    put(c / "TEXT.TMP", "text");
    put(c / "DIR" / "IN.TXT", "in");
    put(c / "odd " , "unreachable");
    const struct {
        const char* path;
        const char* bytes;  // read through it
    } reads[] = {
        {"TEXT.TMP ", "text"},      {"TEXT.TMP   ", "text"},   {"TEXT .TMP", "text"},
        {"text.tmp. ", "text"},     {"DIR \\IN.TXT", "in"},    {"C:\\DIR\\IN.TXT  ", "in"},
        {"odd ", "<open -2>"},
    };
    for (const auto& k : reads) EXPECT_EQ(readAll(k.path), k.bytes) << "|" << k.path << "|";
    EXPECT_EQ(dos::getAttributes("TEXT.TMP "), kArchive);
    EXPECT_EQ(writeFile("NEW.TXT  ", "n"), 0);
    EXPECT_EQ(writeFile("TEXT.TMP ", "saved"), 0);
    EXPECT_EQ(dos::rename("NEW.TXT ", "MOVED .TXT "), 0);
    EXPECT_EQ(dos::makeDirectory("SUB  "), 0);
    EXPECT_EQ(dos::setCurrentDirectory("SUB "), 0);
    EXPECT_EQ(dos::setCurrentDirectory(".. "), 0);
    EXPECT_EQ(dos::remove("MOVED.TXT "), 0);
    EXPECT_EQ(slurp(c / "TEXT.TMP"), "saved");
    EXPECT_EQ(entries(c), (std::set<std::string>{"DIR", "SUB", "TEXT.TMP", "odd "}));
    // A host name with such blanks is none DOS can reach, so a listing leaves it out.
    Dta dta;
    dos::setDta(&dta);
    std::string names;
    for (int r = dos::findFirst("*.* ", kDirectory); r == 0; r = dos::findNext()) names += std::string(dta.name) + " ";
    EXPECT_EQ(names, "DIR SUB TEXT.TMP ");
}

}  // namespace
