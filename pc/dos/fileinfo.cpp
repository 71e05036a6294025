#include "pc/dos/fileinfo.h"

#include <sys/stat.h>

#include <cerrno>
#include <cctype>

#include "pc/dos.h"
#include "pc/dos/internal.h"

namespace pc::dos {

using namespace detail;

namespace {

bool sameObject(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool sameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int64_t nanoseconds(const struct timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

int sameFile(const char* a, const char* b) {
    Resolved ra, rb;
    if (int e = resolve(a, ra)) return e;
    if (int e = resolve(b, rb)) return e;
    if (ra.device != Device::none || rb.device != Device::none) return ra.device == rb.device ? 1 : 0;
    if (ra.exists || rb.exists) return ra.exists && rb.exists && sameObject(ra.st, rb.st) ? 1 : 0;
    struct stat da, db;
    if (fstat(ra.at.fd(), &da) != 0 || fstat(rb.at.fd(), &db) != 0) return -dosError(errno);
    return sameObject(da, db) && sameLetters(ra.given, rb.given) ? 1 : 0;
}

int fileStamp(int handle, FileStamp& out) {
    const int fd = hostDescriptor(handle);
    if (fd < 0) return -kInvalidHandle;
    struct stat st;
    if (fstat(fd, &st) != 0) return -dosError(errno);
    out.size = int64_t(st.st_size);
    out.modifiedNs = nanoseconds(st.st_mtim);
    out.changedNs = nanoseconds(st.st_ctim);
    out.device = uint64_t(st.st_dev);
    out.inode = uint64_t(st.st_ino);
    return 0;
}

}  // namespace pc::dos
