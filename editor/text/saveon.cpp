#include "editor/text/saveon.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>

#include "editor/text/changelog.h"
#include "editor/text/filetable.h"
#include "editor/text/pieces.h"
#include "editor/text/save.h"
#include "editor/text/spill.h"
#include "editor/text/texterror.h"
#include "pc/dos.h"

namespace mvqn {

namespace {

// Bytes from .. from+length-1 of the old file stand at to in the new one.
struct Moved {
    int32_t from, length, to;
};

constexpr long kReadFault = 30;  // DOS: a read fault

struct GoOn {
    int16_t fileId;
    int16_t oldHandle;
    Moved* moved = nullptr;  // by from, none overlapping another
    int32_t count = 0;
};

// Where the text holds the old file's bytes, by their place in the old file.
// Without memory for the table every byte held elsewhere goes to the spill
// file instead: slower, never wrong.
void mapText(GoOn& g) {
    const FileDesc& f = fileTable[g.fileId];
    int32_t n = 0;
    for (const Piece* p = f.firstPiece; p; p = p->next)
        if (p->source == PieceSource::file && p->length > 0) ++n;
    if (n == 0 || !(g.moved = new (std::nothrow) Moved[size_t(n)])) return;
    int32_t pos = 0;
    for (const Piece* p = f.firstPiece; p; pos += p->length, p = p->next)
        if (p->source == PieceSource::file && p->length > 0) g.moved[g.count++] = Moved{p->srcPos, p->length, pos};
    std::sort(g.moved, g.moved + g.count, [](const Moved& a, const Moved& b) { return a.from < b.from; });
    // Bytes the text holds twice (its own text pasted) are taken where they come first.
    int32_t kept = 0;
    for (int32_t i = 0; i < g.count; ++i) {
        Moved m = g.moved[i];
        if (kept > 0) {
            const int32_t reach = g.moved[kept - 1].from + g.moved[kept - 1].length;
            if (m.from + m.length <= reach) continue;
            if (m.from < reach) {
                const int32_t cut = reach - m.from;
                m.from += cut;
                m.to += cut;
                m.length -= cut;
            }
        }
        g.moved[kept++] = m;
    }
    g.count = kept;
}

// The first entry that begins after old position at.
int32_t firstAfter(const GoOn& g, int32_t at) {
    int32_t lo = 0, hi = g.count;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (g.moved[mid].from <= at)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

const Moved* movedHolding(const GoOn& g, int32_t at) {
    const int32_t i = firstAfter(g, at);
    if (i == 0) return nullptr;
    const Moved& m = g.moved[i - 1];
    return at < m.from + m.length ? &m : nullptr;
}

// Before anything is replaced: each piece of the old file is cut where the
// new file's holding of its bytes begins or ends, and the parts it does not
// hold are copied to the spill file. Both leave the bytes as they read, so
// a save that fails after this has changed nothing that matters.
bool keepUnsaved(Piece* list, void* context) {
    const GoOn& g = *static_cast<const GoOn*>(context);
    bool whole = true;
    for (Piece* p = list; p; p = p->next) {
        if (p->source != PieceSource::file || p->length <= 0) continue;
        const int32_t at = p->srcPos;
        const Moved* m = movedHolding(g, at);
        int32_t run;  // bytes from at on that the new file holds, or does not
        if (m) {
            run = m->from + m->length - at;
        } else {
            const int32_t next = firstAfter(g, at);
            run = next < g.count ? g.moved[next].from - at : p->length;
        }
        if (run < p->length) splitPiece(p, run);  // the rest is looked at next
        if (!m) {
            Piece* rest = p->next;
            p->next = nullptr;
            if (!keepPieces(p, g.oldHandle)) whole = false;
            p->next = rest;
        }
    }
    return whole;
}

// Once the new file holds the name: the pieces still in the old file point
// at the same bytes in the new one.
bool repoint(Piece* list, void* context) {
    const GoOn& g = *static_cast<const GoOn*>(context);
    for (Piece* p = list; p; p = p->next)
        if (p->source == PieceSource::file && p->length > 0)
            if (const Moved* m = movedHolding(g, p->srcPos)) p->srcPos = m->to + (p->srcPos - m->from);
    return true;
}

bool ready(void* context) {
    GoOn& g = *static_cast<GoOn*>(context);
    mapText(g);
    if (!visitFileLists(g.fileId, g.oldHandle, keepUnsaved, &g)) {
        // A block of the old file or of the spill file that failed may have
        // been said already, or not (a spill block kept for a later read).
        reportTextError({TextFault::cannotWrite, fileName(g.fileId), kReadFault});
        return false;
    }
    // Told meanwhile that another program is about to change the old file,
    // everything is in the spill file now; a change seen is not the text.
    return !fileChangedOnDisk(g.fileId);
}

void taken(void* context, int16_t reader) {
    const GoOn& g = *static_cast<const GoOn*>(context);
    visitFileLists(g.fileId, g.oldHandle, repoint, context);
    moveCutBuffer(g.oldHandle, reader);
    rebindFile(g.fileId, reader);
    // Undo after typing on takes back what was typed since the save, not
    // the typing before it as well.
    endTypingRun(g.fileId);
}

}  // namespace

int saveAndGoOn(int16_t fileId) {
    if (!isFileOpen(fileId) || fileTable[fileId].handle == spillHandle) {
        reportTextError({TextFault::cannotWrite, isFileOpen(fileId) ? fileName(fileId) : "",
                         long(pc::dos::kAccessDenied)});
        return 0;
    }
    // The name is copied: the save's reports hold on to it.
    char name[kNameSize];
    std::snprintf(name, sizeof name, "%s", fileName(fileId));
    GoOn g{fileId, fileTable[fileId].handle};
    const int saved = saveFollowing(fileId, name, SaveFollow{ready, taken, &g});
    delete[] g.moved;
    return saved;
}

}  // namespace mvqn
