// The FAT engine on damaged images: the input is laid over the start of a
// small FAT12 floppy (boot sector, both FATs, the root directory and the
// first data clusters), which is then mounted, walked, read and changed.
// Whatever the bytes say, the engine refuses or works, never crashing,
// hanging or writing outside the image.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/dos/fat/fat.h"

namespace {

namespace fat = pc::dos::fat;

constexpr size_t kSector = 512, kSectors = 320;  // a 160 KiB floppy

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void setFat12(std::vector<uint8_t>& b, uint32_t c, uint32_t v) {
    for (size_t base : {kSector, 2 * kSector}) {
        size_t at = base + c + c / 2;
        if (c & 1) {
            b[at] = uint8_t((b[at] & 0x0F) | (v << 4));
            b[at + 1] = uint8_t(v >> 4);
        } else {
            b[at] = uint8_t(v);
            b[at + 1] = uint8_t((b[at + 1] & 0xF0) | (v >> 8));
        }
    }
}

void entry(std::vector<uint8_t>& b, size_t at, const char* name, uint8_t attr, uint16_t cluster, uint32_t size) {
    std::memcpy(&b[at], name, 11);
    b[at + 11] = attr;
    put16(b, at + 26, cluster);
    for (int i = 0; i < 4; ++i) b[at + 28 + size_t(i)] = uint8_t(size >> (8 * i));
}

// Boot sector, two FATs of one sector, 64 root entries, one sector a
// cluster; a file of two clusters, a directory holding a file, a long name.
std::vector<uint8_t> floppy() {
    std::vector<uint8_t> b(kSector * kSectors, 0);
    const uint8_t boot[] = {0xEB, 0x3C, 0x90, 'F', 'U', 'Z', 'Z', ' ', ' ', ' ', ' '};
    std::memcpy(b.data(), boot, sizeof boot);
    put16(b, 11, kSector);
    b[13] = 1;
    put16(b, 14, 1);
    b[16] = 2;
    put16(b, 17, 64);
    put16(b, 19, kSectors);
    b[21] = 0xFE;
    put16(b, 22, 1);
    b[510] = 0x55;
    b[511] = 0xAA;
    setFat12(b, 0, 0xFFE);
    setFat12(b, 1, 0xFFF);
    setFat12(b, 2, 3);
    setFat12(b, 3, 0xFFF);
    setFat12(b, 4, 0xFFF);
    setFat12(b, 5, 0xFFF);
    const size_t root = 3 * kSector, data = root + 64 * 32;
    // A long-name entry before its short one.
    b[root] = 0x41;
    b[root + 11] = 0x0F;
    entry(b, root + 32, "FILE    TXT", 0x20, 2, 700);
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i) sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + b[root + 32 + size_t(i)]);
    b[root + 13] = sum;
    std::memcpy(&b[root + 1], "f\0i\0l\0e\0", 8);
    entry(b, root + 64, "DIR        ", 0x10, 4, 0);
    for (size_t i = 0; i < 700; ++i) b[data + i] = uint8_t('a' + i % 26);
    const size_t dir = data + 2 * kSector;
    entry(b, dir, ".          ", 0x10, 4, 0);
    entry(b, dir + 32, "..         ", 0x10, 0, 0);
    entry(b, dir + 64, "INNER   BIN", 0x20, 5, 100);
    return b;
}

std::string imagePath() {
    static std::string path = [] {
        char dir[] = "/tmp/fuzz_fatimage_XXXXXX";
        if (!mkdtemp(dir)) std::abort();
        return std::string(dir) + "/disk.img";
    }();
    return path;
}

void walk(fat::Volume& v, const fat::Path& dir, int depth) {
    std::vector<fat::Entry> found;
    if (v.list(dir, "*.*", pc::dos::kDirectory | pc::dos::kHidden | pc::dos::kSystem, found) != 0) return;
    for (const fat::Entry& e : found) {
        if (e.name == "." || e.name == "..") continue;
        fat::Path p = dir;
        p.push_back(e.name);
        if (e.attribute & pc::dos::kDirectory) {
            if (depth < 4) walk(v, p, depth + 1);
            continue;
        }
        int f = v.open(p, true);
        if (f < 0) continue;
        std::vector<char> buf(4096);
        for (uint32_t pos = 0; pos < (1u << 20);) {
            long n = v.read(f, pos, buf.data(), uint32_t(buf.size()));
            if (n <= 0) break;
            pos += uint32_t(n);
        }
        v.write(f, v.size(f), "more", 4);
        v.close(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image = floppy();
    std::memcpy(image.data(), data, std::min(size, size_t(8 * kSector)));
    const std::string path = imagePath();
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        std::fwrite(image.data(), 1, image.size(), f);
        std::fclose(f);
    }
    std::string why;
    auto v = fat::Volume::mount(path, 0, why);
    if (v) {
        walk(*v, {}, 0);
        int f = v->create({"NEW.TXT"}, 0);
        if (f >= 0) {
            std::vector<char> b(3000, 'n');
            v->write(f, 0, b.data(), uint32_t(b.size()));
            v->close(f);
        }
        v->makeDirectory({"NEWDIR"});
        v->rename({"NEW.TXT"}, {"DIR", "MOVED.TXT"});
        v->rename({"DIR"}, {"NEWDIR", "DIR"});
        v->remove({"FILE.TXT"});
        v->removeDirectory({"NEWDIR"});
        v.reset();
    }
    // The image keeps its size: nothing was written past its end.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || size_t(st.st_size) != image.size()) std::abort();
    return 0;
}
