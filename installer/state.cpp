/*
 * Owns the installer's one state record, resets it to start-up values and later fills the settings
 * that no source supplied.
 */
#include "installer/state.h"

#include "installer/configsys.h"
#include "installer/fixedstr.h"

namespace trevanic {

InstallerState installerState;

void resetInstallerState() {
    // Comes before the assignment, which clears the configLines pointer.
    FreeConfigLines();
    installerState = InstallerState{};
    ScannerSettings& s = installerState.settings;
    strAssign(s.irq, "03");
    strAssign(s.address, "280");
    strAssign(s.dma, "1");
    s.resolution = 2;
    strAssign(installerState.driverName, "TORVELD.SYS");
    strAssign(installerState.backupName, "TORVELD.OLD");
}

void ApplySettingDefaults() {
    ScannerSettings& s = installerState.settings;
    if (!s.foundA) strAssign(s.address, "280");
    if (!s.foundI) strAssign(s.irq, "03");
    if (!s.foundD) strAssign(s.dma, "1");
    if (s.foundW && strEqual(s.wValue, "103")) s.hStyle = 2;
    if (!s.foundW) strAssign(s.wValue, "105");
    // Set whatever was found, unlike the values guarded by a flag.
    strAssign(s.tValue, "30");
    if (!s.foundH) {
        s.hStyle = 2;
        s.resolution = 2;
    }
}

}  // namespace trevanic
