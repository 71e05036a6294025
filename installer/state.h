// The installer's state: one record for the whole run.
#pragma once

#include <cstdint>

namespace trevanic {

constexpr int kPathCap = 64;
using Path = char[kPathCap + 1];

struct ConfigLine;

// The scanner's interface settings, kept as the text written into the
// driver's DEVICE= line.
struct ScannerSettings {
    char irq[3];
    char address[4];
    char dma[2];
    uint16_t resolution;  // 1 to 4: hundreds of dots per inch
    char wValue[5];
    char tValue[6];
    char resList[11];
    uint8_t hStyle;       // 0 single /H value, 1 an /H list, 2 no /H or /W=103
    bool foundI, foundA, foundD, foundW, foundH;
};

struct InstallerState {
    bool hasHardDisk;
    bool microChannel;
    char startDrive;
    Path installDir;
    Path suiteDir;
    Path bootRoot;
    char bootDiskIn;      // drive whose boot diskette the user confirmed; 0 = none yet
    Path driverDir;
    Path driverName;
    Path backupName;
    Path configPath;
    ScannerSettings settings;
    ConfigLine* configLines;
    uint16_t lineCount;
    uint16_t driverLineNo;  // the line replaced by the new one; 0 = append
    char newDeviceLine[76];
    bool screensLoaded;
};

extern InstallerState installerState;

// The start-up state: initial settings, empty paths, no lines.
void resetInstallerState();
// Fills in what neither the old driver line nor SCANNER.CFG supplied.
void ApplySettingDefaults();

}  // namespace trevanic
