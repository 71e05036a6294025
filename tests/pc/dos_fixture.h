// A fresh temporary directory with drives C: (and D:) mapped into it, and
// the DOS layer reset onto them.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/fixture.h"
#include "pc/dos.h"
#include "pc/profile.h"

namespace fs = std::filesystem;

class DosTest : public ::testing::Test {
protected:
    fs::path tmp, c, d;

    void SetUp() override {
        tmp = scratchDir();
        ASSERT_FALSE(tmp.empty());
        c = tmp / "c";
        d = tmp / "d";
        fs::create_directories(c);
        fs::create_directories(d);
        pc::Profile p;
        p.drives = {{'C', c.string()}, {'D', d.string()}};
        p.lastDrive = 4;
        configure(p);
        pc::setProfile(p);
        pc::dos::resetState();
    }

    // A new temporary directory; a test may want it on another file system.
    virtual fs::path scratchDir() { return testsupport::makeScratchDir("dos_test_"); }

    // Lets a test adjust the profile before the reset.
    virtual void configure(pc::Profile&) {}

    void reset(const pc::Profile& p) {
        pc::setProfile(p);
        pc::dos::resetState();
    }

    void TearDown() override {
        pc::dos::resetState();  // closes host files before they are removed
        testsupport::removeScratchDir(tmp);
    }

    static void put(const fs::path& p, const std::string& text) { testsupport::putFile(p, text); }
    static std::string slurp(const fs::path& p) { return testsupport::readFile(p); }

    // The whole file through a DOS handle, in reads of the given size.
    static std::string readAll(const char* path, uint16_t chunk = 1024) {
        int h = pc::dos::open(path, pc::dos::kOpenRead);
        if (h < 0) return "<open " + std::to_string(h) + ">";
        std::string out;
        char buf[4096];
        for (;;) {
            long n = pc::dos::read(h, buf, chunk);
            if (n <= 0) break;
            out.append(buf, size_t(n));
        }
        pc::dos::close(h);
        return out;
    }
};
