#include "installer/drivercopy.h"

#include "installer/dialog.h"
#include "installer/display.h"
#include "installer/fixedstr.h"
#include "installer/installer.h"
#include "installer/state.h"
#include "pc/dos.h"
#include "pc/memory.h"

namespace trevanic {

// True means only that the file could be opened; date stays 0 when it could not, or when its date
// cannot be read.
bool FileDate(const char* path, uint16_t& date) {
    date = 0;
    int h = pc::dos::open(path, pc::dos::kOpenRead);
    if (h < 0) return false;
    uint16_t time = 0;
    if (pc::dos::getFileTime(h, time, date) < 0) date = 0;
    pc::dos::close(h);
    return true;
}

namespace {

// The name beside path with its extension replaced ("C:\TORVELD.SYS" gives
// "C:\TORVELD.$$$"); false when it does not fit.
bool NameBeside(const char* path, const char* extension, Path& out) {
    size_t base = strLength(path);
    for (size_t i = 0; path[i] != '\0'; ++i) {
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':') base = strLength(path);
        else if (path[i] == '.') base = i;
    }
    if (base + 1 + strLength(extension) > size_t(kPathCap)) return false;
    size_t i = 0;
    for (; i < base; ++i) out[i] = path[i];
    out[i++] = '.';
    out[i] = '\0';
    strAppend(out, extension);
    return true;
}

// The complete copy temp takes the name destination. A file there steps
// aside first and goes only once the new one holds the name, so that the
// name always holds one whole file (the old one when this fails).
bool TakeName(const char* temp, const char* destination) {
    int attributes = pc::dos::getAttributes(destination);
    if (attributes < 0) return pc::dos::rename(temp, destination) >= 0;
    if (attributes & pc::dos::kReadOnly) return false;  // as a copy over it would be refused
    Path aside;
    if (!NameBeside(destination, "$OL", aside)) return false;
    pc::dos::remove(aside);  // left by a run that was cut off
    if (pc::dos::rename(destination, aside) < 0) return false;
    if (pc::dos::rename(temp, destination) < 0) {
        pc::dos::rename(aside, destination);
        return false;
    }
    pc::dos::remove(aside);
    return true;
}

}  // namespace

// The copy is made under a temporary name beside the destination and takes
// its name only when it is complete and carries the source's date: a
// cut-off driver under the name, with the new one's date, would pass for
// current, be loaded at boot and never be replaced.
bool CopyFile(const char* source, const char* destination) {
    Path temp;
    if (!NameBeside(destination, "$$$", temp)) return false;
    int in = pc::dos::open(source, pc::dos::kOpenRead);
    if (in < 0) return false;
    int out = pc::dos::create(temp, 0);
    if (out < 0) {
        pc::dos::close(in);
        return false;
    }
    bool ok = true;
    uint16_t segment = 0, largest = 0;
    if (pc::dos::allocate(kCopyBufferSize / 16, segment, largest) < 0) {
        ok = false;
    } else {
        uint8_t* buffer = pc::farPtr(segment, 0);
        while (true) {
            long got = pc::dos::read(in, buffer, kCopyBufferSize);
            // A read error is a failed copy, not a short file.
            if (got < 0) {
                ok = false;
                break;
            }
            long put = pc::dos::write(out, buffer, uint16_t(got));
            if (put != got) {
                ok = false;
                break;
            }
            if (got < long(kCopyBufferSize)) break;
        }
        pc::dos::freeMemory(segment);
    }
    uint16_t time = 0, date = 0;
    if (ok && pc::dos::getFileTime(in, time, date) >= 0) pc::dos::setFileTime(out, time, date);
    if (pc::dos::close(out) < 0) ok = false;
    pc::dos::close(in);
    ok = ok && TakeName(temp, destination);
    if (!ok) pc::dos::remove(temp);
    return ok;
}

// After a failure, choice 2 on screen 16 ends the installer; otherwise the call returns with ok
// false and the copy is not tried again.
void CopyShown(const char* source, const char* destination, bool& ok) {
    ok = false;
    WriteLn();
    WriteString("  COPY   ");
    WriteString(source);
    WriteString("    ");
    WriteString(destination);
    WriteString("  ");
    ShowCursor(1);
    if (!CopyFile(source, destination)) {
        ShowScreen(16);
        WriteAt(19, 5, source);
        WriteAt(19, 9, destination);
        if (RunDialog(16, 1) == 2) Terminate(0);
        return;
    }
    WriteLn();
    ShowCursor(1);
    ok = true;
}

void Delay(unsigned milliseconds) {
    if (milliseconds > 60000) milliseconds = 60000;
    auto now = [] {
        int h, m, s, hs;
        pc::dos::getTime(h, m, s, hs);
        return long(s) * 100 + hs;
    };
    // The clock value repeats every minute, so the time is summed read by
    // read: measured from the start alone, a wait of a whole minute would
    // never end.
    long wait = long(milliseconds / 10), elapsed = 0, last = now();
    while (elapsed < wait) {
        long t = now();
        // Across a minute's end the clock drops by 6000 hundredths: from 5990 to 10 counts as 10 +
        // 6000 - 5990 = 20.
        elapsed += t >= last ? t - last : t + 6000 - last;
        last = t;
    }
}

void InstallDriver() {
    InstallerState& st = installerState;
    EnsureInstallDir();
    strAssign(st.driverDir, st.bootRoot);
    GotoXY(displayState.cursorCol, 10);
    uint16_t newDate = 0, oldDate = 0;
    FileDate(st.driverName, newDate);
    Path installed, backup, source;
    strAssign(installed, st.driverDir);
    strAppend(installed, st.driverName);
    bool exists = FileDate(installed, oldDate);
    // A packed date is year * 512 + month * 32 + day, with years from 1980, so comparing numbers
    // compares dates: year 10, month 5, day 2 is 5282, and year 11, month 1, day 1 is 5665. An
    // unreadable new driver has date 0 and is not copied; an absent installed one has 0 and gives
    // way to any dated driver.
    if (oldDate >= newDate) return;
    bool ok = false;
    if (exists) {
        strAssign(backup, st.driverDir);
        strAppend(backup, st.backupName);
        // The backup comes first, because the next copy overwrites the installed file.
        CopyShown(installed, backup, ok);
        Delay(3000);
    }
    strAssign(source, st.installDir);
    strAppend(source, st.driverName);
    CopyShown(source, installed, ok);
    Delay(3000);
}

}  // namespace trevanic
