// Undo and repeat: reading the change log back.
#pragma once

namespace mvqn {

// asNewChange 0: take back the newest change and step back in the log;
// 1: reverse it as a new, logged change.
void undoChange(int asNewChange);
// The newest insertion inserted again at the selection.
void repeatInsertion();
// Scrolls to the selection unless selWindow is in front and shows it all.
void showChange();

}  // namespace mvqn
