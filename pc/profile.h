// The machine profile: what PC this is, read once from the environment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

enum class Adapter { mda, cga, ega, egaMono, vga };

struct DriveMap {
    char letter;        // 'A'..'Z'
    std::string root;   // absolute host directory, no trailing slash (except "/");
                        // for a drive on a disk image, the image file
    bool image = false;  // root is a disk image (FAT12, FAT16 or FAT32)
    int partition = 0;   // of the image's partition table (1-4), 0: raw or the first FAT one
};

struct Profile {
    std::vector<DriveMap> drives;  // PC_DRIVES; default C: = host current directory
    Adapter adapter = Adapter::vga;     // PC_ADAPTER
    int initialMode = 3;                // PC_MODE (default 7 for mda and ega-mono)
    bool mouse = true;                  // PC_MOUSE
    bool microChannel = false;          // PC_MCA
    uint8_t picMask = 0xB8;             // PC_PIC_MASK (hex)
    int files = 20;                     // PC_FILES
    int lastDrive = 3;                  // PC_LASTDRIVE (default: highest mapped drive, A=1)
    std::string dosPath;                // PC_PATH, or built from the host PATH
    bool headless = false;              // PC_HOST
    bool noTerminal = false;            // PC_HOST not set, and stdin or stdout not a terminal
    // Headless host.
    std::string script;                 // PC_SCRIPT
    std::string screenFile;             // PC_SCREEN
    std::string consoleFile;            // PC_CONSOLE
    // Test knobs.
    std::string faults;                 // PC_FAULTS (see pc/dos/faults.h)
    long memoryKiB = 0;                 // PC_MEMORY: free conventional memory in KiB, 0 = default
    std::string printerFile;            // PC_PRINTER: host file that PRN/LPTn output is appended to
};

// The profile in force. loadProfile() reads the environment; tests may set
// their own with setProfile() before the machine is reset.
const Profile& profile();
void loadProfile();
void setProfile(const Profile& p);

}  // namespace pc
