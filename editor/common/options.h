// The settings: every option is a 16-bit global named by its ini key, read
// directly by the modules that use it, and the option table that names them.
// Nothing here draws or reads files, so every module may read the options.
#pragma once

#include <cstdint>

#include "editor/text/textsettings.h"

namespace mvqn {

struct Window;

extern int16_t autoIndent, overType, ignoreCase, pathNames;
extern int16_t lines43;                 // the `43lines` switch; always forced to 0
extern int16_t centerMenus, readOnly, rightMargin, tabWidth, helpMode, fileSort;
extern int16_t searchMode, linesOverFind, scrollRate;
extern int16_t autoFileMenu, buffers, initialWindows, overlayVector, makeBaks;
extern int16_t noRecurse, rightBack, tiledSplit, topOnFind, undoSize, unixMode;
extern int16_t videoMode, workDrive, highlightMode, makeLas;

// The file browser's default pattern ("*.*"), set by the filePattern option
// and by the patterns the user gives the browser.
constexpr int kPatternField = 81;  // 80 characters and the zero
extern char defaultPattern[kPatternField];
// Sets it; pattern is shorter than kPatternField.
void setDefaultPattern(const char* pattern);

// Option types (what a non-numeric option is).
enum OptionType : int16_t {
    kTypePlain = 0, kTypeMsgColors = 1, kTypeBuffers = 2, kTypeTextColors = 3,
    kTypeBorderColors = 4, kTypeWorkDrive = 5, kTypeUndoSize = 6, kType43Lines = 7,
    kTypeFilePattern = 8, kTypeRedefine = 10, kTypeEnd = -1,
};
// Option kinds: how the value is read and whether the options menu shows it.
enum OptionKind : int16_t {
    kKindSwitch = 0, kKindNumber = 1, kKindSpecial = 2,
    kKindHiddenSwitch = 3, kKindHiddenNumber = 4, kKindHiddenSpecial = 5,
};

struct OptionEntry {
    const char* name;
    int16_t type;
    int16_t* variable;      // a dummy for options stored elsewhere
    int16_t kind;
    int16_t hotLetter;      // 1-based, -1 none
};

constexpr int kOptionCount = 34;
extern OptionEntry optionTable[kOptionCount + 1];   // ended by an entry of type -1
// How the option at index is read and whether the options menu shows it.
void setOptionKind(int index, OptionKind kind);

// Every option and the table to their defaults; setting one from its text
// is setOption (setoption.h).
void initOptions();
// The options the text store reads, as its settings record.
TextSettings textSettingsFromOptions();
// Line-end flags for a newly opened text: 1 DOS, 3 UNIX.
int16_t lineEndsFor(int16_t fileId);

// The display column after a tab at col (a tabWidth of 0 or less counts
// as 1).
int tabStopAfter(int col);

}  // namespace mvqn
