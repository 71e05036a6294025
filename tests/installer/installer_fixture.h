// A fresh machine for installer tests: C: (the boot drive), D: (the suite's
// directory, current at start) and A: in a temporary directory, a headless
// host with the given script, and every installer module reset.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../support/fixture.h"
#include "installer/fixedstr.h"
#include "installer/installer.h"
#include "installer/state.h"
#include "pc/dos.h"
#include "pc/dos/faults.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace fs = std::filesystem;

class InstallerTest : public ::testing::Test {
protected:
    fs::path tmp, a, c, d;
    std::unique_ptr<pc::HeadlessHost> host;
    bool mouse = true;  // a mouse driver is installed on the next start()

    void SetUp() override {
        tmp = testsupport::makeScratchDir("installer_test_");
        ASSERT_FALSE(tmp.empty());
        a = tmp / "a";
        c = tmp / "c";
        d = tmp / "d";
        for (const fs::path& p : {a, c, d}) fs::create_directories(p);
        start("", "");
    }

    // Resets the machine with these fault rules and this script.
    void start(const std::string& faults, const std::string& script) {
        pc::Profile p;
        p.drives = {{'A', a.string()}, {'C', c.string()}, {'D', d.string()}};
        p.lastDrive = 4;
        p.headless = true;
        p.faults = faults;
        p.mouse = mouse;
        host = testsupport::startHeadless(p, script);
        pc::dos::selectDrive(3);
        trevanic::resetInstaller();
        trevanic::InstallerState& st = trevanic::installerState;
        st.startDrive = 'D';
        st.hasHardDisk = true;
        trevanic::strAssign(st.installDir, "D:\\");
        trevanic::strAssign(st.bootRoot, "C:\\");
        trevanic::strAssign(st.driverDir, "C:\\");
    }

    void TearDown() override {
        testsupport::stopMachine();
        trevanic::resetInstaller();
        testsupport::removeScratchDir(tmp);
    }

    static void put(const fs::path& p, const std::string& bytes) { testsupport::putFile(p, bytes); }
    static std::string slurp(const fs::path& p) { return testsupport::readFile(p); }

    // Sets a file's DOS date and time through the PC.
    static void stamp(const char* path, uint16_t date, uint16_t time) {
        int h = pc::dos::open(path, pc::dos::kOpenReadWrite);
        ASSERT_GE(h, 0) << path;
        pc::dos::setFileTime(h, time, date);
        pc::dos::close(h);
    }

    static uint16_t dosDate(int year, int month, int day) { return uint16_t((year - 1980) << 9 | month << 5 | day); }
    static uint16_t dosTime(int hour, int minute) { return uint16_t(hour << 11 | minute << 5); }
};
