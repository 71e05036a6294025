// File handles: 0-4 the standard devices, 5 up to PC_FILES - 1 files and
// devices opened by name. Each open host file has one record (shared by all
// handles on it) holding its size, so that no read needs a host call beyond
// the disk cache's block reads.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>  // renameat2

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "pc/dos.h"
#include "pc/dos/diskcache.h"
#include "pc/dos/fat/fat.h"
#include "pc/dos/faults.h"
#include "pc/dos/internal.h"
#include "pc/profile.h"

namespace pc::dos {

using namespace detail;

namespace {

constexpr int kMaxHandles = 255;
constexpr int kFirstFile = 5;

// One per open host file (device and inode), shared by its handles.
struct OpenFile {
    int refs = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    uint64_t size = 0;
};

struct Handle {
    bool open = false;
    Device device = Device::none;  // none: a host file
    int file = -1;                 // OpenFile index
    int fd = -1;
    uint8_t access = kOpenReadWrite;
    uint64_t pos = 0;
    bool written = false;
    int drive = 0;
    std::shared_ptr<fat::Volume> volume;  // a file on a drive on a disk image
    int image = -1;                       // its number there
};

OpenFile gFiles[diskcache::kMaxFiles];
Handle gHandles[kMaxHandles];
bool gConRaw = false;

int limit() {
    int n = profile().files;
    return n < kFirstFile ? kFirstFile : (n > kMaxHandles ? kMaxHandles : n);
}

Handle* get(int h) {
    if (h < 0 || h >= limit() || !gHandles[h].open) return nullptr;
    return &gHandles[h];
}

int freeHandle() {
    for (int h = kFirstFile; h < limit(); ++h)
        if (!gHandles[h].open) return h;
    return -1;
}

// Counted by the fault rules: everything but the standard handles.
int fault(faults::Op op, int h) { return h >= kFirstFile ? faults::hit(op) : 0; }

int attachFile(const struct stat& st) {
    int freeSlot = -1;
    for (int i = 0; i < diskcache::kMaxFiles; ++i) {
        if (gFiles[i].refs > 0 && gFiles[i].dev == st.st_dev && gFiles[i].ino == st.st_ino) {
            ++gFiles[i].refs;
            return i;
        }
        if (gFiles[i].refs == 0 && freeSlot < 0) freeSlot = i;
    }
    if (freeSlot < 0) return -1;
    gFiles[freeSlot] = OpenFile{1, st.st_dev, st.st_ino, uint64_t(st.st_size)};
    diskcache::forget(freeSlot);
    return freeSlot;
}

// The host gives a removed file's blocks back when its last reference goes,
// which for a large file can take as long as writing it took (ext4 with
// online discard: 50 ms for 100 MiB). A reference held across the unlink,
// or a handle closed on a file removed while open, is dropped by a thread
// of its own, so that a save over a large file does not wait for the old
// one's blocks; on a power cut the file system frees them at the next
// mount, as for any removed file still open.
constexpr off_t kFreeAside = off_t(4) << 20;

void* dropReference(void* fd) {
    ::close(int(reinterpret_cast<intptr_t>(fd)));
    return nullptr;
}

void freeAside(int fd) {
    pthread_attr_t attr;
    pthread_t thread;
    bool started = false;
    if (pthread_attr_init(&attr) == 0) {
        started = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0 &&
                  pthread_create(&thread, &attr, dropReference, reinterpret_cast<void*>(intptr_t(fd))) == 0;
        pthread_attr_destroy(&attr);
    }
    if (!started) ::close(fd);
}

// A descriptor whose close gives back a large removed file's blocks.
bool lastOfRemoved(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0 && st.st_size >= kFreeAside;
}

void release(Handle& h) {
    if (h.volume) h.volume->close(h.image);
    if (h.fd >= 0) {
        if (lastOfRemoved(h.fd)) freeAside(h.fd);
        else ::close(h.fd);
    }
    if (h.file >= 0 && --gFiles[h.file].refs == 0) diskcache::forget(h.file);
    h = Handle{};
}

int openDevice(Device d, uint8_t access) {
    int h = freeHandle();
    if (h < 0) return -kTooManyOpenFiles;
    gHandles[h] = Handle{};
    gHandles[h].open = true;
    gHandles[h].device = d;
    gHandles[h].access = access;
    return h;
}

// Gives the host descriptor fd of the file st describes (closed on failure) a handle.
int attachHandle(int fd, const struct stat& st, int drive, uint8_t access, bool truncated) {
    int h = freeHandle();
    int file = h < 0 ? -1 : attachFile(st);
    if (file < 0) {
        ::close(fd);
        return -kTooManyOpenFiles;
    }
    Handle& hd = gHandles[h];
    hd = Handle{};
    hd.open = true;
    hd.file = file;
    hd.fd = fd;
    hd.access = access;
    hd.drive = drive;
    if (truncated) {
        gFiles[file].size = 0;
        diskcache::truncated(file, 0);
    }
    return h;
}

// A path call looks its entry up and then uses it; when another process
// replaced the entry in between, the call looks again, a few times.
constexpr int kAttempts = 4;

bool readOnlyOnHost(const struct stat& st) { return (st.st_mode & 0222) == 0; }

bool sameObject(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A file's bytes are on the disk before a name is given to them, and a
// directory's entries after they changed, before anything old is given up.
void flushFile(const Resolved& r) {
    struct stat st;
    int fd = openResolved(r, O_RDONLY, st);
    if (fd < 0) return;  // one the host will not open for reading goes unflushed
    fsync(fd);
    ::close(fd);
}

void flushDirectory(const Place& at) {
    int fd = openat(at.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

// Opens (or creates) a file on an image drive, as open and create do on a
// directory drive.
int openOnImage(const char* path, uint8_t access, bool creating, uint16_t attributes) {
    ImagePath ip;
    if (int e = imagePath(path, 0, ip)) return e;
    if (ip.device != Device::none) return openDevice(ip.device, access);
    if (ip.comps.empty()) return -kAccessDenied;
    int id = creating ? ip.volume->create(ip.comps, attributes) : ip.volume->open(ip.comps, access != kOpenRead);
    if (id < 0) return id;
    int h = freeHandle();
    if (h < 0) {
        ip.volume->close(id);
        return -kTooManyOpenFiles;
    }
    Handle& hd = gHandles[h];
    hd = Handle{};
    hd.open = true;
    hd.access = access;
    hd.drive = ip.drive;
    hd.volume = driveVolumeOwned(ip.drive);
    hd.image = id;
    return h;
}

uint8_t gImageView[65536];  // what readInPlace hands out for a file on an image

}  // namespace

namespace detail {

bool imageHandle(int handle, fat::Volume*& volume, int& file) {
    Handle* h = get(handle);
    if (!h || !h->volume) return false;
    volume = h->volume.get();
    file = h->image;
    return true;
}


void resetHandles() {
    for (Handle& h : gHandles)
        if (h.open) release(h);
    for (OpenFile& f : gFiles) f = OpenFile{};
    diskcache::reset();
    gConRaw = false;
    const Device standard[kFirstFile] = {Device::con, Device::con, Device::con, Device::aux, Device::prn};
    for (int i = 0; i < kFirstFile; ++i) {
        gHandles[i].open = true;
        gHandles[i].device = standard[i];
        gHandles[i].access = kOpenReadWrite;
    }
}

int hostDescriptor(int handle) {
    Handle* h = get(handle);
    if (!h) return -1;
    return h->device == Device::none ? h->fd : -1;
}

}  // namespace detail

int create(const char* path, uint16_t attributes) {
    if (int f = faults::hit(faults::Op::create)) return -f;
    if (attributes & (kVolume | kDirectory)) return -kAccessDenied;
    if (driveVolume(driveOfPath(path))) return openOnImage(path, kOpenReadWrite, true, attributes);
    for (int attempt = 1;; ++attempt) {
        Resolved r;
        if (int e = resolve(path, r)) return e;
        if (r.device != Device::none) return openDevice(r.device, kOpenReadWrite);
        if (r.isRoot) return -kAccessDenied;
        // Only plain files: opening a host pipe or device could hang or worse.
        if (r.exists && (!S_ISREG(r.st.st_mode) || readOnlyOnHost(r.st))) return -kAccessDenied;
        if (freeHandle() < 0) return -kTooManyOpenFiles;
        // A new file is made afresh (O_EXCL), never through a host link that
        // DOS cannot see, which may point outside the drives.
        struct stat st;
        int fd = r.exists ? openResolved(r, O_RDWR, st) : createResolved(r, O_RDWR);
        if (fd < 0 && (errno == ESTALE || errno == EEXIST) && attempt < kAttempts) continue;
        if (fd < 0 || (!r.exists && fstat(fd, &st) != 0)) {
            int e = errno;
            if (fd >= 0) ::close(fd);
            return -dosError(e);
        }
        // Truncated only once the descriptor is known to be the file checked.
        if (r.exists && ftruncate(fd, 0) != 0) {
            int e = errno;
            ::close(fd);
            return -dosError(e);
        }
        int h = attachHandle(fd, st, r.drive, kOpenReadWrite, r.exists);
        if (h >= 0 && (attributes & kReadOnly)) fchmod(fd, st.st_mode & ~0222);
        return h;
    }
}

int open(const char* path, uint8_t mode) {
    if (int f = faults::hit(faults::Op::open)) return -f;
    uint8_t access = mode & 7;
    if (access > kOpenReadWrite) return -kInvalidAccess;
    int flags = access == kOpenRead ? O_RDONLY : access == kOpenWrite ? O_WRONLY : O_RDWR;
    if (driveVolume(driveOfPath(path))) return openOnImage(path, access, false, 0);
    for (int attempt = 1;; ++attempt) {
        Resolved r;
        if (int e = resolve(path, r)) return e;
        if (r.device != Device::none) return openDevice(r.device, access);
        if (!r.exists) return -kFileNotFound;
        if (!S_ISREG(r.st.st_mode)) return -kAccessDenied;
        if (access != kOpenRead && readOnlyOnHost(r.st)) return -kAccessDenied;
        if (freeHandle() < 0) return -kTooManyOpenFiles;
        struct stat st;
        int fd = openResolved(r, flags, st);
        if (fd < 0 && errno == ESTALE && attempt < kAttempts) continue;
        if (fd < 0) return -dosError(errno);
        return attachHandle(fd, st, r.drive, access, false);
    }
}

int close(int handle) {
    Handle* h = get(handle);
    if (!h) return -kInvalidHandle;
    if (int f = fault(faults::Op::close, handle)) return -f;
    release(*h);
    return 0;
}

long read(int handle, void* buffer, uint16_t count) {
    Handle* h = get(handle);
    if (!h) return -kInvalidHandle;
    if (int f = fault(faults::Op::read, handle)) return -f;
    if (h->access == kOpenWrite) return -kAccessDenied;
    switch (h->device) {
    case Device::con: return consoleRead(buffer, count, gConRaw);
    case Device::nul: case Device::prn: case Device::aux: return 0;
    case Device::none: break;
    }
    if (h->volume) {
        long got = h->volume->read(h->image, uint32_t(h->pos), buffer, count);
        if (got > 0) h->pos += uint64_t(got);
        return got;
    }
    uint64_t size = gFiles[h->file].size;
    if (h->pos >= size || count == 0) return 0;
    size_t n = size - h->pos < count ? size_t(size - h->pos) : count;
    long got = diskcache::read(h->file, h->fd, size, h->pos, buffer, n);
    if (got < 0) return -dosError(errno);
    h->pos += uint64_t(got);
    return got;
}

namespace detail {

int hostSide(int handle, HostSide& out) {
    Handle* h = get(handle);
    if (!h) return -kInvalidHandle;
    if (h->device != Device::none || h->volume) return -kInvalidFunction;  // a device, a file on a disk image
    out = HostSide{h->fd, h->file, h->pos, gFiles[h->file].size, h->access};
    return 0;
}

void hostWritten(int handle, uint64_t pos, uint64_t size) {
    Handle* h = get(handle);
    if (!h || h->device != Device::none || h->volume) return;
    h->written = true;
    h->pos = pos;
    if (size > gFiles[h->file].size) gFiles[h->file].size = size;
    diskcache::forget(h->file);
}

void hostRead(int handle, uint64_t pos) {
    if (Handle* h = get(handle)) h->pos = pos;
}

int handleFault(int op, int handle) { return fault(faults::Op(op), handle); }

}  // namespace detail

long readInPlace(int handle, uint32_t count, const uint8_t*& view) {
    view = nullptr;
    Handle* h = get(handle);
    if (!h) return -kInvalidHandle;
    if (int f = fault(faults::Op::read, handle)) return -f;
    if (h->access == kOpenWrite) return -kAccessDenied;
    if (h->device != Device::none) return -kInvalidFunction;
    if (h->volume) {
        long got = h->volume->read(h->image, uint32_t(h->pos), gImageView,
                                   count < sizeof gImageView ? count : uint32_t(sizeof gImageView));
        if (got > 0) {
            view = gImageView;
            h->pos += uint64_t(got);
        }
        return got;
    }
    uint64_t size = gFiles[h->file].size;
    if (h->pos >= size || count == 0) return 0;
    size_t n = size - h->pos < count ? size_t(size - h->pos) : count;
    long got = diskcache::view(h->file, h->fd, size, h->pos, n, view);
    if (got < 0) return -dosError(errno);
    h->pos += uint64_t(got);
    return got;
}

long write(int handle, const void* buffer, uint16_t count) {
    Handle* h = get(handle);
    if (!h) return -kInvalidHandle;
    if (int f = fault(faults::Op::write, handle)) return -f;
    if (h->access == kOpenRead) return -kAccessDenied;
    switch (h->device) {
    case Device::con: consoleWrite(buffer, count, gConRaw); return count;
    case Device::prn: printerWrite(buffer, count); return count;
    case Device::nul: case Device::aux: return count;
    case Device::none: break;
    }
    h->written = true;
    if (h->volume) {
        if (count == 0) return h->volume->truncate(h->image, uint32_t(h->pos));
        uint32_t room = faults::takeRoom(count);
        long done = room ? h->volume->write(h->image, uint32_t(h->pos), buffer, room) : 0;
        faults::returnRoom(done < 0 ? room : room - uint32_t(done));
        if (done > 0) h->pos += uint64_t(done);
        return done;
    }
    OpenFile& f = gFiles[h->file];
    if (count == 0) {
        if (ftruncate(h->fd, off_t(h->pos)) != 0) return -dosError(errno);
        f.size = h->pos;
        diskcache::truncated(h->file, h->pos);
        return 0;
    }
    uint32_t room = faults::takeRoom(count);
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < room) {
        ssize_t n = pwrite(h->fd, in + done, room - done, off_t(h->pos + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (done == 0) {
                int e = errno;
                faults::returnRoom(room);
                return e == ENOSPC ? 0 : -dosError(e);
            }
            break;
        }
        if (n == 0) break;
        done += uint32_t(n);
    }
    faults::returnRoom(room - done);
    diskcache::written(h->file, h->pos, in, done);
    h->pos += done;
    if (h->pos > f.size) f.size = h->pos;
    return done;
}

int64_t seek(int handle, int32_t offset, int method) {
    Handle* h = get(handle);
    if (!h) return -kInvalidHandle;
    if (int f = fault(faults::Op::seek, handle)) return -f;
    if (method < 0 || method > 2) return -kInvalidFunction;
    if (h->device != Device::none) return 0;
    int64_t size = h->volume ? int64_t(h->volume->size(h->image)) : int64_t(gFiles[h->file].size);
    int64_t base = method == 0 ? 0 : method == 1 ? int64_t(h->pos) : size;
    // From the start the offset is DOS's unsigned 32-bit position.
    int64_t pos = method == 0 ? int64_t(uint32_t(offset)) : base + offset;
    if (pos < 0 || pos > int64_t(0xFFFFFFFFu)) return -kInvalidFunction;
    h->pos = uint64_t(pos);
    return pos;
}

int getFileTime(int handle, uint16_t& time, uint16_t& date) {
    Handle* h = get(handle);
    if (!h) return -kInvalidHandle;
    if (int f = fault(faults::Op::getFileTime, handle)) return -f;
    if (h->volume) return h->volume->getTime(h->image, time, date);
    int64_t t = ::time(nullptr);
    if (h->device == Device::none) {
        struct stat st;
        if (fstat(h->fd, &st) != 0) return -dosError(errno);
        t = st.st_mtime;
    }
    packTime(t, time, date);
    return 0;
}

int setFileTime(int handle, uint16_t time, uint16_t date) {
    Handle* h = get(handle);
    if (!h) return -kInvalidHandle;
    if (int f = fault(faults::Op::setFileTime, handle)) return -f;
    if (h->device != Device::none) return 0;
    if (h->volume) return h->volume->setTime(h->image, time, date);
    struct timespec ts[2];
    ts[0].tv_sec = 0;
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_sec = time_t(unpackTime(time, date));
    ts[1].tv_nsec = 0;
    if (futimens(h->fd, ts) != 0) return -dosError(errno);
    return 0;
}

int getDeviceInfo(int handle) {
    Handle* h = get(handle);
    if (!h) return -kInvalidHandle;
    if (int f = fault(faults::Op::getDeviceInfo, handle)) return -f;
    switch (h->device) {
    case Device::con: return 0x80D3 | (gConRaw ? 0x20 : 0);  // device, stdin, stdout, special
    case Device::nul: return 0x8084;
    case Device::prn: return 0xA0C0;
    case Device::aux: return 0x80C0;
    case Device::none: break;
    }
    return (h->drive & 0x3F) | (h->written ? 0 : 0x40);
}

int setDeviceInfo(int handle, uint16_t info) {
    Handle* h = get(handle);
    if (!h) return -kInvalidHandle;
    if (int f = fault(faults::Op::setDeviceInfo, handle)) return -f;
    if (h->device == Device::none || (info & 0xFF00)) return -kInvalidFunction;
    if (h->device == Device::con) gConRaw = (info & 0x20) != 0;
    return 0;
}

// ---- Path services that touch files -----------------------------------------------------

int remove(const char* path) {
    if (int f = faults::hit(faults::Op::remove)) return -f;
    if (driveVolume(driveOfPath(path))) return imageRemove(path);
    Resolved r;
    if (int e = resolve(path, r)) return e;
    if (r.device != Device::none || r.isRoot) return -kAccessDenied;
    if (!r.exists) return -kFileNotFound;
    if (S_ISDIR(r.st.st_mode) || readOnlyOnHost(r.st)) return -kAccessDenied;
    // The entry goes, not what a link leads to; and it goes from the very
    // directory the walk found.
    const int held = S_ISREG(r.st.st_mode) && r.st.st_nlink == 1 && r.st.st_size >= kFreeAside
                         ? openat(r.at.fd(), r.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)
                         : -1;
    if (unlinkat(r.at.fd(), r.name.c_str(), 0) != 0) {
        const int e = errno;
        if (held >= 0) ::close(held);
        return -dosError(e);
    }
    if (held >= 0) freeAside(held);
    // A file renamed here from a name it still holds on the host is gone
    // from both; a file made again under this name is spelt as this one was.
    if (!r.isLink) removeKeptOf(r.st);
    rememberRemoved(r.at, r.name);
    return 0;
}

int rename(const char* from, const char* to) {
    if (int f = faults::hit(faults::Op::rename)) return -f;
    if (driveVolume(driveOfPath(from))) return imageRename(from, to);
    if (driveVolume(driveOfPath(to)) && driveMapped(driveOfPath(from))) return -kNotSameDevice;
    Resolved a, b;
    int ea = resolve(from, a, kKeepKept), eb = ea ? 0 : resolve(to, b, kKeepKept);
    // Only the entry this rename may replace is still kept after it.
    settleKept(ea == 0 && eb == 0 && b.replacesKept ? &b.at : nullptr, b.newName);
    if (ea) return ea;
    if (a.device != Device::none || a.isRoot) return -kAccessDenied;
    if (!a.exists) return -kFileNotFound;
    if (eb) return eb == -kFileNotFound ? -kAccessDenied : eb;
    if (b.drive != a.drive) return -kNotSameDevice;
    if (b.device != Device::none || b.isRoot) return -kAccessDenied;
    int fromDir = a.at.fd(), toDir = b.at.fd();
    if (b.exists) {
        // Only a change of case of the same entry may land on an existing
        // name; another name of the same file (a link to it) is another entry.
        struct stat da, db;
        if (b.name != a.name || !sameObject(b.st, a.st) || fstat(fromDir, &da) != 0 || fstat(toDir, &db) != 0 ||
            !sameObject(da, db))
            return -kAccessDenied;
        if (renameat(fromDir, a.name.c_str(), toDir, b.given.c_str()) != 0) return -dosError(errno);
        return 0;
    }
    const bool plainFile = S_ISREG(a.st.st_mode) && !a.isLink;
    if (b.replacesKept) {
        // Back to the name it still holds: only the second link goes.
        if (sameObject(b.keptFile, a.st)) {
            if (unlinkat(fromDir, a.name.c_str(), 0) != 0) return -dosError(errno);
            forgetKept(b.at, b.newName);
            flushDirectory(a.at);
            return 0;
        }
        // Another file takes the name: the old entry is replaced in one
        // step, once the new bytes are on the disk.
        if (plainFile) flushFile(a);
        if (renameat(fromDir, a.name.c_str(), toDir, b.newName.c_str()) != 0) return -dosError(errno);
        forgetKept(b.at, b.newName);
        flushDirectory(b.at);
        return 0;
    }
    if (plainFile) {
        flushFile(a);  // whole under its new name after a power cut too
        // The old name keeps the file as a second link until a file is
        // renamed onto it (or it is renamed back, or the next other path
        // call or the end of the program gives the old name up).
        if (linkat(fromDir, a.name.c_str(), toDir, b.newName.c_str(), 0) == 0) {
            keepEntry(a.at, a.name, a.st);
            forgetRemoved(b.at, b.newName);
            flushDirectory(b.at);
            return 0;
        }
        // EEXIST: a host entry DOS cannot see (a link out of the drives), or
        // one made since the look-up; never replaced.
        if (errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP && errno != ENOSYS)
            return -dosError(errno);
        // A host file system without hard links: a plain rename.
    }
    if (renameat2(fromDir, a.name.c_str(), toDir, b.newName.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return -dosError(errno);
        struct stat l;  // a host file system (or kernel) without the flag
        if (fstatat(toDir, b.newName.c_str(), &l, AT_SYMLINK_NOFOLLOW) == 0) return -kAccessDenied;
        if (renameat(fromDir, a.name.c_str(), toDir, b.newName.c_str()) != 0) return -dosError(errno);
    }
    forgetRemoved(b.at, b.newName);
    flushDirectory(b.at);
    return 0;
}

int getAttributes(const char* path) {
    if (int f = faults::hit(faults::Op::getAttributes)) return -f;
    if (driveVolume(driveOfPath(path))) return imageGetAttributes(path);
    Resolved r;
    if (int e = resolve(path, r)) return e;
    if (r.device != Device::none || !r.exists) return -kFileNotFound;
    if (r.isRoot) return kDirectory;
    return attributesOf(r.name, r.st);
}

int setAttributes(const char* path, uint16_t attributes) {
    if (int f = faults::hit(faults::Op::setAttributes)) return -f;
    if (driveVolume(driveOfPath(path))) return imageSetAttributes(path, attributes);
    for (int attempt = 1;; ++attempt) {
        Resolved r;
        if (int e = resolve(path, r)) return e;
        if (r.device != Device::none || !r.exists) return -kFileNotFound;
        if (attributes & (kVolume | kDirectory)) return -kAccessDenied;
        if (r.isRoot || S_ISDIR(r.st.st_mode)) return -kAccessDenied;
        mode_t mode = r.st.st_mode & 07777;
        if (attributes & kReadOnly) mode &= ~mode_t(0222);
        else if ((mode & 0222) == 0) mode |= S_IWUSR;
        if (mode == (r.st.st_mode & 07777)) return 0;
        struct stat st;
        int fd = openResolved(r, O_RDONLY, st);
        if (fd >= 0) {
            int rc = fchmod(fd, mode), e = errno;
            ::close(fd);
            return rc == 0 ? 0 : -dosError(e);
        }
        if (errno == ESTALE && attempt < kAttempts) continue;
        if (errno != EACCES) return -dosError(errno);
        // A file its owner may not read: the host changes the entry itself and
        // refuses when it has become a link.
        if (fchmodat(r.targetDir->get(), r.targetName.c_str(), mode, AT_SYMLINK_NOFOLLOW) != 0)
            return -dosError(errno);
        return 0;
    }
}

}  // namespace pc::dos
