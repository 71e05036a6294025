/*
 * Lets the user review the scanner settings in a loop: gaps are filled with defaults first, then
 * the summary comes back after each change or reset until it is accepted. The screens share the
 * settings record in installerState, so a choice shows in the next summary. Answers that are not
 * handled end the program through Terminate.
 */
#include "installer/settings.h"

#include "installer/dialog.h"
#include "installer/display.h"
#include "installer/fixedstr.h"
#include "installer/installer.h"
#include "installer/state.h"
#include "pc/bios.h"

namespace trevanic {

namespace {

// The interrupt lines of fields 1 to 5 of the interrupt-line screen.
constexpr int kIrqLines[5] = {2, 3, 4, 5, 7};

// "03" gives 3 and an empty string 0; a character that is no digit gives -1, which matches no
// offered line.
int irqNumber(const char* irq) {
    int n = 0;
    for (int i = 0; i < 2 && irq[i] != '\0'; ++i) {
        if (irq[i] < '0' || irq[i] > '9') return -1;
        n = n * 10 + (irq[i] - '0');
    }
    return n;
}

}  // namespace

uint8_t ReadIrqMask() { return pc::bios::inPort(0x21); }

int ShowSummary() {
    const InstallerState& st = installerState;
    int screen = st.microChannel ? 38 : 12;
    ShowScreen(screen);
    WriteAt(52, 6, "100-400 dpi");
    WriteCardAt(56, 8, st.settings.resolution * 100u, 3);
    if (!st.microChannel) {
        WriteAt(56, 10, st.settings.address);
        WriteAt(57, 12, st.settings.irq);
        WriteAt(58, 14, st.settings.dma);
    }
    return RunDialog(screen, 1);
}

void ChangeSettings() {
    InstallerState& st = installerState;
    ScannerSettings& s = st.settings;
    if (s.hStyle != 0) {
        ShowScreen(25);
        WriteCardAt(52, 7, 200, 3);
        WriteCardAt(52, 9, s.resolution * 100u, 3);
        // Field 1 is 200 dpi, so resolution 2 starts on field 1, and choosing field 3 stores 4.
        int field = RunDialog(25, s.resolution - 1);
        if (field >= 1 && field <= 3) s.resolution = uint16_t(field + 1);
        else Terminate(0);
    }
    if (st.microChannel) return;
    while (true) {
        uint8_t mask = ReadIrqMask();
        ShowScreen(19);
        WriteAt(63, 6, "03");
        WriteAt(63, 8, s.irq);
        for (int j = 1; j <= 5; ++j) {
            if ((mask & (1u << kIrqLines[j - 1])) == 0) continue;
            uint16_t column, row, width, attribute, hotKey;
            GetField(19, j, column, row, width, attribute, hotKey);
            WriteAt(column - 2, row - 1, "*");
            SetAttrRect(row - 1, column - 2, 1, 1, kAttrMark);
        }
        int initial = 1, current = irqNumber(s.irq);
        for (int j = 1; j <= 5; ++j)
            if (kIrqLines[j - 1] == current) initial = j;
        HideCursor();
        int field = RunDialog(19, initial);
        if (field >= 1 && field <= 5) {
            // The offered lines are single digits, so a leading 0 fills the two places: field 5
            // stores "07".
            char irq[3] = {'0', char('0' + kIrqLines[field - 1]), '\0'};
            strAssign(s.irq, irq);
            return;
        }
        if (field != 6) Terminate(0);
        if (ShowAndRun(37, 1) == 2) Terminate(0);
    }
}

void SettingsDialog() {
    ScannerSettings& s = installerState.settings;
    ApplySettingDefaults();
    while (true) {
        switch (ShowSummary()) {
        case 1:
            return;
        case 2:
            ChangeSettings();
            break;
        case 3:
            // Unlike ApplySettingDefaults, this also replaces values that were found.
            strAssign(s.address, "280");
            strAssign(s.dma, "1");
            strAssign(s.irq, "03");
            s.resolution = 2;
            break;
        default:
            Terminate(0);
        }
    }
}

}  // namespace trevanic
