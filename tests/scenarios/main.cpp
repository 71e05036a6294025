// Registers one test per case folder, then runs them with the self-tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scenario.h"

namespace {

std::vector<std::string> suiteFiles() {
    std::vector<std::string> files;
    for (const char* f : {"mvqn.ini", "mvqn.err", "mvqn.msg", "TORVELD.SYS", "SCANNER.CFG"})
        files.push_back(std::string(DATA_DIR) + "/" + f);
    files.push_back(SCREEN_FILE_BUILT);
    return files;  // runCase skips the ones that do not exist
}

class CaseTest : public ::testing::Test {
public:
    CaseTest(std::string dir, std::string program) : dir_(std::move(dir)), program_(std::move(program)) {}
    // Starts the program only when the test runs, not when it is registered.
    void TestBody() override {
        const char* keep = std::getenv("SCENARIO_KEEP");
        // Only a value that begins with 1 keeps the files; an unset or empty SCENARIO_KEEP counts
        // as no.
        scenario::Setup setup{program_, suiteFiles(), keep && *keep == '1'};
        scenario::Result r = scenario::runCase(dir_, setup);
        EXPECT_TRUE(r.passed) << dir_ << "\n" << r.report;
    }

private:
    std::string dir_, program_;
};

// The folder's last path component follows the program name, and characters other than letters,
// digits and underscores become underscores: mvqn with a folder open-file gives mvqn_open_file.
std::string testName(const std::string& program, const std::string& dir) {
    std::string name = program + "_" + std::filesystem::path(dir).filename().string();
    for (char& c : name)
        if (!std::isalnum((unsigned char)c) && c != '_') c = '_';
    return name;
}

// ctest runs each case under its name; longer names push its lines past 80
// columns.
constexpr size_t kLongestCaseName = 36;

}  // namespace

// Registers everything first, since RUN_ALL_TESTS runs only what is registered by then.
int main(int argc, char** argv) {
    struct {
        const char* program;
        const char* exe;
    } programs[] = {{"mvqn", MVQN_EXE}, {"Trevanic", TREVANIC_EXE}};
    std::vector<std::string> names;
    for (const auto& p : programs)
        for (const std::string& dir : scenario::findCases(SCENARIO_DIR, p.program)) {
            // The factory below runs after this loop has ended, so it captures strings of its own
            // by value.
            std::string exe = p.exe, program = p.program;
            names.push_back(testName(program, dir));
            ::testing::RegisterTest("Scenario", names.back().c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                    [=]() -> ::testing::Test* { return new CaseTest(dir, exe); });
        }
    ::testing::RegisterTest("CaseNames", "FitACtestLine", nullptr, nullptr, __FILE__, __LINE__,
                            [=]() -> ::testing::Test* {
                                // Trevanic_ takes 9 of the 36 characters and leaves 27 for the
                                // folder name; mvqn_ leaves 31.
                                struct Check : ::testing::Test {
                                    std::vector<std::string> names;
                                    void TestBody() override {
                                        for (const std::string& n : names)
                                            EXPECT_LE(n.size(), kLongestCaseName) << n;
                                    }
                                };
                                auto* t = new Check;
                                // The factory copied the list when it was registered, so this
                                // registration has to come after the loop that fills it; earlier
                                // it would check an empty list and pass.
                                t->names = names;
                                return t;
                            });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
