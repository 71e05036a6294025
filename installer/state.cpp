#include "installer/state.h"

#include "installer/configsys.h"
#include "installer/fixedstr.h"

namespace trevanic {

InstallerState installerState;

void resetInstallerState() {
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

}  // namespace trevanic
