/*
 * Reads the boot drive's config.sys into the linked list in installerState and later writes that
 * list back with the driver's line replaced or added. ReadConfigSys has to run first: it sets
 * configPath and driverLineNo, which WriteConfigSys uses together with newDeviceLine. The new text
 * is built in a temporary file in the same root directory, and renames then put it in place, so
 * the old file stays whole until the new one is complete.
 */
#include "installer/configsys.h"

#include <string>

#include "installer/fixedstr.h"
#include "installer/installer.h"
#include "installer/state.h"
#include "installer/textfile.h"
#include "pc/dos.h"

namespace trevanic {

bool ReadConfigSys() {
    InstallerState& st = installerState;
    FreeConfigLines();
    EnsureBootDisk();
    strAssign(st.configPath, st.bootRoot);
    strAppend(st.configPath, "config.sys");
    int h = pc::dos::open(st.configPath, pc::dos::kOpenRead);
    if (h == -pc::dos::kFileNotFound) h = pc::dos::create(st.configPath, 0);
    if (h < 0) return false;
    if (pc::dos::seek(h, 0, 0) < 0) {
        pc::dos::close(h);
        return false;
    }
    TextFile f;
    textAttach(f, h, false);
    std::string chars;
    bool ok = true;
    while (true) {
        int c = textRead(f);
        // The file's end closes a line only if characters were collected, so "A" with or without a
        // line end after it gives one line, and an empty file gives none.
        if (c == kTextEnd && chars.empty()) break;
        if (c != kTextEnd && c != kTextLineEnd) {
            chars += char(c);
            continue;
        }
        // Line numbers are 16-bit: a longer file is not one this installer changes.
        if (st.lineCount == 0xFFFF) {
            ok = false;
            break;
        }
        AppendConfigLine(chars.data(), chars.size());
        // A later match overwrites an earlier one, so the last driver line is the one replaced; 0
        // means none was found.
        if (IsDriverLine(chars.data(), chars.size())) st.driverLineNo = st.lineCount;
        chars.clear();
        if (c == kTextEnd) break;
    }
    if (f.failed) ok = false;
    textClose(f);
    if (!ok) FreeConfigLines();
    return ok;
}

bool WriteConfigSys() {
    InstallerState& st = installerState;
    EnsureBootDisk();
    Path tmp, old;
    strAssign(tmp, st.bootRoot);
    strAppend(tmp, "TRCONFIG.TMP");
    strAssign(old, st.bootRoot);
    strAppend(old, "config.old");
    int h = pc::dos::create(tmp, 0);
    if (h < 0) return false;
    TextFile f;
    textAttach(f, h, true);
    size_t lineLen = strLength(st.newDeviceLine);
    for (const ConfigLine* l = st.configLines; l != nullptr; l = l->next) {
        if (l->number == st.driverLineNo) {
            textWrite(f, st.newDeviceLine, lineLen);
        } else {
            // length counts kLineEnd: a line of 200 characters has length 131, so 130 come from
            // text and 70 from rest.
            textWrite(f, l->text, size_t(l->length - 1));
            textWrite(f, l->rest.data(), l->rest.size());
        }
        textWriteLineEnd(f);
    }
    if (st.driverLineNo == 0) {
        textWrite(f, st.newDeviceLine, lineLen);
        textWriteLineEnd(f);
    }
    if (!textClose(f)) {
        pc::dos::remove(tmp);
        return false;
    }
    // DOS rename does not overwrite, so the earlier backup has to go before config.sys can take
    // its name.
    int r = pc::dos::remove(old);
    if (r < 0 && r != -pc::dos::kFileNotFound) {
        pc::dos::remove(tmp);
        return false;
    }
    // Tried rather than checked first: a config.sys that is not there is
    // simply not backed up.
    r = pc::dos::rename(st.configPath, old);
    if (r < 0 && r != -pc::dos::kFileNotFound) {
        pc::dos::remove(tmp);
        return false;
    }
    bool backedUp = r >= 0;
    if (pc::dos::rename(tmp, st.configPath) >= 0) return true;
    // The boot drive must not be left without the file it boots with. When
    // even that fails, config.old and TRCONFIG.TMP still hold both texts.
    if (backedUp && pc::dos::rename(old, st.configPath) < 0) return false;
    pc::dos::remove(tmp);
    return false;
}

}  // namespace trevanic
