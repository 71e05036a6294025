// SCANNER.CFG on any bytes: the settings it takes are ones the driver knows
// (an address 280, 2A0, 330 or 340, DMA channel 1 or 3, a one-character
// interrupt line), every field stays terminated, and the answer says whether
// both address and channel were found.
#include <cstdlib>
#include <cstring>
#include <string>

#include "installer/installer.h"
#include "installer/scannercfg.h"
#include "installer/state.h"
#include "machine.h"
#include "pc/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Machine machine;
    machine.reset();
    trevanic::resetInstaller();
    fuzz::Machine::put(machine.c() / "SCANNER.CFG", std::string(reinterpret_cast<const char*>(data), size));
    int h = pc::dos::open("C:\\SCANNER.CFG", pc::dos::kOpenRead);
    if (h < 0) std::abort();
    const bool found = trevanic::ReadScannerCfg(h);
    const trevanic::ScannerSettings& s = trevanic::installerState.settings;
    if (found != (s.foundA && s.foundD)) std::abort();
    if (std::memchr(s.address, 0, sizeof s.address) == nullptr || std::memchr(s.dma, 0, sizeof s.dma) == nullptr ||
        std::memchr(s.irq, 0, sizeof s.irq) == nullptr)
        std::abort();
    if (s.foundA) {
        const std::string a = s.address;
        if (a != "280" && a != "2A0" && a != "330" && a != "340") std::abort();
    }
    if (s.foundD && std::strcmp(s.dma, "1") != 0 && std::strcmp(s.dma, "3") != 0) std::abort();
    if (s.foundI && (s.irq[0] != '0' || std::strlen(s.irq) != 2)) std::abort();
    trevanic::resetInstaller();
    return 0;
}
