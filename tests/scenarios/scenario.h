// One scenario case: a folder with the program's arguments, a headless
// script, the files it starts with and what must hold afterwards.
#pragma once

#include <string>
#include <vector>

namespace scenario {

struct Setup {
    std::string program;                  // executable to run
    std::vector<std::string> suiteFiles;  // copied into C: first unless the case has `nosuite`
    bool keepFailed = false;              // leave a failed case's files for a look
};

struct Result {
    bool passed = false;
    std::string report;  // what differed, readable
};

Result runCase(const std::string& caseDir, const Setup& setup);

// The case folders below root/<program>/, sorted.
std::vector<std::string> findCases(const std::string& root, const std::string& program);

// "a \"b c\" ''" -> a, b c, (empty)
std::vector<std::string> splitCommand(const std::string& line);

}  // namespace scenario
