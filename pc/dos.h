// DOS services, int 21h. Every call that can fail returns a negative DOS error
// code (-2 file not found ...) or a value >= 0 on success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc::dos {

enum Error : int {
    kInvalidFunction = 1,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kMemoryBlocksDestroyed = 7,
    kInsufficientMemory = 8,
    kInvalidBlock = 9,
    kInvalidAccess = 12,
    kInvalidData = 13,
    kInvalidDrive = 15,
    kRemoveCurrentDirectory = 16,
    kNotSameDevice = 17,
    kNoMoreFiles = 18,
};

// File attributes.
constexpr uint16_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08,
                   kDirectory = 0x10, kArchive = 0x20;

// Open modes (low bits of AL for 3Dh).
constexpr uint8_t kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2;

// Standard handles.
constexpr int kStdin = 0, kStdout = 1, kStderr = 2, kStdaux = 3, kStdprn = 4;

// ---- Files -------------------------------------------------------------------
int create(const char* path, uint16_t attributes);  // 3Ch: creates or truncates
int open(const char* path, uint8_t mode);           // 3Dh
int close(int handle);                              // 3Eh: 0 or -error
long read(int handle, void* buffer, uint16_t count);        // 3Fh
// 3Fh without the copy, for files: up to count bytes at the handle's
// position as the disk cache holds them (fewer where a cache block ends),
// and the position moves on past them. view is valid until the next file
// call. 0 at the end of the file; a device gives -kInvalidFunction.
long readInPlace(int handle, uint32_t count, const uint8_t*& view);
long write(int handle, const void* buffer, uint16_t count); // 40h: count 0 truncates here
// No DOS service: up to count bytes from the position of handle from to the
// position of handle to, copied by the host (in its kernel where both stand
// at the same place in a page, so that a file system that shares blocks may
// share them; through one large buffer elsewhere), both positions moving on
// past them. As a read followed by a write of what was read: fewer at the
// end of from's file or on a full disk, and counted by the fault rules as
// one of each. -kInvalidFunction, with nothing done, where the two are not
// two host files (a device, a file on a disk image, one file twice): copy
// through a buffer then.
long copyFile(int from, int to, uint32_t count);
int64_t seek(int handle, int32_t offset, int method);       // 42h: new position or -error
int remove(const char* path);                       // 41h
int rename(const char* from, const char* to);       // 56h
int getAttributes(const char* path);                // 43h/00: attributes or -error
int setAttributes(const char* path, uint16_t attributes);   // 43h/01
int getFileTime(int handle, uint16_t& time, uint16_t& date); // 57h/00
int setFileTime(int handle, uint16_t time, uint16_t date);   // 57h/01
// 44h/00: device information word (bit 7 device; for devices bit 0 console
// input, bit 1 console output, bit 2 NUL, bit 5 raw mode; for files the drive).
int getDeviceInfo(int handle);
int setDeviceInfo(int handle, uint16_t info);       // 44h/01 (devices: raw bit)

// ---- Directories and drives -----------------------------------------------------
int makeDirectory(const char* path);                // 39h
int removeDirectory(const char* path);              // 3Ah
int setCurrentDirectory(const char* path);          // 3Bh
// 47h: drive 0 = default, 1 = A. Writes the path without drive and leading
// backslash ("KALDOR\\SUB", "" at the root) into buffer of capacity bytes.
int getCurrentDirectory(int drive, char* buffer, size_t capacity);
int getCurrentDrive();                              // 19h: 0 = A
int selectDrive(int drive);                         // 0Eh: returns the number of logical drives
// Whether a host file name can be a component of a DOS path here: no
// character a path cannot hold, and no device name (CON, AUX.TXT, ...).
bool hostNameRepresentable(const std::string& name);

// ---- Find first / next ------------------------------------------------------------
// The transfer area. DOS's 43-byte layout, with a name field wide enough for
// the host's long names. The reserved bytes keep the search state.
struct Dta {
    uint8_t reserved[21];
    uint8_t attribute;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[256];
};
// A search lists the directory's matching names in a fixed order ("." and
// ".." first, then by name ignoring case), so runs repeat on any host. Host
// names beginning with a dot carry the hidden attribute.
void setDta(Dta* dta);                              // 1Ah
Dta* getDta();                                      // 2Fh
int findFirst(const char* pattern, uint16_t attributes);  // 4Eh: 0 or -error (18 no more)
int findNext();                                     // 4Fh

// ---- Memory (paragraphs of 16 bytes) --------------------------------------------
int allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest);  // 48h
int freeMemory(uint16_t segment);                   // 49h
int resizeMemory(uint16_t segment, uint16_t paragraphs, uint16_t& largest);  // 4Ah

// ---- Time and date -------------------------------------------------------------------
void getTime(int& hour, int& minute, int& second, int& hundredths);  // 2Ch
void getDate(int& year, int& month, int& day, int& weekday);        // 2Ah

// ---- Console ---------------------------------------------------------------------------
int readCharEcho();             // 01h: waits, echoes, checks Ctrl-C
void writeChar(uint8_t ch);     // 02h
int directConsoleInput();       // 06h with DL=FFh: a character or -1 when none
int readCharRaw();              // 07h: waits, no echo, no Ctrl-C check
int readChar();                 // 08h: waits, no echo, checks Ctrl-C
void writeString(const char* text);  // 09h-like: the whole NUL-terminated text
bool inputStatus();             // 0Bh: a character is waiting; checks Ctrl-C

// ---- Ctrl-C and Ctrl-Break ------------------------------------------------------------
// Thrown from the checking console services (and from the keyboard reads that
// DOS would check) when Ctrl-C or Ctrl-Break was pressed and the program has
// installed a handler; without one the program is terminated.
struct CtrlBreak {};
// The return code of a program that DOS ends for Ctrl-C (no handler). DOS
// tells such an ending by its termination type, which no host caller sees,
// so the status says it, as a shell's does for an interrupted program.
constexpr int kCtrlBreakExitStatus = 130;
void setCtrlBreakHandler(bool installed);           // 25h for vector 23h
bool ctrlBreakHandlerInstalled();

// ---- Termination from outside ------------------------------------------------------------
// The host was asked to end the program (SIGTERM, SIGHUP, SIGINT, SIGQUIT, or
// its terminal went away). A program that installs the handler gets this
// thrown at its next wait for input (key, mouse or console queries and
// reads) and ends itself, with the machine still working; without it the
// host ends the process at once. Further requests while it winds up change
// nothing; a program that waits for input again after being told is ended.
struct Termination { int signal; };
void setTerminationHandler(bool installed);

// ---- Vectors ------------------------------------------------------------------------------
// 35h: non-zero when the vector is set. Only 33h (the mouse driver) is meaningful.
uintptr_t getVector(int number);

// ---- Process ---------------------------------------------------------------------------------
[[noreturn]] void terminate(int code);              // 4Ch
// The environment: PATH as a DOS path list, plus the host's other variables.
// Names match without regard to case; the text stays valid until resetState().
const char* getEnv(const char* name);
std::vector<std::string> environment();

// Puts the DOS state (handles, drives, current directories, memory pool,
// disk cache, faults) into its start-up condition from profile(); called by
// resetMachine().
void resetState();

}  // namespace pc::dos
