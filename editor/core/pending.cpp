/*
 * Both commands ignore their arguments and share one passing message, so the standing message
 * returns afterwards.
 */
#include "editor/core/pending.h"

#include "editor/core/commands.h"
#include "editor/core/messages.h"

namespace mvqn {

namespace {
void noActionYet() { showCatalogueMessage(kCatNoAction, kMsgPassing); }
}  // namespace

void pendingSearch(Window*, int) { noActionYet(); }
void pendingReplace(Window*) { noActionYet(); }


}  // namespace mvqn
