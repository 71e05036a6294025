#include "editor/text/closefile.h"

#include "editor/services/dosio.h"
#include "editor/text/blockcache.h"
#include "editor/text/changelog.h"
#include "editor/text/filetable.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"
#include "editor/text/texterror.h"

namespace mvqn {

int closeFile(int16_t fileId, int mode) {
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
    // Writing a changed text back comes with the save commands; until then a
    // changed named text is never let go unless it is closed without saving.
    if (mode != 2 && named && isModified(fileId)) return -1;
    f.useCount = 0;
    if (!cutBuffer.detached && cutBuffer.handle == f.handle) detachCutBuffer();
    forgetFileChanges(fileId);
    if (named) {
        dropFileBlocks(f.handle);
        int16_t error = dosClose(f.handle);
        if (error) reportTextError({TextFault::closeFailed, f.name, long(error)});
    }
    freePieceList(f.firstPiece);
    f.firstPiece = f.cachedPiece = nullptr;
    f.spanEnd = -1;
    f.handle = -1;
    return 0;
}

}  // namespace mvqn
