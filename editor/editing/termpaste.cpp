/*
 * Collects a terminal paste at the end of the spill file and then inserts it into the text as one
 * piece. The keys are read to the paste's end first, gathered in a buffer and appended a block at
 * a time; after that the change is logged and the piece inserted. The piece is described by where
 * the run began and how far the spill file has grown since, so nothing else may append to that
 * file while the keys are read.
 */
#include "editor/editing/termpaste.h"

#include "editor/display/motion.h"
#include "editor/display/layout.h"
#include "editor/display/selection.h"
#include "editor/display/window.h"
#include "editor/display/windows.h"
#include "editor/editing/edit.h"
#include "editor/services/dosio.h"
#include "editor/text/changelog.h"
#include "editor/text/edits.h"
#include "editor/text/filetable.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"

namespace mvqn {

namespace {

// The paste's bytes go straight to the spill file's end, a buffer at a time.
class SpillRun {
public:
    SpillRun(int16_t fileId) : fileId_(fileId), start_(spillLength) {}

    void put(uint8_t c) {
        buffer_[filled_++] = c;
        if (filled_ == kSize) flush();
    }
    void lineEnd(bool unix) {
        if (!unix) put('\r');
        put('\n');
        ++lineFeeds_;
    }
    // Written so far; the text stops growing where it would grow too far.
    void flush() {
        if (filled_ == 0) return;
        const int32_t written = spillLength - start_;
        // The text must take everything this run has written so far plus the new block, the spill
        // file just the block. After one refusal full_ drops the later blocks as well, so what is
        // kept is an unbroken beginning of the paste.
        if (fileId_ < 0 || full_ || !roomToGrow(fileId_, int64_t(written) + filled_, filled_)) {
            full_ = true;
        } else {
            appendSpill(buffer_, filled_);
        }
        filled_ = 0;
    }
    int32_t start() const { return start_; }
    int32_t count() const { return spillLength - start_; }
    int32_t lineFeeds() const { return lineFeeds_; }

private:
    static constexpr int32_t kSize = 4096;
    int16_t fileId_;
    int32_t start_;
    uint8_t buffer_[kSize];
    int32_t filled_ = 0;
    int32_t lineFeeds_ = 0;
    bool full_ = false;
};

}  // namespace

void insertPastedText() {
    Window* w = selWindow;
    const int16_t f = w ? w->fileId : -1;
    const bool unix = w && (w->lineEnds & kUnixLineEnds) != 0;
    SpillRun run(f);
    bool afterCr = false;
    // To the paste's last key, which may still be on its way.
    for (;;) {
        uint8_t scan = 0;
        if (peekKey(scan) < 0) {
            if (!pasteUnderWay()) break;
            continue;
        }
        if (!keyPasted()) break;
        const uint8_t c = readKey(scan);
        // CR LF makes one line end: the CR writes it and afterCr lets the LF behind it vanish. LF
        // LF still makes two.
        if (c == '\r' || (c == '\n' && !afterCr)) run.lineEnd(unix);
        else if (c != '\n') run.put(c);
        afterCr = c == '\r';
    }
    run.flush();
    if (f < 0 || run.count() == 0) return;

    if (!isLoneCaret()) clearHighlight();
    setSelUnit(0);
    const int32_t length = fileLength(f);
    const int32_t at = selFirst < 0 ? 0 : selFirst > length ? length : selFirst;
    Piece* text = newSpillPiece(run.start(), run.count());
    // The log gets a copy of its own, because text is freed below.
    logChange(ChangeKind::inserted, f, at, run.count(), copyPieceList(text), run.lineFeeds());
    insertPieces(text, w, at, run.count(), 1, run.lineFeeds());
    freePieceList(text);
    if (showCaretColumn()) drawWindow(w);
    if (selFirst < w->topPos || selFirst > w->endPos) showSelection(w);
}

}  // namespace mvqn
