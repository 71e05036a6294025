/*
 * Runs the installation from start to exit. installerMain resets the state and sets up the
 * display, and Main fills in what is known about the machine before MainDialog leads the user
 * through the steps. Those steps share installerState: paths and the chosen boot drive are set
 * early and used by the code that reads, copies and writes files. The way out is Terminate, which
 * gives the screen back before the program ends.
 */
#include "installer/installer.h"

#include "installer/configsys.h"
#include "installer/dialog.h"
#include "installer/display.h"
#include "installer/drivercopy.h"
#include "installer/fixedstr.h"
#include "installer/scannercfg.h"
#include "installer/screenfile.h"
#include "installer/settings.h"
#include "installer/state.h"
#include "pc/bios.h"
#include "pc/dos.h"

namespace trevanic {

namespace {

// The screens the flow uses and the fields it gives a meaning to. A file
// that lacks one of them is damaged: running it would leave the user on a
// screen with nothing to choose. Two screens take every other field as
// "yes" and "back", so more fields are harmless there.
struct ScreenNeed {
    int screen, fields;
    bool more;  // further fields are allowed
};
constexpr ScreenNeed kScreensNeeded[] = {
    {6, 2, false},  {8, 3, false},  {12, 4, false}, {16, 2, false}, {19, 7, false}, {25, 4, false},
    {26, 1, true},  {27, 1, true},  {32, 3, false}, {33, 2, true},  {34, 1, true},  {35, 3, false},
    {37, 2, true},  {38, 4, false}, {40, 2, false}, {43, 3, false},
};

bool screensComplete() {
    for (const ScreenNeed& n : kScreensNeeded) {
        const ScreenEntry& e = GetScreen(n.screen);
        if (e.text == nullptr) return false;
        if (e.fieldCount < n.fields || (!n.more && e.fieldCount != n.fields)) return false;
    }
    // The marks beside the interrupt lines go one row up and two columns left.
    for (int j = 1; j <= 5; ++j) {
        // Screen 19 has passed the check above with 7 fields, so these five indexes exist.
        const ScreenField& f = GetScreen(19).fields[j - 1];
        if (f.column < 3 || f.row < 2) return false;
    }
    return true;
}

// False when the name does not fit a path: cut short, it would name another file.
bool screenFileName(Path& name) {
    strAssign(name, installerState.installDir);
    strAppend(name, "TREVANIC.SCR");
    return strFits(installerState.installDir, "TREVANIC.SCR", kPathCap);
}

}  // namespace

void resetInstaller() {
    resetInstallerState();
    FreeScreens();
    resetDisplay();
}

// Callers count on it not coming back: ChooseBootDrive would otherwise go on with an empty
// bootRoot.
void Terminate(int code) {
    ClearScreen();
    RestoreDisplay();
    pc::dos::terminate(code);
}

bool LoadScreenFile() {
    InstallerState& st = installerState;
    char here[2] = {st.startDrive, '\0'};
    strAssign(st.installDir, here);
    strAppend(st.installDir, ":\\");
    char dir[kPathCap + 1] = {};
    if (pc::dos::getCurrentDirectory(st.startDrive - 'A' + 1, dir, sizeof dir) >= 0 && dir[0] != '\0') {
        strAppend(st.installDir, dir);
        strAppend(st.installDir, "\\");
    }
    Path name;
    int h = screenFileName(name) ? pc::dos::open(name, pc::dos::kOpenRead) : -pc::dos::kPathNotFound;
    if (h < 0) {
        ClearScreen();
        HideCursor();
        // Written out here because the screens are in the file that could not be opened.
        WriteAt(5, 3, "You need to run the installation from the directory");
        WriteAt(5, 5, "That you installed Morvaline in.");
        WriteAt(5, 7, "....Strike any key to return to DOS....");
        WaitKeyOrClick();
        return false;
    }
    bool ok = LoadScreens(h) && screensComplete();
    pc::dos::close(h);
    if (!ok) {
        ClearScreen();
        HideCursor();
        WriteAt(5, 3, "DRYROT! Internal error reading .SCR file");
        WaitKeyOrClick();
        return false;
    }
    st.screensLoaded = true;
    return true;
}

void ChooseBootDrive() {
    InstallerState& st = installerState;
    st.bootRoot[0] = '\0';
    st.bootDiskIn = '\0';
    switch (ShowAndRun(8, st.hasHardDisk ? 2 : 1)) {
    case 1:
        strAssign(st.bootRoot, "A:\\");
        break;
    case 2:
        strAssign(st.bootRoot, "C:\\");
        break;
    default:
        Terminate(0);
    }
    strAssign(st.driverDir, st.bootRoot);
}

// Drives from C up need no question. For A, the first call asks on screen 40 and stores 'A' in
// bootDiskIn, so later calls return at once until ChooseBootDrive clears it.
void EnsureBootDisk() {
    InstallerState& st = installerState;
    char d = st.bootRoot[0];
    if (d >= 'C' || d == st.bootDiskIn) return;
    if (ShowAndRun(40, 1) != 1) Terminate(0);
    st.bootDiskIn = d;
}

// The installation directory counts as present when the screen file opens; until then the question
// on screen 6 comes back, and any answer but 1 ends the installer.
void EnsureInstallDir() {
    Path name;
    bool fits = screenFileName(name);
    while (true) {
        int h = fits ? pc::dos::open(name, pc::dos::kOpenRead) : -pc::dos::kPathNotFound;
        if (h >= 0) {
            pc::dos::close(h);
            return;
        }
        ShowScreen(6);
        if (RunDialog(6, 1) != 1) Terminate(0);
    }
}

void ConfirmConfigChange() {
    InstallerState& st = installerState;
    BuildDeviceLine();
    ShowScreen(32);
    SetAttrRect(8, 3, 1, int(strLength(st.newDeviceLine)), kAttrField);
    WriteAt(3, 8, st.newDeviceLine);
    switch (RunDialog(32, 1)) {
    case 1:
        if (!WriteConfigSys()) {
            ShowScreen(26);
            WaitKeyOrClick();
            Terminate(1);
        }
        Terminate(0);
    case 2:
        Terminate(0);
    default:
        return;
    }
}

// The order matters: the other steps draw screens, so these load first; ReadConfigSys needs
// bootRoot from ChooseBootDrive; and it stores the switches of an existing driver line in the
// settings before SettingsDialog runs.
void MainDialog() {
    InstallerState& st = installerState;
    if (!LoadScreenFile()) return;
    if (!st.hasHardDisk) {
        ShowScreen(27);
        WaitKeyOrClick();
        return;
    }
    strAssign(st.suiteDir, "C:\\KALDOR");
    ChooseBootDrive();
    if (!ReadConfigSys()) {
        ShowScreen(26);
        WaitKeyOrClick();
        return;
    }
    ImportScannerCfg();
    InstallDriver();
    SettingsDialog();
    ConfirmConfigChange();
}

void Main() {
    InstallerState& st = installerState;
    resetInstallerState();
    st.startDrive = char('A' + pc::dos::getCurrentDrive());
    // Selecting the current drive changes nothing; the call is made for the drive count it
    // returns.
    st.hasHardDisk = pc::dos::selectDrive(pc::dos::getCurrentDrive()) > 2;
    const uint8_t* config = pc::bios::systemConfiguration();
    // Bit 1 of byte 5 in the BIOS configuration table marks a Micro Channel bus; without a table
    // the answer is no.
    st.microChannel = config != nullptr && (config[5] & 0x02) != 0;
    MainDialog();
    FreeScreens();
    Terminate(0);
}

int installerMain(int, char**) {
    // Has to come before InitDisplay, as it would wipe the saved mode and cursor shape that
    // Terminate restores.
    resetInstaller();
    InitDisplay();
    Main();
}

}  // namespace trevanic
