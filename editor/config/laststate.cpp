/*
 * Writes a one-line file with the name of the window's file; writeLastState looks the name up,
 * writeLastStateName builds path and line and writes them.
 */
#include "editor/config/laststate.h"

#include <cstring>

#include "editor/display/window.h"
#include "editor/services/dosio.h"
#include "editor/text/filetable.h"

namespace mvqn {

void writeLastState(const char* directory, const Window* window) {
    writeLastStateName(directory, window ? fileName(window->fileId) : nullptr);
}

void lastStatePath(const char* directory, char* path) {
    size_t n = std::strlen(directory);
    if (n >= kPathField) n = kPathField - 1;
    std::memcpy(path, directory, n);
    if (n > 0 && path[n - 1] == '\\') --n;
    std::strcpy(path + n, "\\mvqn.las");
}

void writeLastStateName(const char* directory, const char* name) {
    if (std::strlen(directory) >= kPathField) return;
    char path[kPathField + 16];
    lastStatePath(directory, path);

    char line[kNameSize + 4];
    size_t length = name ? std::strlen(name) : 0;
    if (length > kNameSize - 1) length = kNameSize - 1;
    line[0] = ' ';
    if (length) std::memcpy(line + 1, name, length);
    std::memcpy(line + 1 + length, " \r\n", 3);

    int16_t handle = dosCreate(path, 0, 0);
    if (handle < 0) return;
    // Leading space, name and three closing characters: a name of 5 writes 9 bytes.
    dosWrite(handle, line, uint16_t(length + 4));
    dosClose(handle);
}

}  // namespace mvqn
