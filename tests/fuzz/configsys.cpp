// config.sys read and written back. The first byte chooses the form:
//  - raw: the bytes as they come; the old file is kept whole as config.old.
//  - lines: CR LF lines made of the other bytes. Without the driver's name the
//    file comes back byte for byte with one DEVICE= line added; with it, at
//    most one line changes, and a changed line that held a NUL or 1Eh byte
//    keeps what followed that byte.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "installer/configsys.h"
#include "installer/fixedstr.h"
#include "installer/installer.h"
#include "installer/state.h"
#include "machine.h"

namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) std::abort();  // every line is written with its CR LF
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

bool namesDriver(const std::string& text) {
    std::string upper(text);
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("TORVEL") != std::string::npos;  // the driver's name begins so
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static fuzz::Machine machine;
    const bool raw = data[0] & 1;
    std::string in(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> lines;
    if (!raw) {
        std::string line;
        for (char c : in) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else if (c != '\r' && c != 0x1a) {
                line += c;
            }
        }
        if (!line.empty()) lines.push_back(line);
        in.clear();
        for (const std::string& l : lines) in += l + "\r\n";
    }

    machine.reset();
    trevanic::resetInstaller();
    trevanic::InstallerState& st = trevanic::installerState;
    st.startDrive = 'D';
    st.hasHardDisk = true;
    trevanic::strAssign(st.installDir, "D:\\");
    trevanic::strAssign(st.bootRoot, "C:\\");
    trevanic::strAssign(st.driverDir, "C:\\");
    fuzz::Machine::put(machine.c() / "config.sys", in);
    if (!trevanic::ReadConfigSys()) return 0;  // refused files stay as they are
    trevanic::ApplySettingDefaults();
    trevanic::BuildDeviceLine();
    const bool written = trevanic::WriteConfigSys();
    const std::string out = fuzz::Machine::slurp(machine.c() / "config.sys");
    if (!written) {
        if (out != in) std::abort();
    } else {
        if (fuzz::Machine::slurp(machine.c() / "config.old") != in) std::abort();
        if (!raw) {
            if (out.size() < 1 || out.back() != 0x1a) std::abort();
            std::vector<std::string> got = splitLines(out.substr(0, out.size() - 1));
            const bool named = std::any_of(lines.begin(), lines.end(), namesDriver);
            if (!named && (got.size() != lines.size() + 1 || !std::equal(lines.begin(), lines.end(), got.begin()) ||
                           got.back().rfind("DEVICE=", 0) != 0))
                std::abort();
            if (got.size() != lines.size() && got.size() != lines.size() + 1) std::abort();
            int changed = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                if (got[i] == lines[i]) continue;
                ++changed;
                size_t stop = lines[i].find_first_of(std::string("\x1e\0", 2));
                if (stop != std::string::npos) {
                    const std::string rest = lines[i].substr(stop);
                    if (got[i].size() < rest.size() || got[i].compare(got[i].size() - rest.size(), rest.size(), rest))
                        std::abort();
                }
            }
            if (changed > 1 || (changed == 1 && got.size() != lines.size())) std::abort();
        }
    }
    trevanic::resetInstaller();
    return 0;
}
