/*
 * Creates the work file and grows it through the block cache, with spillLength as the one end
 * position that appending, taking back and skipping share. initSpill has to run first, since it
 * empties the path that setSpillDirectory fills and createSpillFile reads. Appending needs a
 * created file, and deleteSpillFile ends its use.
 */
#include "editor/text/spill.h"

#include <algorithm>
#include <cstring>

#include "editor/services/dosio.h"
#include "editor/text/blockcache.h"
#include "editor/text/textsettings.h"

namespace mvqn {

int16_t spillHandle;
int32_t spillLength;
char spillPath[80];
char spillName[80];
char spillFullName[80];

namespace {

constexpr char kSpillBase[] = "qntemp.add";

bool exists(const char* name) { return dosGetAttributes(name) >= 0; }

}  // namespace

// Handle 0 would count as open in spillFileOpen, so the zero a global starts with has to become -1
// here.
void initSpill() {
    spillHandle = -1;
    spillLength = 0;
    spillPath[0] = 0;
    spillName[0] = 0;
    spillFullName[0] = 0;
}

void setSpillDirectory(const char* dir) {
    const size_t n = std::strlen(dir);
    std::strcpy(spillPath, dir);
    if (n == 0 || dir[n - 1] != '\\') std::strcat(spillPath, "\\");
}

int createSpillFile() {
    char name[sizeof spillName];
    // sizeof kSpillBase is 11 with its terminating zero, so a path of up to 69 characters fits.
    if (std::strlen(spillPath) + sizeof kSpillBase > sizeof name) return -1;
    std::strcpy(name, spillPath);
    std::strcat(name, kSpillBase);
    char* letter = name + std::strlen(name) - 1;
    const char start = *letter;
    bool changed = false;
    // After z comes a: the tries run from qntemp.add to qntemp.adz, then from qntemp.ada to
    // qntemp.adc, and coming back to d ends the search.
    while (exists(name)) {
        *letter = *letter == 'z' ? 'a' : char(*letter + 1);
        changed = true;
        if (*letter == start) break;
    }
    if (changed && textSettings().noRecurse) {
        setCursorPos(10, 0);
        consoleWrite("A QUARN work file already exists.  You may be invoking a second copy of QUARN.\r\n");
        consoleWrite("It might also be from a previous crash while running QUARN. No harm will come\r\n");
        consoleWrite("from proceeding.  Press any key to continue.\r\n");
        consoleWaitKey();
    }
    spillLength = 0;
    int16_t handle = dosCreate(name, 0, 0);
    std::strcpy(spillName, name);  // also what could not be created, for the message
    if (handle < 0) return handle;
    spillHandle = handle;
    // The browser may change the current directory: the name it has now is
    // the one to compare and report.
    char dir[sizeof spillFullName];
    const bool relative = !(name[0] && name[1] == ':') && name[0] != '\\';
    std::strcpy(spillFullName, name);
    if (relative && dosGetCurrentDir(0, dir, sizeof dir) >= 0) {
        size_t n = std::strlen(dir);
        // The backslash overwrites the terminating zero of dir, so the copy below goes by n.
        if (n && dir[n - 1] != '\\') dir[n++] = '\\';
        if (n + std::strlen(name) < sizeof spillFullName) {
            std::memcpy(spillFullName, dir, n);
            std::strcpy(spillFullName + n, name);
        }
    }
    return 0;
}

int16_t deleteSpillFile() {
    if (spillHandle < 0) return 0;
    // This comes before the close, because DOS may give the freed handle number to the next file
    // opened.
    dropFileBlocks(spillHandle);
    dosClose(spillHandle);
    spillHandle = -1;
    return dosDelete(spillFullName);
}

bool spillFileOpen() { return spillHandle >= 0; }

int32_t appendSpill(const uint8_t* bytes, int32_t count) {
    const int32_t at = spillLength;
    while (count > 0) {
        const int32_t offset = spillLength % kBlockSize;
        // One pass stays inside one block: with 10 bytes left in it, a count of 25 copies 10 and
        // goes on at offset 0 of the next.
        const int32_t n = std::min(count, int32_t(kBlockSize) - offset);
        BlockBuf* b = getSpillBlock(spillHandle, spillLength / kBlockSize, offset);
        b->dirty = 1;
        std::memcpy(b->data + offset, bytes, size_t(n));
        spillLength += n;
        bytes += n;
        count -= n;
    }
    return at;
}

void takeBackSpillByte() {
    // The byte itself stays in its block until a later append overwrites it.
    if (spillLength > 0) --spillLength;
}

void skipSpillByte() { ++spillLength; }

}  // namespace mvqn
