/*
 * Compares files by host identity, reads an open file's stamp, and warns when another program is
 * about to change one. The calls on handles first ask imageHandle whether the file is on a disk
 * image, and otherwise work on the host descriptor. For a warning, watchFile installs the signal
 * handler and takes a lease; the handler sets breakComing and anyBreak, which changeComing and
 * anyChangeComing poll. releaseWatch then gives up the lease and works out anyBreak again from the
 * flags that remain.
 */
#include "pc/dos/fileinfo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cctype>
#include <csignal>

#include "pc/dos.h"
#include "pc/host.h"
#include "pc/dos/fat/fat.h"
#include "pc/dos/internal.h"

namespace pc::dos {

using namespace detail;

namespace {

// Inode numbers are unique within one device only, so both must agree.
bool sameObject(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool sameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int64_t nanoseconds(const struct timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

// A lease break is said by a signal of ours carrying the descriptor; the
// handler only sets flags (async-signal-safe), the program polls them.
constexpr int kWatchedFds = 1024;
volatile sig_atomic_t breakComing[kWatchedFds];
volatile sig_atomic_t anyBreak;
bool handlerSet;

// A function because SIGRTMIN is not a compile-time constant in glibc.
int leaseSignal() { return SIGRTMIN + 4; }

void onLeaseBreak(int, siginfo_t* info, void*) {
    const int fd = info ? info->si_fd : -1;
    if (fd >= 0 && fd < kWatchedFds) breakComing[fd] = 1;
    anyBreak = 1;
    machine::requestWake();  // a program waiting for a key looks now
}

bool setHandler() {
    if (handlerSet) return true;
    struct sigaction sa{};
    sa.sa_sigaction = onLeaseBreak;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    if (::sigaction(leaseSignal(), &sa, nullptr) != 0) return false;
    handlerSet = true;
    return true;
}

int watchedFd(int handle) {
    fat::Volume* volume;
    int file;
    if (imageHandle(handle, volume, file)) return -1;
    const int fd = hostDescriptor(handle);
    // Bounds the descriptor so that callers can index breakComing with it; a device or a closed
    // handle gives -1 as well.
    return fd >= 0 && fd < kWatchedFds ? fd : -1;
}

}  // namespace

int sameFile(const char* a, const char* b) {
    if (driveVolume(driveOfPath(a)) || driveVolume(driveOfPath(b))) {
        // On a disk image a name is one file only: the same in the image's spelling.
        ImagePath ia, ib;
        int ea = driveVolume(driveOfPath(a)) ? imagePath(a, 0, ia) : 0;
        int eb = driveVolume(driveOfPath(b)) ? imagePath(b, 0, ib) : 0;
        if (ea || eb) return ea ? ea : eb;
        // One path is on an image and the other on a host directory, so they cannot be one file.
        if (!ia.volume || !ib.volume) return 0;
        if (ia.device != Device::none || ib.device != Device::none) return ia.device == ib.device ? 1 : 0;
        return ia.drive == ib.drive && ia.comps == ib.comps ? 1 : 0;
    }
    Resolved ra, rb;
    if (int e = resolve(a, ra)) return e;
    if (int e = resolve(b, rb)) return e;
    if (ra.device != Device::none || rb.device != Device::none) return ra.device == rb.device ? 1 : 0;
    if (ra.exists || rb.exists) return ra.exists && rb.exists && sameObject(ra.st, rb.st) ? 1 : 0;
    // Neither name exists, so the parent directories are compared and then the names as given:
    // "NEW.TXT" and "new.txt" in one directory count as the same.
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

int watchFile(int handle) {
    fat::Volume* volume;
    int file;
    // Only this program writes an image (it holds the lock): nothing to watch.
    if (imageHandle(handle, volume, file)) return -kInvalidFunction;
    const int fd = watchedFd(handle);
    if (fd < 0) return -kInvalidHandle;
    // The handler must stand before the lease is taken: the default action of a real-time signal
    // ends the process.
    if (!setHandler()) return -kInvalidFunction;
    breakComing[fd] = 0;
    // Without F_SETSIG the kernel sends plain SIGIO, which does not carry the descriptor the
    // handler needs.
    if (::fcntl(fd, F_SETSIG, leaseSignal()) != 0) return -dosError(errno);
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
        // Saved first, since the fcntl that restores the signal may overwrite errno.
        const int e = errno;
        ::fcntl(fd, F_SETSIG, 0);
        return -(e == EAGAIN || e == EACCES || e == EPERM ? kAccessDenied : e == EINVAL ? kInvalidFunction
                                                                                        : dosError(e));
    }
    return 0;
}

bool anyChangeComing() { return anyBreak != 0; }

bool changeComing(int handle) {
    if (!anyBreak) return false;
    const int fd = watchedFd(handle);
    return fd >= 0 && breakComing[fd] != 0;
}

void releaseWatch(int handle) {
    const int fd = watchedFd(handle);
    if (fd < 0) return;
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    // Cleared after the unlock, so that a break signalled just before it does not linger for the
    // next file with this descriptor.
    breakComing[fd] = 0;
    // Cleared before the look: a break said during it sets it again.
    anyBreak = 0;
    // Other watched files may have breaks pending: with 7 and 9 both flagged, releasing 7 must
    // leave anyBreak at 1.
    for (int i = 0; i < kWatchedFds; ++i)
        if (breakComing[i]) {
            anyBreak = 1;
            break;
        }
}

}  // namespace pc::dos
