// The settings the text store reads, handed in by the program (the editor
// fills it from its options): the text store never reads the option table.
#pragma once

#include <cstdint>

namespace mvqn {

struct TextSettings {
    int16_t buffers = 50;    // block buffers wanted; initFileio may take fewer
    int16_t undoSize = 50;   // change-log entries used (1 to kMaxUndo)
    int16_t readOnly = 0;    // every file opened is shown read-only
    int16_t noRecurse = 0;   // warn on the console when a work file is already there
};

// The record every later call reads; the defaults until the first call.
void setTextSettings(const TextSettings& settings);
const TextSettings& textSettings();

}  // namespace mvqn
