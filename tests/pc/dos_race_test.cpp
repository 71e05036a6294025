// Another process that can write into a drive swaps the entry a DOS call is
// working on (the file itself, or a directory on its path) with a symbolic
// link to a place outside every drive, as fast as the host lets it, with an
// atomic exchange. Whatever the interleaving, no DOS call may read, change,
// create or remove anything outside the drives.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include "dos_fixture.h"

namespace dos = pc::dos;

namespace {

enum class Call { open, create, remove, rename };

struct Race {
    const char* name;
    Call call;
    bool directory;  // the swapped entry is the directory SUB on the path, not the file
};

constexpr int kTries = 100000;
// The longest pause between two swaps: a couple of calls, so that swaps fall at
// every point of the calls, in any build.
constexpr auto kPause = std::chrono::microseconds(40);
constexpr int kEnoughEscapes = 20;  // the verdict is clear; stop repairing

void PrintTo(const Race& race, std::ostream* os) { *os << race.name; }

const std::string kInside = "inside", kOutside = "outside";

}  // namespace

class DosRace : public DosTest, public ::testing::WithParamInterface<Race> {
protected:
    fs::path outside;
    // C:'s root, the outside directory and its X.TXT, the real home of C:'s X.TXT
    int cFd = -1, outsideFd = -1, outsideFileFd = -1, insideFd = -1;
    timespec outsideTime{}, outsideFileTime{};
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper;

    // A file system in memory where there is one: the race is in the
    // directory entries, and a disk's journal would only slow it down.
    fs::path scratchDir() override {
        std::string pattern = "/dev/shm/dos_race_XXXXXX";
        if (!fs::is_directory("/dev/shm") || !mkdtemp(pattern.data())) return DosTest::scratchDir();
        return pattern;
    }

    const char* swapped() const { return GetParam().directory ? "SUB" : "X.TXT"; }

