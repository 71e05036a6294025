// Disk images for the FAT engine's tests, made and checked by Debian's own
// tools: mkfs.fat and fsck.fat (dosfstools), mdir and mcopy (mtools). A
// test that needs them skips when they are not installed.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/fixture.h"
#include "pc/dos.h"
#include "pc/dos/fat/fat.h"

namespace fattest {

namespace fs = std::filesystem;
namespace fat = pc::dos::fat;
using fat::Path;

// Looks through PATH first and then the four system directories, since an ordinary user's PATH
// often lacks /usr/sbin, where mkfs.fat and fsck.fat usually live. The first directory with an
// executable of that name wins, empty elements are skipped, and an empty string means not found.
inline std::string findTool(const std::string& name) {
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream s(path);
    std::string dir;
    while (std::getline(s, dir, ':'))
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return "";
}

// Each member is looked up as the object is made, and a tool not found stays empty, which is what
// ok() tests.
struct Tools {
    std::string mkfs = findTool("mkfs.fat"), fsck = findTool("fsck.fat"), mdir = findTool("mdir"),
                mcopy = findTool("mcopy"), mmd = findTool("mmd");
    bool ok() const { return !mkfs.empty() && !fsck.empty() && !mdir.empty() && !mcopy.empty() && !mmd.empty(); }
};

// The static object makes the search happen once, at the first call; a later change of PATH is not
// noticed.
inline const Tools& tools() {
    static Tools t;
    return t;
}

// Inside single quotes the shell takes everything literally but the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command; its exit status, with what it printed in out.
inline int run(const std::string& cmd, std::string& out) {
    out.clear();
    // Error output is merged in, so that a failing tool's message reaches the test's report.
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    // A shell ended by a signal has no exit status and gives -1, as a failed popen does.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Bytes compared by length and a hash, so that a failure prints a line.
inline std::string digest(const std::string& s) {
    // Short strings stay readable, in quotes; tests rely on this when they compare with the digest
    // of "<missing>".
    if (s.size() < 64) return "\"" + s + "\"";
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return std::to_string(s.size()) + " bytes, hash " + std::to_string(h);
}

// The standard fixes the output of mt19937, so the same length and seed give the same bytes
// anywhere, and a test can make its expected content again instead of keeping it.
inline std::string bytes(size_t n, uint32_t seed) {
    std::mt19937 r(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(r());
    return s;
}

class FatTest : public ::testing::Test {
protected:
    fs::path tmp;

    void SetUp() override {
        // The skip returns from this SetUp only. A derived SetUp has to ask IsSkipped() itself,
        // and TearDown still runs, with tmp empty.
        if (!tools().ok()) GTEST_SKIP() << "needs dosfstools and mtools (tools/deps installs them)";
        // Set in the environment so that the mtools started by run() inherit it and do not turn
        // down images over their geometry.
        setenv("MTOOLS_SKIP_CHECK", "1", 1);
        tmp = testsupport::makeScratchDir("fat_test_");
        ASSERT_FALSE(tmp.empty());
    }
    void TearDown() override { testsupport::removeScratchDir(tmp); }

    // A new image of kb KiB made by mkfs.fat with the options given.
    fs::path mkfs(const std::string& name, uint64_t kb, const std::string& options) {
        fs::path img = tmp / name;
        std::string out;
        // With -C mkfs.fat creates the file itself, so the name must be new in tmp. The options
        // are left unquoted for the shell to split them into words.
        int rc = run(quote(tools().mkfs) + " -C " + options + " " + quote(img.string()) + " " + std::to_string(kb), out);
        EXPECT_EQ(rc, 0) << out;
        return img;
    }

    // Gives null after a recorded failure, so callers still have to assert on the result.
    std::unique_ptr<fat::Volume> mount(const fs::path& img, int partition = 0) {
        std::string why;
        auto v = fat::Volume::mount(img.string(), partition, why);
        EXPECT_TRUE(v) << img << ": " << why;
        // A fixed clock, 13:37:42 on 2024-05-17, makes time stamps predictable; DOS counts seconds
        // in twos, so 21 stands for 42.
        if (v) v->setClock([](uint16_t& t, uint16_t& d) {
            t = uint16_t(13 << 11 | 37 << 5 | 21);
            d = uint16_t((2024 - 1980) << 9 | 5 << 5 | 17);
        });
        return v;
    }

    // fsck.fat -n on the file system at offset in img: empty when it finds nothing.
    std::string fsck(const fs::path& img, uint64_t offset = 0, uint64_t size = 0) {
        fs::path target = img;
        // fsck.fat is given a whole file, so a partition is first copied out to one of its own;
        // size matters only in this case.
        if (offset) {
            target = tmp / "partition.img";
            std::ifstream in(img, std::ios::binary);
            in.seekg(std::streamoff(offset));
            std::string part(size, '\0');
            in.read(part.data(), std::streamsize(size));
            std::ofstream(target, std::ios::binary) << part;
        }
        std::string out;
        int rc = run(quote(tools().fsck) + " -n " + quote(target.string()), out);
        // A clean run still prints a summary, which is dropped; a failing run without output gives
        // its status, so that the result is not empty.
        return rc == 0 ? std::string() : out.empty() ? "exit " + std::to_string(rc) : out;
    }

    // mtools takes a byte offset after the image name, written @@1048576 for a partition at 1 MiB.
    static std::string spec(const fs::path& img, uint64_t offset) {
        return offset ? img.string() + "@@" + std::to_string(offset) : img.string();
    }

    // A file of the image as mcopy reads it; "<missing>" when it fails.
    std::string mget(const fs::path& img, const std::string& path, uint64_t offset = 0) {
        fs::path out = tmp / "mget.out";
        fs::remove(out);
        std::string msg;
        int rc = run(quote(tools().mcopy) + " -n -i " + quote(spec(img, offset)) + " " + quote("::" + path) + " " +
                         quote(out.string()),
                     msg);
        if (rc != 0) return "<missing>";
        return testsupport::readFile(out);
    }

    void mput(const fs::path& img, const std::string& path, const std::string& content, uint64_t offset = 0) {
        fs::path in = tmp / "mput.in";
        testsupport::putFile(in, content);
        std::string msg;
        int rc = run(quote(tools().mcopy) + " -i " + quote(spec(img, offset)) + " " + quote(in.string()) + " " +
                         quote("::" + path),
                     msg);
        // A failed assertion leaves this helper only; the calling test runs on, already marked as
        // failed.
        ASSERT_EQ(rc, 0) << msg;
    }

    void mmd(const fs::path& img, const std::string& path) {
        std::string msg;
        ASSERT_EQ(run(quote(tools().mmd) + " -i " + quote(img.string()) + " " + quote("::" + path), msg), 0) << msg;
    }

    // mdir -b: the paths of a directory's entries ("::/SUB/A.TXT", "::/SUB/D/").
    std::string mdir(const fs::path& img, const std::string& dir, uint64_t offset = 0) {
        // The status is ignored, so for a directory that cannot be listed the result is mdir's
        // error text.
        std::string out;
        run(quote(tools().mdir) + " -b -i " + quote(spec(img, offset)) + " " + quote("::" + dir), out);
        return out;
    }

    static std::string slurp(const fs::path& p) { return testsupport::readFile(p); }

    // Writes content to a new file in pieces of chunk bytes.
    static void putFile(fat::Volume& v, const Path& p, const std::string& content, size_t chunk = 4096) {
        int f = v.create(p, 0);
        ASSERT_GE(f, 0) << p.back();
        // Empty content makes no write at all and leaves an entry of length 0. With 150017 bytes
        // and a chunk of 65535 the writes are 65535, 65535 and 18947 bytes long.
        for (size_t at = 0; at < content.size(); at += chunk) {
            uint32_t n = uint32_t(std::min(chunk, content.size() - at));
            ASSERT_EQ(v.write(f, uint32_t(at), content.data() + at, n), long(n));
        }
        ASSERT_EQ(v.close(f), 0);
    }

    // Failures come back as text in angle brackets, so that a comparison with the expected content
    // fails and shows the reason.
    static std::string getFile(fat::Volume& v, const Path& p) {
        int f = v.open(p, false);
        if (f < 0) return "<error " + std::to_string(f) + ">";
        std::string s(v.size(f), '\0');
        long n = v.read(f, 0, s.data(), uint32_t(s.size()));
        v.close(f);
        if (n != long(s.size())) return "<short read>";
        return s;
    }

    // The default mask lets directories, hidden and system entries through as well. Names keep the
    // order in which list() gives them, and tests compare that order too.
    static std::vector<std::string> names(fat::Volume& v, const Path& dir, const std::string& pattern = "*.*",
                                          uint16_t attributes = pc::dos::kDirectory | pc::dos::kHidden |
                                                                pc::dos::kSystem) {
        std::vector<fat::Entry> found;
        std::vector<std::string> out;
        if (v.list(dir, pattern, attributes, found) != 0) return {"<error>"};
        for (auto& e : found) out.push_back(e.name);
        return out;
    }
};

}  // namespace fattest
