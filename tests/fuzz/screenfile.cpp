// The screen file: the installer's loader and the screen compiler's decoder
// take and refuse the same files and see the same screens and fields, and
// what the compiler can encode of them reads back the same.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "installer/screenfile.h"
#include "machine.h"
#include "tools/scrformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Machine machine;  // the loader takes its tables from DOS memory
    machine.reset();
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<scrc::Screen> screens;
    std::string error;
    const bool decoded = scrc::decode(bytes, screens, error);
    const bool loaded = trevanic::LoadScreensFromBytes(data, size);
    if (decoded != loaded) std::abort();
    if (decoded) {
        std::map<int, const scrc::Screen*> last;  // a number given twice: the later screen counts
        for (const scrc::Screen& s : screens) last[s.number] = &s;
        for (const auto& [number, screen] : last) {
            const scrc::Screen& s = *screen;
            const trevanic::ScreenEntry& e = trevanic::GetScreen(s.number);
            if (!e.text || e.fieldCount != s.fields.size()) std::abort();
            for (size_t j = 0; j < s.fields.size(); ++j) {
                const trevanic::ScreenField& f = e.fields[j];
                const scrc::Field& g = s.fields[j];
                if (f.column != g.column || f.row != g.row || f.width != g.width ||
                    f.attribute != g.attribute || f.hotKey != g.hotKey)
                    std::abort();
            }
        }
        std::vector<uint8_t> again;
        std::vector<scrc::Screen> back;
        // The compiler refuses some screens that a file can hold; what it takes
        // reads back the same.
        if (scrc::encode(screens, again, error)) {
            if (!scrc::decode(again, back, error) || back.size() != screens.size()) std::abort();
            for (size_t i = 0; i < back.size(); ++i)
                if (back[i].number != screens[i].number || back[i].rows != screens[i].rows) std::abort();
        }
    }
    trevanic::FreeScreens();
    return 0;
}
