// The DOS layer's start-up state, and the printer device.
#include <fcntl.h>
#include <unistd.h>

#include "pc/dos.h"
#include "pc/dos/faults.h"
#include "pc/dos/internal.h"
#include "pc/profile.h"

namespace pc::dos {

using namespace detail;

namespace {

int gPrinterFd = -1;

}  // namespace

namespace detail {

void resetPrinter() {
    if (gPrinterFd >= 0) ::close(gPrinterFd);
    gPrinterFd = -1;
}

void printerWrite(const void* buffer, uint16_t count) {
    const std::string& file = profile().printerFile;
    if (file.empty() || count == 0) return;
    if (gPrinterFd < 0) gPrinterFd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (gPrinterFd < 0) return;  // a printer that is off line loses the text
    const char* p = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(gPrinterFd, p + done, count - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

}  // namespace detail

void resetState() {
    resetEntries();
    resetHandles();
    resetDrives();
    resetFind();
    resetPool();
    resetConsole();
    resetProcess();
    resetClock();
    resetPrinter();
    faults::reset();
}

}  // namespace pc::dos
