/*
 * Holds one shared record, so references from textSettings see later changes too.
 */
#include "editor/text/textsettings.h"

namespace mvqn {

namespace {
TextSettings current;
}  // namespace

void setTextSettings(const TextSettings& settings) { current = settings; }

const TextSettings& textSettings() { return current; }

}  // namespace mvqn
