// Reviewing the scanner settings: the summary, resolution and interrupt line.
#pragma once

#include <cstdint>

namespace trevanic {

void SettingsDialog();
int ShowSummary();
void ChangeSettings();
// The first interrupt controller's mask: a set bit n means line n is unused.
uint8_t ReadIrqMask();

}  // namespace trevanic
