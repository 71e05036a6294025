/*
 * Holds the option globals, the table that ties each option's name, type and kind to its global,
 * and the built-in defaults. initOptions copies the defaults into both and then passes the text
 * store its share through setTextSettings. Changing a kind touches only the live table, so the
 * next initOptions brings the default back. The helpers at the end work from the current globals
 * on each call.
 */
#include "editor/common/options.h"

#include <cstring>

#include "editor/text/lines.h"

namespace mvqn {

int16_t autoIndent, overType, ignoreCase, pathNames, lines43, centerMenus, readOnly;
int16_t rightMargin, tabWidth, helpMode, fileSort, searchMode, linesOverFind, scrollRate;
int16_t autoFileMenu, buffers, initialWindows, overlayVector, makeBaks, noRecurse, rightBack;
int16_t tiledSplit, topOnFind, undoSize, unixMode, videoMode, workDrive, highlightMode, makeLas;

// One entry more than there are options: the last is the end mark, with a null name.
OptionEntry optionTable[kOptionCount + 1];

namespace {

int16_t dummy;  // behind the options that store elsewhere

struct OptionDefault {
    OptionEntry entry;
    int16_t value;
};

// In table order: the options menu lists the shown ones in this order and
// the ini reader takes the first whose name is a prefix of an item's name.
const OptionDefault kDefaults[kOptionCount] = {
    {{"autoIndent", kTypePlain, &autoIndent, kKindSwitch, 5}, 1},
    {{"overType", kTypePlain, &overType, kKindSwitch, 1}, 0},
    {{"ignoreCase", kTypePlain, &ignoreCase, kKindNumber, 7}, 1},
    {{"pathNames", kTypePlain, &pathNames, kKindSwitch, -1}, 1},
    {{"43lines", kType43Lines, &lines43, kKindSwitch, -1}, 0},
    {{"centerMenus", kTypePlain, &centerMenus, kKindSwitch, -1}, 0},
    {{"readOnly", kTypePlain, &readOnly, kKindSwitch, -1}, 0},
    {{"rightMargin", kTypePlain, &rightMargin, kKindNumber, -1}, 999},
    {{"tabWidth", kTypePlain, &tabWidth, kKindNumber, -1}, 8},
    {{"helpMode", kTypePlain, &helpMode, kKindNumber, -1}, 1},
    {{"fileSort", kTypePlain, &fileSort, kKindNumber, -1}, 1},
    {{"searchMode", kTypePlain, &searchMode, kKindNumber, -1}, 0},
    {{"linesOverFind", kTypePlain, &linesOverFind, kKindNumber, -1}, 4},
    {{"scrollRate", kTypePlain, &scrollRate, kKindNumber, -1}, 1},
    {{"textColors", kTypeTextColors, &dummy, kKindSpecial, -1}, 0},
    {{"borderColors", kTypeBorderColors, &dummy, kKindSpecial, -1}, 0},
    {{"msgColors", kTypeMsgColors, &dummy, kKindSpecial, -1}, 0},
    {{"Redefine ...", kTypeRedefine, &dummy, kKindSpecial, -1}, 0},
    {{"autoFileMenu", kTypePlain, &autoFileMenu, kKindHiddenSwitch, -1}, 0},
    {{"buffers", kTypeBuffers, &buffers, kKindHiddenSpecial, -1}, 50},
    {{"filePattern", kTypeFilePattern, &dummy, kKindHiddenSpecial, -1}, 0},
    {{"initialWindows", kTypePlain, &initialWindows, kKindHiddenNumber, -1}, 0},
    {{"overlayVector", kTypePlain, &overlayVector, kKindHiddenNumber, -1}, 97},
    {{"makeBaks", kTypePlain, &makeBaks, kKindHiddenSwitch, -1}, 1},
    {{"noRecurse", kTypePlain, &noRecurse, kKindHiddenSwitch, -1}, 0},
    {{"rightBack", kTypePlain, &rightBack, kKindHiddenNumber, -1}, 0},
    {{"tiledSplit", kTypePlain, &tiledSplit, kKindHiddenSwitch, -1}, 0},
    {{"topOnFind", kTypePlain, &topOnFind, kKindHiddenSwitch, -1}, 0},
    {{"undoSize", kTypeUndoSize, &undoSize, kKindHiddenSpecial, -1}, 50},
    {{"unixMode", kTypePlain, &unixMode, kKindHiddenNumber, -1}, 0},
    {{"videoMode", kTypePlain, &videoMode, kKindHiddenNumber, -1}, 0},
    {{"workDrive", kTypeWorkDrive, &workDrive, kKindHiddenSpecial, -1}, 0},
    {{"highlightMode", kTypePlain, &highlightMode, kKindHiddenNumber, -1}, 0},
    {{"makeLas", kTypePlain, &makeLas, kKindHiddenNumber, -1}, 1},
};

}  // namespace

char defaultPattern[kPatternField];

// An index out of range is ignored, so the end entry keeps its kind.
void setOptionKind(int index, OptionKind kind) {
    if (index >= 0 && index < kOptionCount) optionTable[index].kind = kind;
}

void setDefaultPattern(const char* pattern) { std::strcpy(defaultPattern, pattern); }

// The loop must run before setTextSettings, because textSettingsFromOptions reads the globals it
// fills. Options without a global of their own share dummy, and each writes 0 there.
void initOptions() {
    for (int i = 0; i < kOptionCount; ++i) {
        optionTable[i] = kDefaults[i].entry;
        *kDefaults[i].entry.variable = kDefaults[i].value;
    }
    optionTable[kOptionCount] = OptionEntry{nullptr, kTypeEnd, &dummy, 0, -1};
    dummy = 0;
    std::strcpy(defaultPattern, "*.*");
    setTextSettings(textSettingsFromOptions());
}

// The record holds copies: a later change to one of these four options is not seen in a record
// made earlier.
TextSettings textSettingsFromOptions() {
    TextSettings s;
    s.buffers = buffers;
    s.undoSize = undoSize;
    s.readOnly = readOnly;
    s.noRecurse = noRecurse;
    return s;
}

int16_t lineEndsFor(int16_t fileId) { return lineEndsOf(fileId, unixMode); }

int tabStopAfter(int col) {
    // A width of 0 would divide by zero in the remainder below.
    const int width = tabWidth > 0 ? tabWidth : 1;
    // The result is beyond col even when col is on a stop: with width 8, col 5 gives 5 + 8 - 5 = 8
    // and col 8 gives 16.
    return col + width - col % width;
}

}  // namespace mvqn
