// What the parts of the DOS layer share among themselves; not for programs.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pc::dos::detail {

// ---- Host errors --------------------------------------------------------------
// The one mapping from a host errno to a DOS error code (positive).
int dosError(int hostErrno);

// ---- Devices ----------------------------------------------------------------------
enum class Device : uint8_t { none, con, nul, prn, aux };
// The device a file name stands for (CON, NUL, PRN, AUX, LPT1-3, COM1-4,
// with or without an extension, any case), or none.
Device deviceNamed(const std::string& name);

// ---- Drives and paths (paths.cpp) -----------------------------------------------------
constexpr int kDrives = 26;

bool driveMapped(int drive);              // 0 = A
const std::string& driveRoot(int drive);  // host directory
int currentDrive();
void setCurrentDriveIndex(int drive);
// Current directory of a drive as components in host spelling.
const std::vector<std::string>& driveCwd(int drive);
void setDriveCwd(int drive, const std::vector<std::string>& components);
// True when some drive's current directory is the directory at host path.
bool isSomeCurrentDirectory(const std::string& hostPath);

struct Resolved {
    int drive = 0;
    std::vector<std::string> components;  // from the root, host spelling where found
    std::string host;                     // host path of the last component
    std::string parent;                   // host path of its directory
    std::string name;                     // last component (host spelling if found)
    std::string given;                    // last component as the caller wrote it
    bool exists = false;
    bool isRoot = false;
    struct stat st {};                    // when exists (symbolic links followed)
    Device device = Device::none;
};

enum ResolveFlags : unsigned {
    kWildLast = 1,  // the last component may hold * and ? (find first)
};

// Maps a DOS path onto the host. Every directory on the way must exist
// (else -kPathNotFound); the last component may be missing (exists false).
// Returns 0 or a negative DOS error.
int resolve(const char* path, Resolved& out, unsigned flags = 0);

// The host name's DOS attributes (directory, read-only, hidden, archive).
uint16_t attributesOf(const std::string& name, const struct stat& st);
// A host name that a DOS path can carry.
bool representable(const std::string& name);
// Looks a name up in a host directory; follows a symbolic link only while it
// stays inside a mapped drive. Fills st (followed) and returns false when
// there is no such entry that DOS may see.
bool statConfined(const std::string& hostPath, struct stat& st);

void resetDrives();

// ---- Handles and the disk cache -----------------------------------------------------
void resetHandles();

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
