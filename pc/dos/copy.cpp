// A copy from one open file into another in the host, as cp makes it: the
// bytes never pass through the program; in the kernel where it can move
// whole pages (and a file system that shares blocks between files may share
// them), else through one large buffer.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "pc/dos.h"
#include "pc/dos/faults.h"
#include "pc/dos/internal.h"

namespace pc::dos {

using namespace detail;

namespace {

// The host cannot copy between these two files in its kernel (another file
// system, a kernel or file system without the call, the same file).
bool refused(int e) { return e == EXDEV || e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == EBADF; }

// The kernel moves whole pages only where both files stand at the same
// place in a page; elsewhere it copies each page in two parts, slower than
// one large read and write.
constexpr uint64_t kPage = 4096;
constexpr size_t kBounce = 1 << 20;
constexpr uint32_t kStretch = 8 << 20;  // copied at a time
alignas(4096) uint8_t gBounce[kBounce];

// Up to n bytes from a to b through the buffer; -errno when nothing could
// be copied, else the bytes copied (fewer at the end of a's file).
long bounce(int in, uint64_t a, int out, uint64_t b, uint32_t n) {
    uint32_t done = 0;
    while (done < n) {
        const size_t want = n - done < kBounce ? n - done : kBounce;
        const ssize_t got = pread(in, gBounce, want, off_t(a + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return done ? long(done) : got < 0 ? -errno : 0;
        for (ssize_t put = 0; put < got;) {
            const ssize_t w = pwrite(out, gBounce + put, size_t(got - put), off_t(b + done + uint32_t(put)));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return done + uint32_t(put) ? long(done + uint32_t(put)) : w < 0 ? -errno : 0;
            put += w;
        }
        done += uint32_t(got);
    }
    return long(done);
}

}  // namespace

long copyFile(int from, int to, uint32_t count) {
    HostSide in, out;
    const int inSide = hostSide(from, in), outSide = hostSide(to, out);
    if (inSide == -kInvalidHandle || outSide == -kInvalidHandle) return -kInvalidHandle;
    // A read and a write as the fault rules count them, as the copy through
    // a buffer that it stands for would make them.
    if (int f = handleFault(int(faults::Op::read), from)) return -f;
    if (int f = handleFault(int(faults::Op::write), to)) return -f;
    if (inSide < 0 || outSide < 0) return -kInvalidFunction;  // a device, a file on an image
    if (in.access == kOpenWrite || out.access == kOpenRead) return -kAccessDenied;
    if (in.pos >= in.size || count == 0) return 0;
    if (in.size - in.pos < count) count = uint32_t(in.size - in.pos);
    if (in.file == out.file) return -kInvalidFunction;  // within one file: ranges may overlap
    const uint32_t room = faults::takeRoom(count);
    uint32_t done = 0;
    bool inKernel = in.pos % kPage == out.pos % kPage;
    while (done < room) {
        const uint32_t part = room - done < kStretch ? room - done : kStretch;
        long n;
        if (inKernel) {
            off_t a = off_t(in.pos + done), b = off_t(out.pos + done);
            n = copy_file_range(in.fd, &a, out.fd, &b, part, 0);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (refused(errno)) {
                    inKernel = false;  // through the buffer, then
                    continue;
                }
                n = -errno;
            }
        } else {
            n = bounce(in.fd, in.pos + done, out.fd, out.pos + done, part);
        }
        if (n < 0) {
            if (done == 0) {
                faults::returnRoom(room);
                return n == -ENOSPC ? 0 : -dosError(int(-n));
            }
            break;
        }
        if (n == 0) break;  // the host file ended before its known size
        // A whole stretch copied starts on its way to the disk, so that the
        // flush that ends a save has less left to wait for.
        if (n == long(kStretch)) sync_file_range(out.fd, off_t(out.pos + done), n, SYNC_FILE_RANGE_WRITE);
        done += uint32_t(n);
    }
    faults::returnRoom(room - done);
    hostRead(from, in.pos + done);
    if (done > 0) hostWritten(to, out.pos + done, out.pos + done);
    return long(done);
}

}  // namespace pc::dos
