// Reading the screen file through DOS; kept apart from the parser so that the
// parser can be used on bytes in memory alone.
#include "installer/screenfile.h"

#include "pc/dos.h"

namespace trevanic {

namespace {
long readHandle(int handle, uint8_t* buf, uint16_t count) { return pc::dos::read(handle, buf, count); }
}  // namespace

bool LoadScreens(int handle) {
    ScreenReader in;
    in.handle = handle;
    in.fill = readHandle;
    return loadScreensFrom(in);
}

}  // namespace trevanic
