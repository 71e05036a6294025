#include "installer/scannercfg.h"

#include "installer/dialog.h"
#include "installer/display.h"
#include "installer/fixedstr.h"
#include "installer/installer.h"
#include "installer/state.h"
#include "installer/textfile.h"
#include "pc/dos.h"

namespace trevanic {

namespace {

constexpr int kDirColumn = 9, kDirRow = 10;

int skipSpaces(TextFile& f) {
    int c = textRead(f);
    while (c == ' ') c = textRead(f);
    return c;
}

// Reads to the end of the line; false when the file ends first.
bool toLineEnd(TextFile& f, int c) {
    while (c != kTextLineEnd) {
        if (c == kTextEnd) return false;
        c = textRead(f);
    }
    return true;
}

}  // namespace

bool ReadScannerCfg(int handle) {
    ScannerSettings& s = installerState.settings;
    pc::dos::seek(handle, 0, 0);
    TextFile f;
    textAttach(f, handle, false);
    do {
        int c1 = skipSpaces(f), c2 = textRead(f), c3 = textRead(f);
        bool accepted = c3 == '0' && ((c1 == '3' && (c2 == '3' || c2 == '4')) || (c1 == '2' && (c2 == '8' || c2 == 'A')));
        if (!accepted) break;
        char a[4] = {char(c1), char(c2), char(c3), '\0'};
        strAssign(s.address, a);
        s.foundA = true;
        if (!toLineEnd(f, textRead(f))) break;
        int c = skipSpaces(f);
        if (c == '1' || c == '3') {
            char d[2] = {char(c), '\0'};
            strAssign(s.dma, d);
            s.foundD = true;
            c = textRead(f);
        }
        if (!toLineEnd(f, c)) break;
        c = skipSpaces(f);
        // An empty third line names no interrupt line.
        if (c != kTextLineEnd && c != kTextEnd && c > 0x20) {
            s.irq[0] = '0';
            s.irq[1] = char(c);
            s.irq[2] = '\0';
            s.foundI = true;
        }
    } while (false);
    textClose(f);
    return s.foundA && s.foundD;
}

void ImportScannerCfg() {
    InstallerState& st = installerState;
    if ((st.settings.foundA && st.settings.foundD) || st.microChannel) return;
    ShowScreen(33);
    if (RunDialog(33, 2) == 2) return;
    Path dir;
    strAssign(dir, st.suiteDir);
    while (true) {
        ShowScreen(34);
        SetAttrRect(kDirRow, kDirColumn, 1, kPathCap, kAttrField);
        EditLine(kDirColumn, kDirRow, dir, kPathCap);
        int screen = 35;
        // A directory typed with its closing backslash (C:\ for the root)
        // takes no second one, which DOS would refuse as an empty component.
        size_t n = strLength(dir);
        const char* name = n > 0 && dir[n - 1] == '\\' ? "SCANNER.CFG" : "\\SCANNER.CFG";
        // A name cut short by the capacity would name another file.
        if (strFits(dir, name, kPathCap)) {
            Path path;
            strAssign(path, dir);
            strAppend(path, name);
            int h = pc::dos::open(path, pc::dos::kOpenRead);
            if (h >= 0) {
                if (ReadScannerCfg(h)) return;
                screen = 43;
            }
        }
        ShowScreen(screen);
        WriteAt(kDirColumn, kDirRow, dir);
        SetAttrRect(kDirRow, kDirColumn, 1, kPathCap, kAttrField);
        int field = RunDialog(screen, 1);
        if (field == 2) return;
        if (field == 3) Terminate(0);
    }
}

}  // namespace trevanic
