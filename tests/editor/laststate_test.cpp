/*
 * Checks the one-line mvqn.las written into the start directory: a blank, the file's full name, a
 * blank and CR LF, with only the two blanks when there is no name or window.
 */
#include "editor/config/laststate.h"

#include "edtext_fixture.h"

namespace mvqn {
namespace {

using LastState = EdText;

TEST_F(LastState, OneLineBetweenBlanks) {
    struct Case {
        const char* startDir;
        const char* name;
        const char* file;  // where it lands, from the drive's root
        std::string line;
    } cases[] = {
        {"C:\\", "C:\\NOTE.TXT", "mvqn.las", " C:\\NOTE.TXT \r\n"},
        {"C:\\SUITE", "C:\\my notes\\a b.txt", "SUITE/mvqn.las", " C:\\my notes\\a b.txt \r\n"},
        {"C:\\SUITE\\", nullptr, "SUITE/mvqn.las", "  \r\n"},
    };
    // Needed first, since writing does not create a missing start directory.
    fs::create_directories(tmp / "SUITE");
    // The last two cases share a file, so the shorter line must fully replace the longer.
    for (const auto& c : cases) {
        writeLastStateName(c.startDir, c.name);
        EXPECT_EQ(slurp(c.file), c.line) << c.startDir;
    }
}

TEST_F(LastState, NamesTheWindowsFile) {
    put("A.TXT", "a");
    Window w{};
    w.fileId = openFile("A.TXT");
    writeLastState("C:\\", &w);
    EXPECT_EQ(slurp("mvqn.las"), " C:\\A.TXT \r\n");
    writeLastState("C:\\", nullptr);
    EXPECT_EQ(slurp("mvqn.las"), "  \r\n");
}

TEST_F(LastState, FailuresAreIgnored) {
    writeLastStateName("C:\\GONE", "C:\\A.TXT");
    EXPECT_FALSE(fs::exists(tmp / "GONE"));
}

}  // namespace
}  // namespace mvqn
