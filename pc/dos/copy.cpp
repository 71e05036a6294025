// A copy from one open file into another in the host's kernel, as cp makes
// it: the bytes never pass through the program, and a file system that can
// share blocks between files may share them instead of copying.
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

}  // namespace

long copyFile(int from, int to, uint32_t count) {
    HostSide in, out;
    const int inSide = hostSide(from, in), outSide = hostSide(to, out);
    if (inSide == -kInvalidHandle || outSide == -kInvalidHandle) return -kInvalidHandle;
    // A read and a write as the fault rules count them, as the copy through
    // a buffer that it stands for would make them.
    if (int f = handleFault(int(faults::Op::read), from)) return -f;
    if (int f = handleFault(int(faults::Op::write), to)) return -f;
    if (inSide < 0 || outSide < 0) return -kInvalidFunction;  // a device
    if (in.access == kOpenWrite || out.access == kOpenRead) return -kAccessDenied;
    if (in.pos >= in.size || count == 0) return 0;
    if (in.size - in.pos < count) count = uint32_t(in.size - in.pos);
    const uint32_t room = faults::takeRoom(count);
    uint32_t done = 0;
    while (done < room) {
        off_t a = off_t(in.pos + done), b = off_t(out.pos + done);
        const ssize_t n = copy_file_range(in.fd, &a, out.fd, &b, room - done, 0);
        if (n < 0) {
            const int e = errno;
            if (e == EINTR) continue;
            if (done == 0) {
                faults::returnRoom(room);
                if (refused(e)) return -kInvalidFunction;
                return e == ENOSPC ? 0 : -dosError(e);
            }
            break;
        }
        if (n == 0) break;  // the host file ended before its known size
        done += uint32_t(n);
    }
    faults::returnRoom(room - done);
    hostRead(from, in.pos + done);
    if (done > 0) hostWritten(to, out.pos + done, out.pos + done);
    return long(done);
}

}  // namespace pc::dos
