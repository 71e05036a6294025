#include "editor/core/pending.h"

#include "editor/core/commands.h"
#include "editor/core/messages.h"

namespace mvqn {

namespace {
void noActionYet() { showCatalogueMessage(kCatNoAction, kMsgPassing); }
}  // namespace

void pendingTypeChar(Window*, int) { noActionYet(); }
void pendingDuplicate(Window*) { noActionYet(); }
void pendingExtract(Window*) { noActionYet(); }
void pendingCutSelection(Window*) { noActionYet(); }
void pendingSearch(Window*, int) { noActionYet(); }
void pendingReplace(Window*) { noActionYet(); }
void pendingInsertCharByCode(Window*) { noActionYet(); }
void pendingRepeatInsertion(Window*) { noActionYet(); }
void pendingUndoChange(Window*, int) { noActionYet(); }
void pendingGestureMenu(Window*, int) { noActionYet(); }
void pendingPasteCut(Window*) { noActionYet(); }
void pendingCopySelection(Window*) { noActionYet(); }
void pendingDeleteSelection(Window*) { noActionYet(); }
void pendingExchangeWithCut(Window*) { noActionYet(); }
void pendingOptionsMenu(Window*) { noActionYet(); }
void pendingTransferText(Window*, int32_t, int) { noActionYet(); }
void pendingReformatParagraph(Window*) { noActionYet(); }

bool pendingEndDuplicateExtract() { return false; }

}  // namespace mvqn
