/*
 * Forwards the editor's requests for files, memory, keyboard and cursor to pc::dos and pc::bios,
 * narrowing results to the widths callers expect. Much of it is a single call passed through; the
 * real work lies in seeking and sizing, current directories, paragraph arithmetic for far blocks,
 * and splitting key words. No state is kept here, so file positions, pending keys and allocated
 * blocks live in the layers below. Callers therefore pair open with close and dosAllocFar with
 * dosFreeFar themselves.
 */
#include "editor/services/dosio.h"

#include <cstring>

#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/memory.h"

namespace mvqn {

namespace {
// The DOS layer answers -error; the calls whose success value is 0 report
// the error code itself.
int16_t positiveError(int r) { return r < 0 ? int16_t(-r) : int16_t(0); }
}  // namespace

int16_t dosCreate(const char* name, uint16_t attributes, int openExisting) {
    // An existing file is opened with its contents kept, and attributes is then ignored. Either
    // way a failure stays negative, unlike in dosClose, because 0 and up are handles.
    int r = openExisting ? pc::dos::open(name, pc::dos::kOpenReadWrite)
                         : pc::dos::create(name, attributes);
    return int16_t(r);
}

int16_t dosOpen(const char* name, uint8_t mode) { return int16_t(pc::dos::open(name, mode)); }

int16_t dosClose(int16_t handle) { return positiveError(pc::dos::close(handle)); }

// The 32-bit result keeps large counts apart from errors: 40000 bytes would turn negative in 16
// bits.
int32_t dosRead(int16_t handle, void* buffer, uint16_t count) {
    return int32_t(pc::dos::read(handle, buffer, count));
}

int32_t dosReadFar(int16_t handle, uint8_t* farBuffer, uint16_t count) {
    return int32_t(pc::dos::read(handle, farBuffer, count));
}

int32_t dosReadInPlace(int16_t handle, uint32_t count, const uint8_t*& view) {
    return int32_t(pc::dos::readInPlace(handle, count, view));
}

int32_t dosWrite(int16_t handle, const void* buffer, uint16_t count) {
    return int32_t(pc::dos::write(handle, buffer, count));
}

int32_t dosWriteFar(int16_t handle, const uint8_t* farBuffer, uint16_t count) {
    return int32_t(pc::dos::write(handle, farBuffer, count));
}

int32_t dosCopyFile(int16_t from, int16_t to, uint32_t count) {
    return int32_t(pc::dos::copyFile(from, to, count));
}

int16_t dosDelete(const char* name) { return positiveError(pc::dos::remove(name)); }

int32_t dosSeek(int16_t handle, int32_t offset, int method) {
    int64_t r = pc::dos::seek(handle, offset, method);
    if (r < 0) return int32_t(r);
    // Without this check a position of 2147483648 would wrap to a negative number and read as an
    // error code.
    if (r > INT32_MAX) return -pc::dos::kInvalidData;
    return int32_t(r);
}

int64_t dosFileSize(int16_t handle) {
    // Calls the layer below directly, since dosSeek would turn any size above 31 bits into an
    // error.
    int64_t size = pc::dos::seek(handle, 0, 2);
    if (size == -pc::dos::kInvalidFunction) {
        // The end lies beyond what a DOS position reaches: the file holds
        // 4 GiB or more when a byte can be read at 2 GiB.
        uint8_t byte;
        if (pc::dos::seek(handle, INT32_MIN, 0) >= 0 && pc::dos::read(handle, &byte, 1) == 1)
            size = int64_t(1) << 32;
    }
    if (size < 0) return size;
    // Rewinds so that the caller reads from the start; if that fails, its error replaces the size.
    int64_t r = pc::dos::seek(handle, 0, 0);
    return r < 0 ? r : size;
}

int16_t dosRename(const char* oldName, const char* newName) {
    return positiveError(pc::dos::rename(oldName, newName));
}

int isDirectory(const char* name) {
    int a = pc::dos::getAttributes(name);
    // The sign is tested first because a negative error code has high bits set: -2 & 0x10 is not
    // zero.
    return a >= 0 && (a & pc::dos::kDirectory) ? 1 : 0;
}

int dosDeviceInfo(int16_t handle) { return pc::dos::getDeviceInfo(handle); }

int dosSetDeviceInfo(int16_t handle, uint8_t info) { return pc::dos::setDeviceInfo(handle, info); }

int dosGetAttributes(const char* name) { return pc::dos::getAttributes(name); }

int getCurrentDrive() { return pc::dos::getCurrentDrive(); }

int selectDrive(int drive) { return pc::dos::selectDrive(drive); }

int dosGetCurrentDir(int drive, char* buffer, size_t capacity) {
    char dir[256];
    int r = pc::dos::getCurrentDirectory(drive, dir, sizeof dir);
    if (r < 0) return r;
    int letter = drive == 0 ? pc::dos::getCurrentDrive() : drive - 1;
    size_t n = std::strlen(dir);
    // Three characters of prefix and the zero make the 4: "DIR" needs 7 bytes. On failure buffer
    // is left untouched.
    if (n + 4 > capacity) return -pc::dos::kInvalidData;
    buffer[0] = char('A' + letter);
    buffer[1] = ':';
    buffer[2] = '\\';
    std::memcpy(buffer + 3, dir, n + 1);
    return 0;
}

int dosSetCurrentDir(const char* path) { return pc::dos::setCurrentDirectory(path); }

const char* dosGetEnv(const char* name) { return pc::dos::getEnv(name); }

uint8_t* dosAllocFar(uint32_t bytes) {
    // Rounds up to 16-byte paragraphs: 16 bytes take 1, 17 take 2. A request of 0, or one so large
    // that the addition wraps, comes out as 0 paragraphs and is refused below.
    uint32_t paragraphs = (bytes + 15) / 16;
    if (paragraphs == 0 || paragraphs > 0xFFFF) return nullptr;
    uint16_t segment = 0, largest = 0;
    if (pc::dos::allocate(uint16_t(paragraphs), segment, largest) < 0) return nullptr;
    return pc::farPtr(segment, 0);
}

void dosFreeFar(uint8_t* block) {
    if (!block) return;
    // Recovers the segment from the distance to address 0, so block must be the exact pointer
    // dosAllocFar returned, which sits at offset 0 of its segment.
    pc::dos::freeMemory(uint16_t((block - pc::farPtr(0, 0)) >> 4));
}

void consoleWrite(const char* text) { pc::dos::writeString(text); }

void consoleWaitKey() { pc::bios::readKey(); }

void consolePressAnyKey() {
    consoleWrite("Press any key to continue\r\n");
    consoleWaitKey();
}

int keyWaiting() { return pc::dos::inputStatus() ? 1 : 0; }

uint8_t readKey(uint8_t& scan) {
    uint16_t k = pc::bios::readKey();
    // The high byte is the scan code, the low byte the character: Enter, 0x1C0D, gives scan 0x1C
    // and returns 13. Extended keys return 0, so callers must then look at scan.
    scan = uint8_t(k >> 8);
    return uint8_t(k & 0xFF);
}

uint8_t waitKey() {
    uint8_t scan;
    return readKey(scan);
}

int peekKey(uint8_t& scan) {
    uint16_t k;
    // With no key waiting, scan is not written.
    if (!pc::bios::peekKey(k)) return -1;
    scan = uint8_t(k >> 8);
    return k & 0xFF;
}

bool askForPastedKeys() { return pc::bios::checkPaste() == pc::bios::kPastePresent; }
bool keyPasted() { return pc::bios::keyPasted(); }
bool pasteUnderWay() { return pc::bios::pasting(); }

// Each key is peeked at before it is taken, so the first one that is not a backspace stays in the
// buffer for the next reader.
void discardBackspaces() {
    uint8_t scan;
    while (keyWaiting() && peekKey(scan) == 8) readKey(scan);
}

void setCursorPos(int row, int col) { pc::bios::setCursorPos(row, col); }

void getCursorPos(int& row, int& col) { pc::bios::getCursorPos(row, col); }

void setCursorShape(uint8_t startLine, uint8_t endLine) {
    pc::bios::setCursorShape(startLine, endLine);
}

void cursorOn(int flag, int smallFont) {
    if (!flag)
        setCursorShape(0x20, 0x20);
    else if (smallFont)
        setCursorShape(2, 5);
    else
        setCursorShape(4, 9);
}

void biosScrollUp(int lines, int top, int left, int bottom, int right, uint8_t attribute) {
    pc::bios::scrollUp(lines, top, left, bottom, right, attribute);
}

size_t farStrlen(const char* farString) { return std::strlen(farString); }

}  // namespace mvqn
