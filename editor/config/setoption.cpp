#include "editor/config/setoption.h"

#include <cstring>

#include "editor/common/options.h"
#include "editor/config/digits.h"
#include "editor/display/screen.h"
#include "editor/services/dosio.h"
#include "editor/text/textsettings.h"

namespace mvqn {

namespace {

constexpr size_t kPatternMax = 79;

int16_t toInt16(long v) { return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

// Reads count attribute bytes (two hex digits each); false when the text
// ends first. Never reads past the end of the text.
bool readHex(const char*& s, uint8_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        if (!s[0] || !s[1]) return false;
        out[i] = uint8_t(hexDigit(s[0]) << 4 | hexDigit(s[1]));
        s += 2;
    }
    return true;
}

int16_t switchValue(const char* text) {
    if (*text >= '0' && *text <= '9') return int16_t(*text - '0');
    return *text == 'y' || *text == 'Y' ? 1 : 0;
}

// textColors (width 2) or borderColors (width 3): the base group, then the
// sets after ";" (or from the first group on) while each is followed by ",".
void readColourList(const char* text, int width) {
    uint8_t base[3];
    const char* s = text;
    if (!readHex(s, base, width)) return;
    const int first = width == 2 ? partText : partBanner;
    for (int i = 0; i < width; ++i) setDisplayAttr(first + i, base[i]);
    const char* sets = *s == ';' ? s + 1 : text;
    int count = 0;
    for (;;) {
        uint8_t group[3];
        if (count >= kColourSets - 1 || !readHex(sets, group, width)) break;
        ++count;
        if (width == 2)
            setTextSet(count, group[0], group[1]);
        else
            setBorderSet(count, group[0], group[1], group[2]);
        if (*sets != ',') break;
        ++sets;
    }
    // The count is what this list gave, none included: readSettings then
    // makes the base the one set, instead of keeping an earlier list's sets.
    if (width == 2)
        setTextSetCount(int16_t(count));
    else
        setBorderSetCount(int16_t(count));
}


void applyOption(int index, const char* text, const Window* window) {
    if (index < 0 || index >= kOptionCount) return;
    OptionEntry& o = optionTable[index];
    int16_t& v = *o.variable;
    switch (o.kind) {
    case kKindSwitch:
    case kKindHiddenSwitch:
        if ((window && o.kind == kKindSwitch) || !text)
            v = v == 0 ? 1 : 0;
        else
            v = switchValue(text);
        if (o.type == kType43Lines) v = 0;
        return;
    case kKindNumber:
    case kKindHiddenNumber:
        v = toInt16(text ? decimal(text) : 0);
        if (std::strcmp(o.name, "tabWidth") == 0 && v <= 0) v = 1;
        return;
    default:
        break;
    }
    switch (o.type) {
    case kTypeMsgColors:
        if (!window && text) {
            uint8_t a[4];
            const char* s = text;
            for (int i = 0; i < 4 && readHex(s, &a[i], 1); ++i) setDisplayAttr(partInfoMsgs + i, a[i]);
        }
        return;
    case kTypeTextColors:
        if (!window && text) readColourList(text, 2);
        return;
    case kTypeBorderColors:
        if (!window && text) readColourList(text, 3);
        return;
    case kTypeBuffers: {
        long n = text ? decimal(text) : 0;
        v = int16_t(n < 5 ? 5 : n > 300 ? 300 : n);
        return;
    }
    case kTypeUndoSize: {
        long n = text ? decimal(text) : 0;
        v = int16_t(n < 4 ? 4 : n > 100 ? 100 : n);
        return;
    }
    case kTypeFilePattern:
        // A cut pattern would list other files than the one asked for.
        if (text && std::strlen(text) > kPatternMax) {
            consoleWrite("filePattern is longer than 79 characters and is not used\r\n");
            consolePressAnyKey();
        } else if (text) {
            setDefaultPattern(text);
        }
        return;
    default:
        return;
    }
}
}  // namespace

void setOption(int index, const char* text, const Window* window) {
    applyOption(index, text, window);
    // The text store reads its settings from its own record.
    setTextSettings(textSettingsFromOptions());
}

void setOverType(int16_t value) { overType = value; }


// initFileio has given the text store its record already.
void setBuffers(int16_t count) { buffers = count; }

}  // namespace mvqn
