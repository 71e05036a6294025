#include "editor/text/closefile.h"

#include "editor/services/dosio.h"
#include "editor/text/blockcache.h"
#include "editor/text/changelog.h"
#include "editor/text/filetable.h"
#include "editor/text/linemarks.h"
#include "editor/text/pieces.h"
#include "editor/text/save.h"
#include "editor/text/spill.h"
#include "editor/text/texterror.h"

namespace mvqn {

int closeFile(int16_t fileId, CloseMode mode) {
    if (fileId == -1) return 0;
    if (fileId < 0 || fileId >= kFileCount) return 0;
    FileDesc& f = fileTable[fileId];
    if (f.handle == -1) {
        reportTextError({TextFault::closeNotOpen, f.name});
        return 0;
    }
    if (f.useCount > 1) {
        --f.useCount;
        return 0;
    }
    const bool named = f.handle != spillHandle;
    // An unchanged text equals its file: there is nothing to write back.
    if (mode != closeDiscard && named && isModified(fileId)) {
        TextAnswer answer = kAnswerYes;
        do {
            if (mode != closeSaveBack) answer = askText(TextQuestion::saveBack, f.name);
            if (answer == kAnswerCancel) {
                reportTextError({TextFault::closeCancelled});
                return -1;
            }
        } while (answer == kAnswerOther);
        if (answer == kAnswerYes) {
            reportTextError({TextFault::writing, f.name, long(f.length)});
            // The old file gives way only to the complete new text; any
            // failure keeps the text here and its window open.
            if (!saveTo(fileId, f.name, 0)) return -1;
            reportTextError({TextFault::written, f.name, long(f.length)});
        }
    }
    f.useCount = 0;
    detachCutBufferFrom(f.handle);
    forgetFileChanges(fileId);
    if (named) {
        dropFileBlocks(f.handle);
        int16_t error = dosClose(f.handle);
        if (error) {
            reportTextError({TextFault::closeFailed, f.name, long(error)});
            dosClose(f.handle);  // once more, so that the handle is not lost
        }
    }
    freePieceList(f.firstPiece);
    f.firstPiece = f.cachedPiece = nullptr;
    f.spanEnd = -1;
    f.handle = -1;
    dropLineMarks(fileId);
    return 0;
}

}  // namespace mvqn
