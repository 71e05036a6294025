// Registers one test per case folder, then runs them with the self-tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
    void TestBody() override {
        const char* keep = std::getenv("SCENARIO_KEEP");
        scenario::Setup setup{program_, suiteFiles(), keep && *keep == '1'};
        scenario::Result r = scenario::runCase(dir_, setup);
        EXPECT_TRUE(r.passed) << dir_ << "\n" << r.report;
    }

private:
    std::string dir_, program_;
};

std::string testName(const std::string& program, const std::string& dir) {
    std::string name = program + "_" + std::filesystem::path(dir).filename().string();
    for (char& c : name)
        if (!std::isalnum((unsigned char)c) && c != '_') c = '_';
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    struct {
        const char* program;
        const char* exe;
    } programs[] = {{"mvqn", MVQN_EXE}, {"Trevanic", TREVANIC_EXE}};
    for (const auto& p : programs)
        for (const std::string& dir : scenario::findCases(SCENARIO_DIR, p.program)) {
            std::string exe = p.exe, program = p.program;
            ::testing::RegisterTest("Scenario", testName(program, dir).c_str(), nullptr, nullptr, __FILE__,
                                    __LINE__, [=]() -> ::testing::Test* { return new CaseTest(dir, exe); });
        }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
