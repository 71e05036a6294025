// Copying the scanner's driver to the boot drive.
#pragma once

#include <cstdint>

namespace trevanic {

constexpr uint16_t kCopyBufferSize = 20480;

void InstallDriver();
void CopyShown(const char* source, const char* destination, bool& ok);
// Through a temporary file beside the destination (its extension $$$), which
// takes the name only when complete and dated; a file there before stays
// whole under the name until then (aside as $OL for the moment of the swap).
bool CopyFile(const char* source, const char* destination);
// The packed DOS date of the file's directory entry; false when it cannot be opened.
bool FileDate(const char* path, uint16_t& date);
void Delay(unsigned milliseconds);

}  // namespace trevanic
