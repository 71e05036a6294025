// The runner itself, against a stand-in program (a shell script) whose
// behaviour each case controls.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "scenario.h"

namespace fs = std::filesystem;

namespace {

// Writes its arguments, a chosen environment value and whether the suite
// file is there into files on C:, writes a screen, and exits with $FAKE_STATUS.
const char* kFakeProgram = R"(#!/bin/sh
printf '%s|' "$@" > args.txt
printf '%s' "$FAKE_VALUE" > value.txt
printf '%s' "$PC_HOST" > host.txt
[ -f suite.ini ] && echo yes > suite.txt
printf 'line one\nline two\n' > "$PC_SCREEN"
printf 'snap\n' > "$PC_OUTDIR/s1"
case "$PC_DRIVES" in A=*) a=${PC_DRIVES#A=}; echo floppy > "${a%%;*}/a.txt" ;; esac
rm -f gone.txt
exit ${FAKE_STATUS:-0}
)";

// Gives each test its own root holding the fake program, a suite file and an empty case folder.
// Tests fill the folder with put and hand it to the runner with run.
class RunnerTest : public ::testing::Test {
protected:
    fs::path root, caseDir;
    scenario::Setup setup;

    void SetUp() override {
        // The directory carries the test's name, so tests of this fixture running at the same time
        // do not share files. Removing it first clears what an aborted run left behind.
        std::string name = "runner-";
        name += ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root = fs::path(::testing::TempDir()) / name;
        fs::remove_all(root);
        fs::create_directories(root);
        setup.program = (root / "fake.sh").string();
        put("fake.sh", kFakeProgram, root);
        // A file written through ofstream is not executable, and the runner starts the script
        // directly with execve.
        chmod(setup.program.c_str(), 0755);
        put("suite.ini", "x", root);
        // missing.ini is never created, so each run that copies the suite also shows that an
        // absent suite file is skipped.
        setup.suiteFiles = {(root / "suite.ini").string(), (root / "missing.ini").string()};
        caseDir = root / "case";
        fs::create_directories(caseDir);
    }
    void TearDown() override { fs::remove_all(root); }

    // rel is taken below the case folder unless another base is given. Parent directories are made
    // on the way, so "drives/A/readme" needs no preparation.
    void put(const std::string& rel, const std::string& text, fs::path base = {}) {
        fs::path p = (base.empty() ? caseDir : base) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    scenario::Result run() { return scenario::runCase(caseDir.string(), setup); }
};

TEST_F(RunnerTest, AMatchingCasePasses) {
    put("cmd", "\"\" 'two words' TEXT.TMP");
    put("env", "FAKE_STATUS=3\nFAKE_VALUE=v 1\nPC_HOST=other\n");
    // The script deletes gone.txt, so this file has to be there at the start for expect.absent to
    // prove anything.
    put("drive/gone.txt", "old");
    put("expect.status", "3\n");
    put("expect.screen", "line one\nline two\n");
    // The script prints each argument followed by a bar: the empty one gives "|", then come "two
    // words|" and "TEXT.TMP|". The leading bar thus shows that the empty argument survived.
    put("expect/ARGS.TXT", "|two words|TEXT.TMP|");  // names match without regard to case
    put("expect/value.txt", "v 1");
    put("expect/host.txt", "other");  // the case's env wins
    put("expect/suite.txt", "yes\n");
    put("expect.absent", "gone.txt\n");
    put("expect.entries", "args.txt\n");  // spelt exactly so
    put("snap/s1", "snap\n");
    scenario::Result r = run();
    EXPECT_TRUE(r.passed) << r.report;
}

TEST_F(RunnerTest, EachKindOfMismatchFailsAndSaysWhat) {
    // Each row is a case with a single expectation and a piece of text its report must contain. In
    // the last row the status matches, and the uncompared snapshot alone makes it fail.
    struct Case {
        const char* file;
        const char* content;
        const char* reportHas;
    } cases[] = {
        {"expect.status", "4", "exit status: expected 4, got 0"},
        {"expect.screen", "line one\nline 2\n", "    expected: |line 2|\n    actual:   |line two|"},
        {"expect/value.txt", "other", "file value.txt differs"},
        {"expect/never.txt", "x", "file never.txt was expected but does not exist"},
        {"expect.absent", "args.txt", "file args.txt should not exist but does"},
        {"expect.entries", "ARGS.TXT", "entry ARGS.TXT expected spelt so alone; the host has: args.txt"},
        {"expect.entries", "never.txt", "entry never.txt expected spelt so alone; the host has: none"},
        {"snap/s1", "other\n", "snapshot s1 differs"},
        {"snap/s2", "x", "snapshot s2 was not written"},
        {"expect.status", "0", "the script writes s1 but no snap/s1 compares it"},
    };
    for (const Case& c : cases) {
        // Starting from an empty folder keeps one row's expectation from affecting the next.
        fs::remove_all(caseDir);
        fs::create_directories(caseDir);
        put(c.file, c.content);
        scenario::Result r = run();
        EXPECT_FALSE(r.passed) << c.file;
        // Failing is not proof enough: rows without snap/s1 fail anyway because the script writes
        // s1. The text shows that the intended check spoke up.
        EXPECT_NE(r.report.find(c.reportHas), std::string::npos) << c.file << "\n" << r.report;
    }
}

// A command and a script are input, not expectations, so runCase returns before it starts the
// program.
TEST_F(RunnerTest, ACaseWithoutExpectationsFails) {
    put("cmd", "a b");
    put("script", "key Enter\n");
    scenario::Result r = run();
    EXPECT_FALSE(r.passed);
    EXPECT_NE(r.report.find("expects nothing"), std::string::npos);
}

TEST_F(RunnerTest, NosuiteLeavesTheSuiteOutAndDrivesMapSeveralLetters) {
    put("nosuite", "");
    put("drives/C/keep.txt", "c");
    put("drives/A/readme", "a");
    put("expect/C/keep.txt", "c");
    // The script writes a.txt only if PC_DRIVES begins with A=, so this also relies on the runner
    // listing the drives in sorted order.
    put("expect/A/a.txt", "floppy\n");
    // suite.txt appears only when the script finds suite.ini in its starting directory, so its
    // absence shows that nosuite took effect.
    put("expect.absent", "C/suite.txt\nA/gone.txt\n");
    put("snap/s1", "snap\n");
    scenario::Result r = run();
    EXPECT_TRUE(r.passed) << r.report;
}

TEST(ScenarioCommand, SplitsLikeAShell) {
    using V = std::vector<std::string>;
    EXPECT_EQ(scenario::splitCommand("\"\" TEXT.TMP"), (V{"", "TEXT.TMP"}));
    EXPECT_EQ(scenario::splitCommand("  Z  'a b'  c\\ d \"e\\\"f\""), (V{"Z", "a b", "c d", "e\"f"}));
    EXPECT_EQ(scenario::splitCommand(""), V{});
}

}  // namespace
