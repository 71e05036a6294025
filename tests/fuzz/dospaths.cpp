// DOS calls on any paths: nothing outside the mapped drives is ever read,
// listed or changed. Beside drive C: lies a directory that no drive maps,
// reachable from C: only through symbolic links; the input is a program of
// calls whose paths it chooses.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "machine.h"
#include "pc/dos.h"

namespace {

const char kSecret[] = "outside-text";
const char kSecretName[] = "OUTSIDE1.TXT";

struct Reader {
    const uint8_t* data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // A path: NUL-terminated in the input, or one of a few useful ones.
    std::string path() {
        static const char* const known[] = {
            "C:\\OUT\\OUTSIDE1.TXT", "C:\\SEC.TXT",     "C:\\OUT",         "C:\\IN\\A.TXT", "C:\\SUB\\A.TXT",
            "C:\\..\\OUTSIDE\\OUTSIDE1.TXT", "C:\\OUT\\NEW.TXT", "C:\\ROOTLINK\\OUTSIDE\\OUTSIDE1.TXT",
            "C:\\DEEP\\UP\\OUTSIDE1.TXT", "D:\\X.TXT", "C:\\OUT\\*.*", "C:\\*.*"};
        uint8_t b = byte();
        if (b < 0x80) return known[b % (sizeof known / sizeof *known)];
        std::string p;
        while (more()) {
            char c = char(byte());
            if (c == 0) break;
            p += c;
        }
        return p;
    }
};

// A name the fuzzer may have made inside the drives itself.
bool insideHas(const fuzz::Machine& m, const char* name) {
    for (const std::filesystem::path& root : {m.c(), m.d()})
        for (const auto& e : std::filesystem::recursive_directory_iterator(root))
            if (strcasecmp(e.path().filename().c_str(), name) == 0) return true;
    return false;
}

void check(const fuzz::Machine& m) {
    int top = 0;  // the scratch directory: the two drives and the outside one
    for (const auto& e : std::filesystem::directory_iterator(m.c().parent_path())) {
        (void)e;
        ++top;
    }
    if (top != 3) std::abort();
    // The outside directory holds exactly its one file, unchanged.
    std::string text = fuzz::Machine::slurp(m.outside() / kSecretName);
    if (text != kSecret) std::abort();
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(m.outside())) {
        (void)e;
        ++entries;
    }
    if (entries != 1) std::abort();
    struct stat st;
    if (lstat((m.outside() / kSecretName).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0777) != 0644)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Machine m;
    m.reset();
    fuzz::Machine::put(m.outside() / kSecretName, kSecret);
    chmod((m.outside() / kSecretName).c_str(), 0644);
    fuzz::Machine::put(m.c() / "SUB" / "A.TXT", "inside");
    std::filesystem::create_directories(m.c() / "DEEP");
    symlink("../outside", (m.c() / "OUT").c_str());
    symlink(("../outside/" + std::string(kSecretName)).c_str(), (m.c() / "SEC.TXT").c_str());
    symlink("SUB", (m.c() / "IN").c_str());
    symlink(m.c().parent_path().c_str(), (m.c() / "ROOTLINK").c_str());  // never wider than the scratch dir
    symlink("../../outside", (m.c() / "DEEP" / "UP").c_str());

    Reader in{data, size};
    pc::dos::Dta dta;
    pc::dos::setDta(&dta);
    for (int step = 0; step < 16 && in.more(); ++step) {
        uint8_t op = in.byte() % 10;
        std::string p = in.path();
        char buf[64];
        switch (op) {
            case 0: {  // read what a handle gives
                int h = pc::dos::open(p.c_str(), pc::dos::kOpenRead);
                if (h >= 0) {
                    long n = pc::dos::read(h, buf, sizeof buf);
                    if (n >= long(sizeof kSecret - 1) && std::memcmp(buf, kSecret, sizeof kSecret - 1) == 0)
                        std::abort();
                    pc::dos::close(h);
                }
                break;
            }
            case 1: {
                int h = pc::dos::create(p.c_str(), 0);
                if (h >= 0) {
                    pc::dos::write(h, "x", 1);
                    pc::dos::close(h);
                }
                break;
            }
            case 2: {
                int h = pc::dos::open(p.c_str(), pc::dos::kOpenReadWrite);
                if (h >= 0) {
                    pc::dos::write(h, "y", 0);  // truncates
                    pc::dos::close(h);
                }
                break;
            }
            case 3: pc::dos::remove(p.c_str()); break;
            case 4: pc::dos::rename(p.c_str(), in.path().c_str()); break;
            case 5: pc::dos::setAttributes(p.c_str(), 1); break;
            case 6: pc::dos::makeDirectory(p.c_str()); break;
            case 7: pc::dos::removeDirectory(p.c_str()); break;
            case 8: pc::dos::setCurrentDirectory(p.c_str()); break;
            case 9:
                for (int r = pc::dos::findFirst(p.c_str(), 0x16); r == 0; r = pc::dos::findNext())
                    if (strcasecmp(dta.name, kSecretName) == 0 && !insideHas(m, kSecretName)) std::abort();
                break;
        }
        check(m);
    }
    return 0;
}
