/*
 * Shows the options as a pop-up menu and carries out the choice. buildOptionsMenu gives each item
 * the command kOptionsCommandBase plus its index in the option table, and optionsMenu subtracts
 * the base to find the option again. The item texts lie in unclaimed room of the string store,
 * where a later storeString may overwrite them, so the menu is built anew for each showing.
 */
#include "editor/config/optionsmenu.h"

#include <cstdio>
#include <cstring>

#include "editor/common/loopstate.h"
#include "editor/common/menu.h"
#include "editor/common/options.h"
#include "editor/config/colours.h"
#include "editor/config/inifile.h"
#include "editor/config/setoption.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/window.h"
#include "editor/display/windows.h"
#include "editor/menus/popup.h"
#include "editor/menus/prompt.h"

namespace mvqn {

namespace {

// The item text of option i, or false when the option is not shown.
bool itemText(int i, const Window* w, char* out, size_t capacity) {
    const OptionEntry& o = optionTable[i];
    // Read before the kind is looked at, so each table entry needs a valid variable pointer,
    // special kinds included. The cast shows -1 as 65535.
    const unsigned value = uint16_t(*o.variable);
    switch (o.kind) {
    case kKindSwitch:
        std::snprintf(out, capacity, "%s is %s", o.name, value ? "on" : "off");
        return true;
    case kKindNumber:
        std::snprintf(out, capacity, "%s = %u", o.name, value);
        return true;
    case kKindSpecial:
        break;
    default:
        return false;
    }
    switch (o.type) {
    case kTypeMsgColors:
        if (!w) return false;
        std::snprintf(out, capacity, "%s = %02X%02X%02X%02X", o.name, displayAttr[partInfoMsgs],
                      displayAttr[partUserInput], displayAttr[partErrorMsgs], displayAttr[partTopLine]);
        return true;
    case kTypeTextColors:
        if (!w) return false;
        std::snprintf(out, capacity, "%s = %02X%02X", o.name, w->attrText, w->attrSelection);
        return true;
    case kTypeBorderColors:
        if (!w) return false;
        std::snprintf(out, capacity, "%s = %02X%02X%02X", o.name, w->attrBanner, w->attrBorder, w->attrElevator);
        return true;
    case kTypeRedefine:
        std::snprintf(out, capacity, "%s", o.name);
        return true;
    default:
        return false;
    }
}

bool isColourItem(const OptionEntry& o) {
    return o.kind == kKindSpecial &&
           (o.type == kTypeMsgColors || o.type == kTypeTextColors || o.type == kTypeBorderColors);
}

}  // namespace

Menu* buildOptionsMenu(const Window* window) {
    Menu* m = menuRecord(0);
    m->entryCount = 1;
    m->entryText[0] = "Options";
    m->entryCommand[0] = 31;
    m->entryHotkey[0] = -1;
    // Behind the fill count: the next build reuses the same space.
    int fill = stringStoreFill;
    for (int i = 0; i < kOptionCount && optionTable[i].type != kTypeEnd; ++i) {
        char text[64];
        if (!itemText(i, window, text, sizeof text)) continue;
        const int length = int(std::strlen(text));
        // Checked before the text is placed, with one byte for its zero. On overflow the items
        // built so far stay and the menu is shown without the rest.
        if (m->entryCount >= kMenuEntries || fill + length + 1 > kStringStoreSize) {
            showMessage("setup: options menu overflow", kMsgError);
            break;
        }
        const int e = m->entryCount++;
        m->entryText[e] = placeInStore(fill, text, length);
        // Uses the table index, not the entry number: options that are not shown are skipped, so
        // the two drift apart.
        m->entryCommand[e] = int16_t(kOptionsCommandBase + i);
        m->entryHotkey[e] = optionTable[i].hotLetter;
        fill += length + 1;
    }
    return m;
}

void optionsMenu(Window* window) {
    const int result = popupMenu(buildOptionsMenu(window), popupRow, popupCol);
    const int i = result - kOptionsCommandBase;
    // A result outside the option range ends the command with nothing changed and nothing redrawn.
    if (result < kOptionsCommandBase || i >= kOptionCount) return;
    const OptionEntry& o = optionTable[i];
    // Stays null except for numbers; setOption toggles a switch on a null text, so the choice
    // works without a window too.
    const char* answer = nullptr;
    if (o.kind == kKindNumber) {
        char question[80], offered[8];
        std::snprintf(question, sizeof question, "New value for option `%s': ", o.name);
        std::snprintf(offered, sizeof offered, "%u", unsigned(uint16_t(*o.variable)));
        answer = promptLine(question, offered, kPromptText);
        if (!answer) {
            showMessage("Option value not changed", kMsgPassing);
            return;
        }
    }
    // The colour page sits above the option table (it draws windows), so the
    // menu opens it here rather than through setOption.
    if (isColourItem(o) && window)
        colourMenu(window);
    else
        setOption(i, answer, window);
    // Needed after the colour page as well, since colourMenu leaves the redraw to its caller.
    redrawWholeScreen();
}

}  // namespace mvqn
