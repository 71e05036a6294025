// A program stopped between any two writes to its image: fsck.fat finds at
// most lost clusters or a file longer in clusters than in bytes, files the
// program did not touch are as they were, and every file it wrote has its
// old length or its new one, with the bytes it was given.
#include <fcntl.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "fat_fixture.h"

namespace {

using namespace fattest;

const std::string kKeep = bytes(3000, 21), kOld = bytes(5000, 22), kLog = bytes(1000, 23), kInner = bytes(700, 24);
const std::string kNew = bytes(20000, 25), kAppend = bytes(4000, 26), kRewrite = bytes(2000, 27);

// What the program does: files written, appended to, rewritten, truncated,
// moved across directories, removed with their long names, a directory
// grown, made, moved and removed.
void scenario(fat::Volume& v) {
    int f = v.create({"NEW.BIN"}, 0);
    for (size_t at = 0; at < kNew.size(); at += 3000)
        v.write(f, uint32_t(at), kNew.data() + at, uint32_t(std::min<size_t>(3000, kNew.size() - at)));
    v.close(f);
    f = v.open({"LOG.TXT"}, true);
    v.write(f, v.size(f), kAppend.data(), uint32_t(kAppend.size()));
    v.close(f);
    f = v.create({"OLD.TXT"}, 0);
    v.write(f, 0, kRewrite.data(), uint32_t(kRewrite.size()));
    v.close(f);
    v.makeDirectory({"D2"});
    v.rename({"NEW.BIN"}, {"D2", "NEW.BIN"});
    v.remove({"DIR1", "A.TXT"});
    v.remove({"LONGNA~1.TXT"});
    f = v.open({"D2", "NEW.BIN"}, true);
    v.truncate(f, 5000);
    v.close(f);
    v.rename({"DIR1"}, {"D2", "DIR1"});
    for (int i = 0; i < 20; ++i) {
        f = v.create({"D2", "F" + std::to_string(i)}, 0);
        v.write(f, 0, "x", 1);
        v.close(f);
    }
    v.makeDirectory({"GONE"});
    v.removeDirectory({"GONE"});
}

bool allowed(const std::string& fsckOutput, std::string& bad) {
    static const std::regex kLines[] = {
        std::regex(R"(fsck\.fat .*)"),
        std::regex(R"()"),
        std::regex(R"(Leaving filesystem unchanged\.)"),
        std::regex(R"(.*: \d+ files, \d+/\d+ clusters)"),
        std::regex(R"(Reclaimed \d+ unused clusters? \(\d+ bytes\)\.)"),
        std::regex(R"(/[^ ].*)"),
        std::regex(R"(  File size is \d+ bytes, cluster chain length is > \d+ bytes\.)"),
        std::regex(R"(  Truncating file to \d+ bytes\.)"),
        // Stopped between the writes of the two copies: the first holds.
        std::regex(R"(FATs differ but appear to be intact\.)"),
        std::regex(R"(  Using first FAT\.)"),
        // FSInfo's free count is marked unknown while the FAT changes, as
        // the format allows, so that a stop never leaves a wrong one.
        std::regex(R"(Free cluster summary uninitialized \(should be \d+\))"),
    };
    std::stringstream s(fsckOutput);
    std::string line;
    while (std::getline(s, line)) {
        bool ok = false;
        for (const std::regex& r : kLines) ok = ok || std::regex_match(line, r);
        if (!ok) {
            bad = line;
            return false;
        }
    }
    return true;
}

struct Crash {
    const char* what;
    uint64_t kb;
    const char* options;
};

class FatCrash : public FatTest, public ::testing::WithParamInterface<Crash> {
protected:
    fs::path img, pristine;
    std::string image;                         // the pristine image's bytes
    std::vector<std::pair<size_t, size_t>> used;  // its runs that are not zero

    void SetUp() override {
        FatTest::SetUp();
        if (IsSkipped()) return;
        pristine = mkfs("pristine.img", GetParam().kb, GetParam().options);
        mput(pristine, "KEEP.TXT", kKeep);
        mput(pristine, "OLD.TXT", kOld);
        mput(pristine, "LOG.TXT", kLog);
        mput(pristine, "Long name file.txt", kInner);
        mmd(pristine, "DIR1");
        mput(pristine, "DIR1/A.TXT", kInner);
        mput(pristine, "DIR1/B.TXT", kInner);
        ASSERT_EQ(fsck(pristine), "");
        image = slurp(pristine);
        const size_t block = 4096;
        for (size_t at = 0; at < image.size(); at += block) {
            size_t n = std::min(block, image.size() - at);
            if (std::all_of(image.begin() + long(at), image.begin() + long(at + n), [](char c) { return c == 0; }))
                continue;
            if (!used.empty() && used.back().first + used.back().second == at) used.back().second += n;
            else used.push_back({at, n});
        }
        img = tmp / "run.img";
    }

    // A fresh copy of the pristine image, written where it is not zero.
    void restore() {
        int fd = ::open(img.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t(image.size())), 0);
        for (auto& [at, n] : used) ASSERT_EQ(pwrite(fd, image.data() + at, n, off_t(at)), ssize_t(n));
        ::close(fd);
    }