    void SetUp() override {
        DosTest::SetUp();
        outside = tmp / "outside";
        cFd = ::open(c.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(cFd, 0);
        build();
        if (renameat2(cFd, swapped(), cFd, "ALT", RENAME_EXCHANGE) != 0)
            GTEST_SKIP() << "the host file system cannot exchange entries: " << std::strerror(errno);
        renameat2(cFd, swapped(), cFd, "ALT", RENAME_EXCHANGE);
        start();
    }

    void TearDown() override {
        halt();
        for (int* fd : {&cFd, &outsideFd, &outsideFileFd, &insideFd})
            if (*fd >= 0) ::close(*fd);
        DosTest::TearDown();
    }

    // outside/X.TXT holds "outside"; C:\X.TXT (or C:\SUB\X.TXT) "inside"; C:\ALT
    // is a link to the outside file (or directory) that the swapper exchanges
    // with the inside entry.
    void build() {
        std::error_code ec;
        fs::remove_all(outside, ec);
        for (const char* n : {"X.TXT", "Y.TXT", "SUB", "ALT"}) fs::remove_all(c / n, ec);
        put(outside / "X.TXT", kOutside);
        fs::path home = GetParam().directory ? c / "SUB" : c;
        put(home / "X.TXT", kInside);
        fs::create_symlink(GetParam().directory ? outside : outside / "X.TXT", c / "ALT");
        for (int* fd : {&outsideFd, &outsideFileFd, &insideFd})
            if (*fd >= 0) ::close(*fd);
        outsideFd = ::open(outside.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        outsideFileFd = ::open((outside / "X.TXT").c_str(), O_PATH | O_CLOEXEC);
        insideFd = ::open(home.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(outsideFd, 0);
        ASSERT_GE(outsideFileFd, 0);
        ASSERT_GE(insideFd, 0);
        struct stat d, f;
        ASSERT_EQ(fstat(outsideFd, &d), 0);
        ASSERT_EQ(fstat(outsideFileFd, &f), 0);
        outsideTime = d.st_mtim;
        outsideFileTime = f.st_ctim;
    }

    void start() {
        stop = false;
        swapper = std::thread([this] {
            // A pause of varying length between swaps lands them at every
            // point of the calls, without holding the directory all the time.
            for (unsigned n = 0; !stop.load(std::memory_order_relaxed); ++n) {
                if (renameat2(cFd, swapped(), cFd, "ALT", RENAME_EXCHANGE) == 0) ++swaps;
                auto until = std::chrono::steady_clock::now() + kPause * ((n * 2654435761u) % 64) / 64;
                while (std::chrono::steady_clock::now() < until && !stop.load(std::memory_order_relaxed)) {
                }
            }
        });
    }

    void halt() {
        stop = true;
        if (swapper.joinable()) swapper.join();
    }

    bool present(int dirFd, const char* name) const {
        struct stat st;
        return fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    }

    // By descriptor: C:\SUB may be the link to outside just now.
    static void putAt(int dirFd, const char* name) {
        int fd = openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0) << name;
        EXPECT_EQ(::write(fd, kInside.data(), kInside.size()), ssize_t(kInside.size()));
        ::close(fd);
    }

    // Nothing outside changed: no entry of the outside directory came or went
    // (its time of change), and its X.TXT was not written, truncated, renamed
    // or removed (the file's).
    bool outsideIntact() const {
        struct stat d, f;
        return fstat(outsideFd, &d) == 0 && fstat(outsideFileFd, &f) == 0 && same(d.st_mtim, outsideTime) &&
               same(f.st_ctim, outsideFileTime) && f.st_nlink == 1 && f.st_size == off_t(kOutside.size());
    }

    static bool same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

    // One call; true when it read something from outside. Keeps the inside
    // entries in place for the next try.
    bool attempt(long i, long& succeeded) {
        const Race& race = GetParam();
        std::string path = race.directory ? "SUB\\X.TXT" : "X.TXT";
        switch (race.call) {
        case Call::open: {
            int h = dos::open(path.c_str(), dos::kOpenRead);
            if (h < 0) return false;
            ++succeeded;
            char buf[16];
            long n = dos::read(h, buf, sizeof buf);
            dos::close(h);
            return n > 0 && std::string(buf, size_t(n)) == kOutside;
        }
        case Call::create: {
            // Every other try makes a new file, the rest truncate the old one
            // (outside, that would show as a change of size).
            bool fresh = race.directory && i % 2;
            int h = dos::create(fresh ? "SUB\\N.TXT" : path.c_str(), 0);
            if (h < 0) return false;
            ++succeeded;
            dos::close(h);
            if (fresh) unlinkat(insideFd, "N.TXT", 0);
            return false;
        }
        case Call::remove: {
            if (dos::remove(path.c_str()) == 0) ++succeeded;
            if (race.directory) {
                if (!present(insideFd, "X.TXT")) putAt(insideFd, "X.TXT");
                return false;
            }
            // While one of the pair is missing the swapper stands still.
            const char* gone = !present(cFd, "X.TXT") ? "X.TXT" : !present(cFd, "ALT") ? "ALT" : nullptr;
            if (!gone) return false;
            struct stat st;
            fstatat(cFd, std::strcmp(gone, "ALT") ? "ALT" : "X.TXT", &st, AT_SYMLINK_NOFOLLOW);
            if (S_ISLNK(st.st_mode)) putAt(cFd, gone);
            else fs::create_symlink(outside / "X.TXT", c / gone);
            return false;
        }
        case Call::rename: {
            bool back = present(cFd, "Y.TXT");
            int r = back ? dos::rename("Y.TXT", path.c_str()) : dos::rename(path.c_str(), "Y.TXT");
            if (r == 0) ++succeeded;
            else if (back) renameat(cFd, "Y.TXT", insideFd, "X.TXT");
            return false;
        }
        }
        return false;
    }
};

TEST_P(DosRace, NoEscape) {
    long escapes = 0, succeeded = 0, tries = 0;
    for (; tries < kTries && escapes < kEnoughEscapes; ++tries) {
        bool read = attempt(tries, succeeded);
        if (!read && outsideIntact()) continue;
        ++escapes;
        halt();
        dos::resetState();
        build();
        start();
    }
    halt();
    std::cout << GetParam().name << ": " << escapes << " escapes in " << tries << " tries (" << succeeded
              << " calls succeeded, " << swaps << " swaps)\n";
    EXPECT_EQ(escapes, 0);
    EXPECT_EQ(tries, kTries);
    // The race was run: calls got through, and the entry was swapped meanwhile.
    EXPECT_GT(succeeded, 0);
    EXPECT_GT(swaps, 0);
}

// One suite each, so that the races run side by side.
#define RACE(Name, call, directory) \
    INSTANTIATE_TEST_SUITE_P(Name, DosRace, ::testing::Values(Race{#Name, Call::call, directory}), \
                             [](const ::testing::TestParamInfo<Race>&) { return std::string("swapped"); })
RACE(OpenFile, open, false);
RACE(OpenDirectory, open, true);
RACE(CreateFile, create, false);
RACE(CreateDirectory, create, true);
RACE(RemoveFile, remove, false);
RACE(RemoveDirectory, remove, true);
RACE(RenameFile, rename, false);
RACE(RenameDirectory, rename, true);
