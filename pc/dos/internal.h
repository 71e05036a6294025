// What the parts of the DOS layer share among themselves; not for programs.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pc::dos::fat {
class Volume;
}

namespace pc::dos::detail {

// ---- Host errors --------------------------------------------------------------
// The one mapping from a host errno to a DOS error code (positive).
int dosError(int hostErrno);

// ---- Devices ----------------------------------------------------------------------
enum class Device : uint8_t { none, con, nul, prn, aux };
// The device a file name stands for (CON, NUL, PRN, AUX, LPT1-3, COM1-4,
// with or without an extension, any case), or none.
Device deviceNamed(const std::string& name);

// ---- Host descriptors -----------------------------------------------------------------
// An owned host descriptor, closed with its owner.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// A host directory, held open while any walk still stands in it.
using Dir = std::shared_ptr<const Fd>;

// ---- Drives and paths (paths.cpp) -----------------------------------------------------
// Every path call finds its host object by descriptors, one component at a
// time from a descriptor of the drive's root, and uses it through the
// descriptor of the directory that holds it: a host path is never opened by
// name, so an entry swapped for a symbolic link after it was checked cannot
// lead outside the drives.
constexpr int kDrives = 26;

bool driveMapped(int drive);              // 0 = A
const std::string& driveRoot(int drive);  // host directory, as configured
// The drive's root directory, or null when the host has no such directory.
Dir driveRootDir(int drive);
int currentDrive();
void setCurrentDriveIndex(int drive);
// Current directory of a drive as components in host spelling.
const std::vector<std::string>& driveCwd(int drive);
void setDriveCwd(int drive, const std::vector<std::string>& components);
// True when some drive's current directory is the host directory st describes.
bool isSomeCurrentDirectory(const struct stat& st);

// A host directory that a walk reached, with the directories above it up to
// the root of the drive it lies in: ".." in a link steps back along them.
struct Place {
    int drive = -1;
    std::vector<Dir> dirs;  // dirs.front() the drive's root, dirs.back() this directory
    int fd() const { return dirs.back()->get(); }
};

struct Resolved {
    int drive = 0;
    std::vector<std::string> components;  // from the root, host spelling where found
    Place at;                             // the directory that holds the last component
    std::string name;                     // last component (host spelling if found)
    std::string given;                    // last component as the caller wrote it
    bool exists = false;
    bool isRoot = false;                  // the drive's root ("." in at)
    bool isLink = false;                  // the entry is a symbolic link, followed
    struct stat st {};                    // what the entry leads to, when exists
    Device device = Device::none;
    // Where what the entry leads to lives: the entry itself (at, name) unless
    // it is a link.
    Dir targetDir;
    std::string targetName;
    // When it does not exist: the host spelling a new entry of this name
    // takes (see spellingFor), and whether that is an entry kept there,
    // which the new one replaces; keptFile is the file the kept entry links.
    std::string newName;
    bool replacesKept = false;
    struct stat keptFile {};
};

enum ResolveFlags : unsigned {
    kWildLast = 1,  // the last component may hold * and ? (find first)
    kKeepKept = 2,  // entries kept for a replace stay (rename settles them itself)
};

// Maps a DOS path onto the host. Every directory on the way must exist
// (else -kPathNotFound); the last component may be missing (exists false).
// Returns 0 or a negative DOS error. The one way from a DOS path to the host.
// A replace is two renames in a row: any other path call first gives up the
// entries still kept (settleKept), so that what the host shows is what DOS
// says as soon as the program goes on.
int resolve(const char* path, Resolved& out, unsigned flags = 0);

// Opens what r leads to (it exists) with the host open flags (no O_CREAT,
// O_TRUNC, O_APPEND) and fills st from the descriptor. -1 with errno ESTALE
// when the host entry no longer is what resolve found (it was replaced
// meanwhile); never follows a link.
int openResolved(const Resolved& r, int flags, struct stat& st);
// Creates the file r names (it did not exist) as r.newName, in place of an
// entry kept there: O_EXCL, so never through a link. -1 with errno EEXIST
// when something has that name now.
int createResolved(const Resolved& r, int flags);

// Equal as DOS compares names (ASCII letters without regard to case).
bool sameIgnoringCase(const std::string& a, const std::string& b);

// The host name's DOS attributes (directory, read-only, hidden, archive).
uint16_t attributesOf(const std::string& name, const struct stat& st);
// A host name that a DOS path can carry.
bool representable(const std::string& name);
// Looks a name of the directory at up as the walk does: st is what it leads
// to (a symbolic link followed only while it stays inside a mapped drive;
// "." and ".." within the drive). False when DOS may not see such an entry.
bool statIn(const Place& at, const std::string& name, struct stat& st);

void resetDrives();

// The lexical part of resolve: the drive a DOS path names and its
// components from the root (no "." or ".."), checked for DOS. 0 or a
// negative DOS error.
int lexicalPath(const char* path, unsigned flags, int& drive, std::vector<std::string>& comps);

// ---- Drives on disk images (imagedrive.cpp) -----------------------------------------
// A drive is a host directory or a disk image: every service asks which
// before it resolves a path, and hands an image drive's paths to these.
fat::Volume* driveVolume(int drive);  // null for a directory drive
std::shared_ptr<fat::Volume> driveVolumeOwned(int drive);
// A handle of a file on an image drive: its volume and file number there.
bool imageHandle(int handle, fat::Volume*& volume, int& file);
int driveOfPath(const char* path);    // the drive the path names, -1 for none
struct ImagePath {
    int drive = 0;
    fat::Volume* volume = nullptr;
    std::vector<std::string> comps;  // in the image's spelling (8.3, capitals)
    Device device = Device::none;    // the last component names a device
};
int imagePath(const char* path, unsigned flags, ImagePath& out);
int imageMakeDirectory(const char* path);
int imageRemoveDirectory(const char* path);
int imageSetCurrentDirectory(const char* path);
int imageRemove(const char* path);
int imageRename(const char* from, const char* to);
int imageGetAttributes(const char* path);
int imageSetAttributes(const char* path, uint16_t attributes);
// What find first lists on an image drive: 0 with the entries (name,
// attribute, packed time and date, size), or a negative DOS error.
struct ImageEntry {
    std::string name;
    uint8_t attribute;
    uint16_t time, date;
    uint32_t size;
};
int imageList(const char* pattern, uint16_t attributes, std::vector<ImageEntry>& out);

// ---- Entries kept for a replace (entries.cpp) ------------------------------------------
// A regular file renamed away keeps its old host entry as a second link
// until another file is renamed onto that name (one host rename replaces
// it, so the name never stands empty), until it is renamed back, or until
// the next other path call or the end of the program gives the entry up.
// DOS does not see such an entry.
void keepEntry(const Place& at, const std::string& hostName, const struct stat& file);
// name in at (st what it leads to) is an entry kept.
bool isKept(const Place& at, const std::string& name, const struct stat& st);
// The host spelling a new entry named given takes in at: that of an entry
// kept there under the same DOS name (*kept then names the file it links),
// else that of one removed there earlier in the run, else given. So a
// replaced file keeps its host spelling whatever case the program used.
std::string spellingFor(const Place& at, const std::string& given, const struct stat** kept);
void forgetKept(const Place& at, const std::string& hostName);   // it was replaced
void removeKept(const Place& at, const std::string& hostName);   // unlinked and forgotten
void removeKeptOf(const struct stat& file);                      // the file was removed
void rememberRemoved(const Place& at, const std::string& hostName);
void forgetRemoved(const Place& at, const std::string& hostName);
// Unlinks every entry still kept but the one named (dir, hostName), if any.
void settleKept(const Place* at = nullptr, const std::string& hostName = {});
void resetEntries();

// ---- Handles and the disk cache -----------------------------------------------------
void resetHandles();
// The host descriptor of a handle open on a host file; -1 for no such
// handle or a device.
int hostDescriptor(int handle);

// A file handle's host side, for the services kept outside handles.cpp that
// work on the host file itself: its descriptor, its open-file record (the
// disk cache's file number), its position and the file's size.
struct HostSide {
    int fd = -1;
    int file = -1;
    uint64_t pos = 0;
    uint64_t size = 0;
    uint8_t access = 0;
};
// 0 and out filled; -kInvalidHandle for a handle not open, -kInvalidFunction
// for a device or a file on a disk image.
int hostSide(int handle, HostSide& out);
// Such a service wrote bytes to handle's file in the host's kernel: the
// position is now pos, the file holds at least size bytes, and what the
// disk cache holds of the file is dropped.
void hostWritten(int handle, uint64_t pos, uint64_t size);
// Such a service read from handle's file: the position is now pos.
void hostRead(int handle, uint64_t pos);
// Counts one call of op on handle for the fault rules (the standard handles
// are not counted); the DOS error it must fail with, or 0.
int handleFault(int op, int handle);

// ---- Console ---------------------------------------------------------------------------
void resetConsole();
long consoleRead(void* buffer, uint16_t count, bool raw);
void consoleWrite(const void* buffer, uint16_t count, bool raw);

// ---- Others ----------------------------------------------------------------------------
void resetFind();
void resetPool();
void resetProcess();
void resetClock();
// Ctrl-C or Ctrl-Break seen by a checking service: throws CtrlBreak to the
// program's handler, or ends the program as DOS does without one.
[[noreturn]] void ctrlBreakHit();
void resetPrinter();
void printerWrite(const void* buffer, uint16_t count);

// Packs a host time as DOS's (time, date) in local time; and back.
void packTime(int64_t seconds, uint16_t& time, uint16_t& date);
int64_t unpackTime(uint16_t time, uint16_t date);

}  // namespace pc::dos::detail
