// The colour page: a full-screen page on which the user gives one of the
// nine display parts a new attribute, by a click on the colour chart or two
// typed hexadecimal digits, with a sample window that shows the result at
// once; and saving the colours to the local settings file.
#pragma once

#include <cstdint>

namespace mvqn {

struct Window;

constexpr int kColourParts = 9;       // the nine display parts; item 9 is Exit
constexpr int kColourExitItem = 9;

// The page's state, for the tests: the part selected, the chart's first
// background (0 plain, 8 alternate), whether a colour was changed.
extern int16_t colourPart;
extern int16_t colourChartFirst;
extern int16_t coloursChanged;

void initColours();

// The whole interaction; window is the one whose colours are edited and
// which serves as the sample. Does not redraw the editor's screen after.
void colourMenu(Window* window);

// Asks, and appends the colours of every window and the message colours to
// QNLOCAL.INI. The file is written whole to a temporary file first, which
// then takes its name, so a failed write leaves the previous file as it was.
void saveColours();

}  // namespace mvqn