    // Runs the scenario in a child that stops before its stop-th image
    // write (never, for -1); gives the number of writes it made.
    long runChild(long stop) {
        int pipeFd[2];
        if (pipe(pipeFd) != 0) return -1;
        pid_t pid = fork();
        if (pid == 0) {
            ::close(pipeFd[0]);
            std::string why;
            auto v = fat::Volume::mount(img.string(), 0, why);
            if (!v) {
                std::fprintf(stderr, "child: %s\n", why.c_str());
                _exit(3);
            }
            v->setClock([](uint16_t& t, uint16_t& d) {
                t = 0x6000;
                d = 0x5821;
            });
            long count = 0;
            v->setWriteObserver([&](uint64_t, size_t) {
                if (count++ == stop) _exit(0);  // as a kill would: nothing more reaches the image
            });
            scenario(*v);
            v.reset();
            if (write(pipeFd[1], &count, sizeof count) != sizeof count) _exit(4);
            _exit(0);
        }
        ::close(pipeFd[1]);
        long count = -1;
        if (read(pipeFd[0], &count, sizeof count) != sizeof count) count = -1;
        ::close(pipeFd[0]);
        int st = 0;
        waitpid(pid, &st, 0);
        if (WIFEXITED(st) && WEXITSTATUS(st) == 0) return count;
        // Said, so that a failed run shows how the child ended.
        if (WIFEXITED(st)) std::fprintf(stderr, "child exited with status %d\n", WEXITSTATUS(st));
        else if (WIFSIGNALED(st)) std::fprintf(stderr, "child ended by signal %d\n", WTERMSIG(st));
        return -2;
    }
};

TEST_P(FatCrash, AStopAtAnyWriteLeavesAtMostLostClusters) {
    restore();
    long writes = runChild(-1);
    ASSERT_GT(writes, 20);
    EXPECT_EQ(fsck(img), "");  // run to its end, nothing at all is wrong
    EXPECT_EQ(digest(mget(img, "D2/NEW.BIN")), digest(kNew.substr(0, 5000)));

    const std::map<std::string, std::set<std::string>> lengths = {
        // path: the states allowed, as digests
        {"KEEP.TXT", {digest(kKeep)}},
        {"LOG.TXT", {digest(kLog), digest(kLog + kAppend)}},
        {"OLD.TXT", {digest(kOld), digest(""), digest(kRewrite)}},
        {"D2/DIR1/B.TXT", {digest(kInner), "\"<missing>\""}},
    };
    int lost = 0, truncated = 0, differ = 0;
    for (long stop = 0; stop < writes; ++stop) {
        restore();
        ASSERT_EQ(runChild(stop), -1) << stop;  // the child stopped there
        std::string report = fsck(img), bad;
        EXPECT_TRUE(allowed(report, bad)) << "stopped before write " << stop << ": " << bad << "\n" << report;
        if (report.find("Reclaimed") != std::string::npos) ++lost;
        if (report.find("Truncating") != std::string::npos) ++truncated;
        if (report.find("FATs differ") != std::string::npos) ++differ;
        std::string why;
        EXPECT_TRUE(fat::Volume::mount(img.string(), 0, why)) << "stopped before write " << stop << ": " << why;
        // Everything on the image, read out by mcopy in one go.
        fs::path out = tmp / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        std::string msg;
        run(quote(tools().mcopy) + " -s -n -i " + quote(img.string()) + " '::*' " + quote(out.string()), msg);
        auto got = [&](const std::string& path) {
            return fs::is_regular_file(out / path) ? digest(slurp(out / path)) : std::string("\"<missing>\"");
        };
        for (auto& [path, states] : lengths) {
            std::string g = got(path);
            if (path == "D2/DIR1/B.TXT" && g == "\"<missing>\"") g = got("DIR1/B.TXT");
            EXPECT_TRUE(states.count(g)) << "stopped before write " << stop << ": " << path << " is " << g;
        }
        // The new file is in one place at most, empty, whole or cut to its new length.
        std::string a = got("NEW.BIN"), b = got("D2/NEW.BIN");
        const std::set<std::string> file = {digest(""), digest(kNew), digest(kNew.substr(0, 5000))};
        EXPECT_TRUE(a == "\"<missing>\"" || b == "\"<missing>\"") << stop;
        EXPECT_TRUE(a == "\"<missing>\"" || file.count(a)) << stop << ": " << a;
        EXPECT_TRUE(b == "\"<missing>\"" || file.count(b)) << stop << ": " << b;
    }
    // Some stops leave lost clusters: the test reaches the cases it is about.
    EXPECT_GT(lost, 0);
    std::cout << writes << " stops, " << lost << " with lost clusters, " << truncated
              << " with a chain longer than its file, " << differ << " between the FAT copies\n";
}

INSTANTIATE_TEST_SUITE_P(Images, FatCrash,
                         ::testing::Values(Crash{"fat12", 1440, "-F 12"}, Crash{"fat16", 16384, "-F 16 -s 1"},
                                           Crash{"fat32", 34000, "-F 32 -s 1"}),
                         [](const ::testing::TestParamInfo<Crash>& i) { return std::string(i.param.what); });

}  // namespace
