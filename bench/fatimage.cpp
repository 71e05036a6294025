// A file written and read on a disk image through the FAT engine, against
// the same through DOS handles on a directory drive: 10 MiB written in
// pieces of 16 KiB and of 1 KiB and read in 1 KiB reads, and a 100 MiB
// file opened and read whole. The goal is 2 or below for each ratio. The
// image is a 512 MiB FAT16 file system that mkfs.fat makes (dosfstools).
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
#include "pc/dos/fat/fat.h"
#include "pc/profile.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fat = pc::dos::fat;

double since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

unsigned sum = 0;  // keeps the reads from being optimised away

std::vector<char> pattern(size_t n) {
    std::vector<char> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = char('a' + i % 26);
    return b;
}

double dirWrite(const char* name, size_t bytes, size_t piece) {
    std::vector<char> b = pattern(piece);
    auto t = Clock::now();
    int h = pc::dos::create(name, 0);
    for (size_t at = 0; at < bytes; at += piece) pc::dos::write(h, b.data(), uint16_t(piece));
    pc::dos::close(h);
    return since(t);
}

double dirRead(const char* name) {
    char buf[1024];
    auto t = Clock::now();
    int h = pc::dos::open(name, pc::dos::kOpenRead);
    for (long n; (n = pc::dos::read(h, buf, sizeof buf)) > 0;) sum += unsigned(buf[n - 1]);
    pc::dos::close(h);
    return since(t);
}

double imageWrite(fat::Volume& v, const char* name, size_t bytes, size_t piece) {
    std::vector<char> b = pattern(piece);
    auto t = Clock::now();
    int f = v.create({name}, 0);
    for (size_t at = 0; at < bytes; at += piece) v.write(f, uint32_t(at), b.data(), uint32_t(piece));
    v.close(f);
    return since(t);
}

double imageRead(fat::Volume& v, const char* name) {
    char buf[1024];
    auto t = Clock::now();
    int f = v.open({name}, false);
    uint32_t pos = 0;
    for (long n; (n = v.read(f, pos, buf, sizeof buf)) > 0; pos += uint32_t(n)) sum += unsigned(buf[n - 1]);
    v.close(f);
    return since(t);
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
    pc::Profile p;
    p.drives = {{'C', root}};
    pc::setProfile(p);
    pc::dos::resetState();
    std::string why;
    auto v = fat::Volume::mount(img, 0, why);
    if (!v) {
        std::fprintf(stderr, "bench_fatimage: %s\n", why.c_str());
        return 1;
    }
    struct Row {
        const char* what;
        double image, directory;
    } rows[] = {
        {"write, 16 KiB pieces", best(3, [&] { return imageWrite(*v, "W16.DAT", small, 16384); }),
         best(3, [&] { return dirWrite("W16.DAT", small, 16384); })},
        {"write, 1 KiB pieces", best(3, [&] { return imageWrite(*v, "W1.DAT", small, 1024); }),
         best(3, [&] { return dirWrite("W1.DAT", small, 1024); })},
        {"read, 1 KiB reads", best(3, [&] { return imageRead(*v, "W1.DAT"); }),
         best(3, [&] { return dirRead("W1.DAT"); })},
        {"large file written", imageWrite(*v, "BIG.DAT", large, 32768), dirWrite("BIG.DAT", large, 32768)},
        {"large file read whole", best(3, [&] { return imageRead(*v, "BIG.DAT"); }),
         best(3, [&] { return dirRead("BIG.DAT"); })},
    };
    auto t = Clock::now();
    int f = v->open({"BIG.DAT"}, false);
    double opened = since(t);
    v->close(f);
    std::printf("%-24s %12s %12s %7s\n", "", "image ms", "directory ms", "ratio");
    for (const Row& r : rows) std::printf("%-24s %12.2f %12.2f %7.2f\n", r.what, r.image, r.directory, r.image / r.directory);
    std::printf("opening the large file on the image: %.3f ms (%u)\n", opened, sum & 1);
    v.reset();
    pc::dos::resetState();
    std::system(("rm -rf " + root).c_str());
    return 0;
}
