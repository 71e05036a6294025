#include "editor/text/spill.h"

#include <cstring>

#include "editor/config/options.h"
#include "editor/core/dosio.h"
#include "editor/core/messages.h"
#include "editor/text/blockcache.h"
#include "editor/text/changelog.h"
#include "editor/text/filetable.h"
#include "editor/text/pieces.h"

namespace mvqn {

int16_t spillHandle;
int32_t spillLength;
char spillPath[80];
char spillName[80];
char canonicalBuffer[80];

namespace {

constexpr char kSpillBase[] = "qntemp.add";

bool exists(const char* name) { return dosGetAttributes(name) >= 0; }

bool isSeparator(char c) { return c == '\\' || c == ':'; }

// Removes "\..\" together with the directory name before it; above a root
// the ".." simply goes (DOS never leaves a drive's root).
void resolveParents(char* s) {
    for (char* hit; (hit = std::strstr(s, "\\..\\")) != nullptr;) {
        char* from = hit + 4;  // what follows the second backslash
        char* to;
        if (hit == s || hit[-1] == ':') {
            to = hit + 1;
        } else {
            to = hit - 1;
            while (to > s && !isSeparator(to[-1])) --to;
        }
        std::memmove(to, from, std::strlen(from) + 1);
    }
}

}  // namespace

void initSpill() {
    spillHandle = -1;
    spillLength = 0;
    spillPath[0] = 0;
    spillName[0] = 0;
    canonicalBuffer[0] = 0;
}

int createSpillFile() {
    char name[sizeof spillName];
    if (std::strlen(spillPath) + sizeof kSpillBase > sizeof name) return -1;
    std::strcpy(name, spillPath);
    std::strcat(name, kSpillBase);
    char* letter = name + std::strlen(name) - 1;
    const char start = *letter;
    bool changed = false;
    while (exists(name)) {
        *letter = *letter == 'z' ? 'a' : char(*letter + 1);
        changed = true;
        if (*letter == start) break;
    }
    if (changed && noRecurse) {
        setCursorPos(10, 0);
        consoleWrite("A QUARN work file already exists.  You may be invoking a second copy of QUARN.\r\n");
        consoleWrite("It might also be from a previous crash while running QUARN. No harm will come\r\n");
        consoleWrite("from proceeding.  Press any key to continue.\r\n");
        consoleWaitKey();
    }
    spillLength = 0;
    int16_t handle = dosCreate(name, 0, 0);
    if (handle < 0) return -1;
    spillHandle = handle;
    std::strcpy(spillName, name);
    return 0;
}

void deleteSpillFile() {
    if (spillHandle < 0) return;
    dropFileBlocks(spillHandle);
    dosClose(spillHandle);
    dosDelete(spillName);
    spillHandle = -1;
}

const char* canonicalName(const char* name) {
    char given[256];
    size_t n = std::strlen(name);
    if (n >= sizeof given) return nullptr;
    for (size_t i = 0; i <= n; ++i) given[i] = name[i] == '/' ? '\\' : name[i];

    char result[512];
    const char* rest = given;
    bool directory = true;  // result is a directory that needs its final backslash
    if (given[0] && given[1] == ':' && given[2] != '\\') {
        char letter = given[0] >= 'a' && given[0] <= 'z' ? char(given[0] - 32) : given[0];
        if (letter < 'A' || letter > 'Z' || dosGetCurrentDir(letter - 'A' + 1, result, 256) < 0) {
            result[0] = letter;
            result[1] = ':';
            result[2] = 0;
        }
        rest = given + 2;
    } else if (given[0] && given[1] == ':') {
        result[0] = 0;
        directory = false;
    } else if (given[0] != '\\') {
        if (dosGetCurrentDir(0, result, 256) < 0) return nullptr;
    } else {
        result[0] = char('A' + getCurrentDrive());
        result[1] = ':';
        result[2] = 0;
        directory = false;
    }
    size_t len = std::strlen(result);
    if (directory && result[len - 1] != '\\') {
        result[len++] = '\\';
        result[len] = 0;
    }
    if (len + std::strlen(rest) >= sizeof result) return nullptr;
    std::strcat(result, rest);
    resolveParents(result);
    if (std::strlen(result) >= sizeof canonicalBuffer) return nullptr;
    std::strcpy(canonicalBuffer, result);
    return canonicalBuffer;
}

int closeFile(int16_t fileId, int mode) {
    if (fileId == -1) return 0;
    if (fileId < 0 || fileId >= kFileCount) return 0;
    FileDesc& f = fileTable[fileId];
    if (f.handle == -1) {
        showCatalogueMessage(26, kMsgError, {f.name});
        return 0;
    }
    if (f.useCount > 1) {
        --f.useCount;
        return 0;
    }
    const bool named = f.handle != spillHandle;
    // Writing a changed text back comes with the save commands; until then a
    // changed named text is never let go unless it is closed without saving.
    if (mode != 2 && named && isModified(fileId)) return -1;
    f.useCount = 0;
    if (!cutBuffer.detached && cutBuffer.handle == f.handle) detachCutBuffer();
    forgetFileChanges(fileId);
    if (named) {
        dropFileBlocks(f.handle);
        int16_t error = dosClose(f.handle);
        if (error) showCatalogueMessage(27, kMsgError, {f.name, int(error)});
    }
    freePieceList(f.firstPiece);
    f.firstPiece = f.cachedPiece = nullptr;
    f.spanEnd = -1;
    f.handle = -1;
    return 0;
}

}  // namespace mvqn
