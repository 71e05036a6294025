// Extensions of the PC's DOS for what DOS itself cannot tell on a shared
// host: whether two names lead to one file, whether an open file was
// changed by another program, and a word before another program changes it. Programs that never ask see plain DOS.
#pragma once

#include <cstdint>

namespace pc::dos {

// 1 when the two DOS paths lead to the same host file (through any spelling,
// drive mapping or symbolic link); for names not there yet, when they would
// be created in the same host directory under a name DOS matches alike.
// 0 when not, or the negative DOS error of a path that cannot be resolved.
int sameFile(const char* a, const char* b);

// What the host says of an open file, finer than DOS's date and time: a
// file rewritten in place keeps its size but not its stamp.
struct FileStamp {
    int64_t size = 0;
    int64_t modifiedNs = 0;  // modification time, nanoseconds
    int64_t changedNs = 0;   // status change time, nanoseconds
    uint64_t device = 0, inode = 0;
    bool operator==(const FileStamp&) const = default;
};
// 0, or a negative DOS error (a device or no such handle).
int fileStamp(int handle, FileStamp& out);

// Asks to be told before another program writes to, truncates or replaces
// the bytes of the open file (a read lease on the host file): that program
// then waits, up to the host's limit (lease-break-time, 45 s by default),
// until releaseWatch lets it go. 0 when granted; otherwise a negative DOS
// error and nothing changed: not the owner, a file system without leases,
// a file open for writing elsewhere, a disk image drive.
int watchFile(int handle);
// Whether another program is waiting to change the watched file. Cheap
// enough to be asked at every wait for input.
bool changeComing(int handle);
// Whether changeComing holds for any handle (cheaper still).
bool anyChangeComing();
// Lets the file go (the waiting program goes on); nothing for a handle not
// watched. Closing the handle lets it go too.
void releaseWatch(int handle);

}  // namespace pc::dos
