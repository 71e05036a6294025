// A file written and read through DOS handles on a drive that is a disk
// image (C:), against the same on a directory drive (D:): 10 MiB written in
// pieces of 16 KiB and of 1 KiB and read in 1 KiB reads, and a 100 MiB
// file written, opened and read whole. The goal is 2 or below for each
// ratio. The image is a 512 MiB FAT16 file system that mkfs.fat makes
// (dosfstools).
//   bench_fatimage [MiB of the small file] [MiB of the large one]   (10 100)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/profile.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

unsigned sum = 0;  // keeps the reads from being optimised away

std::vector<char> pattern(size_t n) {
    std::vector<char> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = char('a' + i % 26);
    return b;
}

double dosWrite(const std::string& name, size_t bytes, size_t piece) {
    std::vector<char> b = pattern(piece);
    auto t = Clock::now();
    int h = pc::dos::create(name.c_str(), 0);
    for (size_t at = 0; at < bytes; at += piece) pc::dos::write(h, b.data(), uint16_t(piece));
    pc::dos::close(h);
    return since(t);
}

double dosRead(const std::string& name) {
    char buf[1024];
    auto t = Clock::now();
    int h = pc::dos::open(name.c_str(), pc::dos::kOpenRead);
    for (long n; (n = pc::dos::read(h, buf, sizeof buf)) > 0;) sum += unsigned(buf[n - 1]);
    pc::dos::close(h);
    return since(t);
}

double dosOpen(const std::string& name) {
    auto t = Clock::now();
    int h = pc::dos::open(name.c_str(), pc::dos::kOpenRead);
    double ms = since(t);
    pc::dos::close(h);
    return ms;
}

double best(int runs, const std::function<double()>& f) {
    double b = 1e300;
    for (int i = 0; i < runs; ++i) b = std::min(b, f());
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    size_t small = size_t(argc > 1 ? std::atol(argv[1]) : 10) << 20;
    size_t large = size_t(argc > 2 ? std::atol(argv[2]) : 100) << 20;
    char dir[] = "/tmp/bench_fatimage_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::string root = dir, img = root + "/disk.img";
    std::string mkfs = "mkfs.fat";
    for (const char* p : {"/usr/sbin/mkfs.fat", "/sbin/mkfs.fat"})
        if (access(p, X_OK) == 0) mkfs = p;
    std::string cmd = mkfs + " -C -F 16 -s 64 " + img + " 524288 >/dev/null";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "bench_fatimage: needs mkfs.fat (dosfstools)\n");
        return 1;
    }
    std::string dirDrive = root + "/d";
    std::system(("mkdir -p " + dirDrive).c_str());
    pc::Profile p;
    p.drives = {{'C', img, true, 0}, {'D', dirDrive}};
    pc::setProfile(p);
    pc::dos::resetState();
    if (pc::dos::getAttributes("C:\\") < 0) {
        std::fprintf(stderr, "bench_fatimage: the image was not mapped\n");
        return 1;
    }
    auto both = [&](const std::function<double(const std::string&)>& f, const char* name) {
        return std::pair<double, double>{best(3, [&] { return f(std::string("C:\\") + name); }),
                                         best(3, [&] { return f(std::string("D:\\") + name); })};
    };
    struct Row {
        const char* what;
        std::pair<double, double> t;
    } rows[] = {
        {"write, 16 KiB pieces", both([&](const std::string& n) { return dosWrite(n, small, 16384); }, "W16.DAT")},
        {"write, 1 KiB pieces", both([&](const std::string& n) { return dosWrite(n, small, 1024); }, "W1.DAT")},
        {"read, 1 KiB reads", both(dosRead, "W1.DAT")},
        {"large file written", both([&](const std::string& n) { return dosWrite(n, large, 32768); }, "BIG.DAT")},
        {"large file opened", both(dosOpen, "BIG.DAT")},
        {"large file read whole", both(dosRead, "BIG.DAT")},
    };
    std::printf("%-24s %12s %12s %7s\n", "", "image ms", "directory ms", "ratio");
    for (const Row& r : rows)
        std::printf("%-24s %12.3f %12.3f %7.2f\n", r.what, r.t.first, r.t.second, r.t.first / r.t.second);
    pc::setProfile(pc::Profile{});
    pc::dos::resetState();
    std::system(("rm -rf " + root).c_str());
    return 0;
}
