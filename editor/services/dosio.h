// The thin layer through which the editor reaches DOS and the BIOS. Failed
// calls return the DOS error code negated (or positive for the calls whose
// success value is 0); the layer never shows anything, callers decide.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mvqn {

constexpr int kPathField = 81;  // a full DOS path: 80 characters and the zero

// ---- Files (int 21h) ----------------------------------------------------------
// openExisting 0: create or truncate with the attributes (3Ch); otherwise open
// the existing file for reading and writing (3Dh, AL = 2).
int16_t dosCreate(const char* name, uint16_t attributes, int openExisting);
int16_t dosOpen(const char* name, uint8_t mode);              // 0 read, 2 read/write
int16_t dosClose(int16_t handle);                             // 0, or the DOS error code
int32_t dosRead(int16_t handle, void* buffer, uint16_t count);    // bytes, or -error
int32_t dosReadFar(int16_t handle, uint8_t* farBuffer, uint16_t count);
// A read of up to count bytes that leaves them where the disk cache holds
// them: view points at them until the next DOS call. Bytes, or -error.
int32_t dosReadInPlace(int16_t handle, uint32_t count, const uint8_t*& view);
int32_t dosWrite(int16_t handle, const void* buffer, uint16_t count);
int32_t dosWriteFar(int16_t handle, const uint8_t* farBuffer, uint16_t count);
// Up to count bytes from from's position to to's, copied by the host's kernel
// (pc::dos::copyFile): bytes, or -error; -1 (invalid function) with nothing
// done where the two cannot be copied so, and a buffer must carry them.
int32_t dosCopyFile(int16_t from, int16_t to, uint32_t count);
int16_t dosDelete(const char* name);                          // 0, or the DOS error code
// The new position. A failure returns the DOS error code negated as a 32-bit
// value, so it can never be mistaken for a position; a position that does
// not fit 31 bits is reported as -kInvalidData (13).
int32_t dosSeek(int16_t handle, int32_t offset, int method);
// The size of an open file in full, for callers that must refuse files a
// 32-bit position cannot address (4 GiB for any file that large or larger);
// -error on failure. Leaves the position at 0.
int64_t dosFileSize(int16_t handle);
int16_t dosRename(const char* oldName, const char* newName);  // 0, or the DOS error code
int isDirectory(const char* name);
// 44h/00: the device information word (bit 7 set for a character device), or -error.
int dosDeviceInfo(int16_t handle);                            // 1 for a directory, else 0
// 44h/01: sets the low byte of a device's information word (bit 5 raw); 0 or -error.
int dosSetDeviceInfo(int16_t handle, uint8_t info);
int dosGetAttributes(const char* name);                       // attributes, or -error
int getCurrentDrive();                                        // 0 = A
int selectDrive(int drive);                                   // number of logical drives
// The current directory of a drive (0 = default, 1 = A) in full form, with
// its drive letter, colon and leading backslash ("C:\DIR"); 0, or -error
// (also when it does not fit capacity).
int dosGetCurrentDir(int drive, char* buffer, size_t capacity);
int dosSetCurrentDir(const char* path);                       // 0, or -error
const char* dosGetEnv(const char* name);                      // null when unset

// ---- Memory (far heap, from the DOS pool) ----------------------------------------
// A block of at least bytes, or null when the pool cannot supply it.
uint8_t* dosAllocFar(uint32_t bytes);
void dosFreeFar(uint8_t* block);

// ---- Console (before the editor's screen exists) ----------------------------------
void consoleWrite(const char* text);
// Prints "Press any key to continue\r\n" and waits for one key.
void consolePressAnyKey();
void consoleWaitKey();                                        // waits for one key, no text

// ---- Keyboard --------------------------------------------------------------------
int keyWaiting();             // DOS 0Bh; may raise pc::dos::CtrlBreak
uint8_t readKey(uint8_t& scan);   // BIOS 16h/00h: ASCII, scan through the argument
uint8_t waitKey();                // readKey, ASCII only
// BIOS 16h/01h: the waiting key's ASCII code (left in the buffer) and its scan
// code, or -1 when no key is waiting.
int peekKey(uint8_t& scan);
// The keyboard's paste extension (pc::bios::checkPaste): asks for the marks;
// whether the key peekKey sees came from a paste; whether a paste's keys are
// still to come.
bool askForPastedKeys();
bool keyPasted();
bool pasteUnderWay();
void discardBackspaces();

// ---- Cursor and screen (int 10h, page 0) ---------------------------------------------
void setCursorPos(int row, int col);
void getCursorPos(int& row, int& col);
void setCursorShape(uint8_t startLine, uint8_t endLine);
// The underline cursor, or (flag 0) none; smallFont: the 8x8 font of 43 lines.
void cursorOn(int flag, int smallFont);
void biosScrollUp(int lines, int top, int left, int bottom, int right, uint8_t attribute);

// ---- Strings --------------------------------------------------------------------------
size_t farStrlen(const char* farString);

}  // namespace mvqn
