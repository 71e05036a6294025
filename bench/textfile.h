// Text files for the benchmarks: lines of random lengths written in 1 MiB
// chunks, the same bytes for the same arguments in every run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace bench {

struct LineShape {
    uint32_t seed;
    int longest;         // lines of 0 to this many letters
    int blankEvery;      // every n-th of them a blank (0: none)
    const char* lineEnd;
};

// size bytes of such lines from offset on: a new file when offset is 0,
// else written over an existing one in place (it is not truncated).
inline void writeRandomLines(const std::filesystem::path& path, int64_t offset, int64_t size, const LineShape& shape) {
    std::fstream out(path, offset ? std::ios::binary | std::ios::in | std::ios::out
                                  : std::ios::binary | std::ios::out | std::ios::trunc);
    out.seekp(offset);
    std::mt19937 rng(shape.seed);
    std::string buf;
    for (int64_t written = 0; written < size; written += int64_t(buf.size())) {
        buf.clear();
        while (buf.size() < (1 << 20)) {
            const int n = int(rng() % uint32_t(shape.longest + 1));
            for (int i = 0; i < n; ++i)
                buf += shape.blankEvery && i % shape.blankEvery == shape.blankEvery - 1 ? ' ' : char('a' + (i + n) % 26);
            buf += shape.lineEnd;
        }
        if (written + int64_t(buf.size()) > size) buf.resize(size_t(size - written));
        out.write(buf.data(), std::streamsize(buf.size()));
    }
}

}  // namespace bench
