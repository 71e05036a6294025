#include "pc/dos/fileinfo.h"

#include <sys/stat.h>

#include <cerrno>
#include <cctype>

#include "pc/dos.h"
#include "pc/dos/fat/fat.h"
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
    if (driveVolume(driveOfPath(a)) || driveVolume(driveOfPath(b))) {
        // On a disk image a name is one file only: the same in the image's spelling.
        ImagePath ia, ib;
        int ea = driveVolume(driveOfPath(a)) ? imagePath(a, 0, ia) : 0;
        int eb = driveVolume(driveOfPath(b)) ? imagePath(b, 0, ib) : 0;
        if (ea || eb) return ea ? ea : eb;
        if (!ia.volume || !ib.volume) return 0;
        if (ia.device != Device::none || ib.device != Device::none) return ia.device == ib.device ? 1 : 0;
        return ia.drive == ib.drive && ia.comps == ib.comps ? 1 : 0;
    }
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
    fat::Volume* volume;
    int file;
    if (imageHandle(handle, volume, file)) {
        // Only this program writes the image (it holds the lock): its own
        // size and time stamp tell every change.
        uint16_t time = 0, date = 0;
        volume->getTime(file, time, date);
        out.size = volume->size(file);
        out.modifiedNs = unpackTime(time, date) * 1000000000;
        out.changedNs = out.modifiedNs;
        out.device = 0;
        out.inode = volume->fileId(file);
        return 0;
    }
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
