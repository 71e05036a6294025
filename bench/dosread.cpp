// Reading a large file through 1 KiB DOS reads, front to back and back to
// front, against reading it with 1 MiB host reads. Prints the three times and
// the ratios; the disk cache is meant to keep both ratios at 2 or below.
//   bench_dosread [MiB]   (default 100)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "pc/dos.h"
#include "pc/profile.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

unsigned sum = 0;  // keeps the reads from being optimised away

double hostRead(const std::string& path) {
    std::vector<char> buf(1 << 20);
    auto t = Clock::now();
    int fd = ::open(path.c_str(), O_RDONLY);
    for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) sum += unsigned(buf[size_t(n) - 1]);
    ::close(fd);
    return since(t);
}

double dosFront() {
    char buf[1024];
    auto t = Clock::now();
    int h = pc::dos::open("BIG.DAT", pc::dos::kOpenRead);
    for (long n; (n = pc::dos::read(h, buf, sizeof buf)) > 0;) sum += unsigned(buf[n - 1]);
    pc::dos::close(h);
    return since(t);
}

double dosBack() {
    char buf[1024];
    auto t = Clock::now();
    int h = pc::dos::open("BIG.DAT", pc::dos::kOpenRead);
    int64_t pos = pc::dos::seek(h, 0, 2);
    while (pos > 0) {
        int64_t start = pos > 1024 ? pos - 1024 : 0;
        pc::dos::seek(h, int32_t(start), 0);
        long n = pc::dos::read(h, buf, uint16_t(pos - start));
        sum += unsigned(buf[n - 1]);
        pos = start;
    }
    pc::dos::close(h);
    return since(t);
}


}  // namespace

int main(int argc, char** argv) {
    long mib = argc > 1 ? std::atol(argv[1]) : 100;
    char dir[] = "/tmp/bench_dosread_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::string path = std::string(dir) + "/BIG.DAT";
    {
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = char('a' + i % 26);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (long i = 0; i < mib; ++i)
            if (::write(fd, block.data(), block.size()) != ssize_t(block.size())) return 1;
        // On the disk before the clock starts, so that no writeback runs
        // under one reader and not another.
        ::fsync(fd);
        ::close(fd);
    }
    pc::Profile p;
    p.drives = {{'C', dir}};
    pc::setProfile(p);
    pc::dos::resetState();

    hostRead(path);  // into the host's page cache
    // The three take turns, so that a burst of load from elsewhere on the
    // machine falls on all of them alike, and the rounds are spread over a
    // few seconds, so that each reader's best round is one in a quiet moment.
    double host = 1e30, front = 1e30, back = 1e30;
    for (int round = 0; round < 40; ++round) {
        host = std::min(host, hostRead(path));
        front = std::min(front, dosFront());
        back = std::min(back, dosBack());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("file %ld MiB\n", mib);
    std::printf("host 1 MiB reads       %8.1f ms\n", host);
    std::printf("DOS 1 KiB front-back   %8.1f ms   ratio %.2f\n", front, front / host);
    std::printf("DOS 1 KiB back-front   %8.1f ms   ratio %.2f\n", back, back / host);
    ::unlink(path.c_str());
    ::rmdir(dir);
    return sum == 12345 ? 3 : 0;
}
