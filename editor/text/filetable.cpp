#include "editor/text/filetable.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "editor/services/dosio.h"
#include "editor/text/blockcache.h"
#include "editor/text/pieces.h"
#include "editor/text/scan.h"
#include "editor/text/spill.h"
#include "editor/text/texterror.h"
#include "editor/text/textsettings.h"
#include "pc/dos.h"
#include "pc/dos/fileinfo.h"

namespace mvqn {

FileDesc fileTable[kFileCount + 1];

namespace {

uint8_t* takenMemory;   // the block buffers, kept for a later initFileio

// Zero would be a real DOS handle and an end of 0 would claim position 0, so these three fields
// need -1: the entry is free and both cached ranges (0..-1) hold no position.
void clearEntry(FileDesc& f) {
    std::memset(&f, 0, sizeof f);
    f.handle = -1;
    f.spanEnd = -1;
    f.pieceEnd = -1;
}

// Ignores case for a to z only; other bytes must match exactly. Two empty names are equal, so a
// second openFile with a null name shares the unnamed text's entry.
bool sameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'a' && x <= 'z') x = uint8_t(x - 32);
        if (y >= 'a' && y <= 'z') y = uint8_t(y - 32);
        if (x != y) return false;
        if (!x) return true;
    }
}

bool isSeparator(char c) { return c == '\\' || c == ':'; }

// Removes "\..\" together with the directory name before it; above a root
// the ".." simply goes (DOS never leaves a drive's root).
// DOS drops the blanks at the end of a name and of its base ("TEXT.TMP "
// and "TEXT .TMP" are TEXT.TMP), so the name of a file says it so too.
void dropBlanks(char* s) {
    char* out = s;
    for (const char* part = s; *part;) {
        const char* end = part;
        while (*end && !isSeparator(*end)) ++end;
        const char* dot = nullptr;
        for (const char* p = part; p < end; ++p)
            if (*p == '.') dot = p;
        if (dot == part) dot = nullptr;  // "." and ".." have no base
        const char* baseEnd = dot ? dot : end;
        const char* keep = baseEnd;
        while (keep > part && keep[-1] == ' ') --keep;
        for (const char* p = part; p < keep; ++p) *out++ = *p;
        if (dot) {
            const char* extEnd = end;
            while (extEnd > dot && extEnd[-1] == ' ') --extEnd;
            for (const char* p = dot; p < extEnd; ++p) *out++ = *p;
        }
        if (*end) *out++ = *end++;
        part = end;
    }
    *out = 0;
}

// Removes "\..\" together with the directory name before it; above a root
// the ".." simply goes (DOS never leaves a drive's root).
void resolveParents(char* s) {
    // For C:\A\B\..\X, hit is the backslash after B and to walks back to the B, giving C:\A\X.
    // Each pass shortens the string by at least three characters, so the loop ends.
    for (char* hit; (hit = std::strstr(s, "\\..\\")) != nullptr;) {
        char* from = hit + 4;  // what follows the second backslash
        char* to;
        // At a root the backslash at hit stays: C:\..\X becomes C:\X.
        if (hit == s || hit[-1] == ':') {
            to = hit + 1;
        } else {
            to = hit - 1;
            while (to > s && !isSeparator(to[-1])) --to;
        }
        std::memmove(to, from, std::strlen(from) + 1);
    }
}


// Bit i of buffer b: entry i took its span cache in buffer b since the
// buffer was last reused (it may have moved on since).
uint32_t spanTakers[kMaxBuffers];
static_assert(sizeof(uint32_t) * 8 > kScratchFile, "a bit for every entry");

// Bumped whenever an entry is filled anew, so that what others keep about
// a text can tell it from the text the entry held before.
uint32_t openSerials[kFileCount + 1];

int bufferOf(const uint8_t* data) { return int((data - blockMemory) / kBlockSize); }

// Spans that point into a buffer about to change are no longer valid. Only
// the entries that took a span there can have one there, so the cost does
// not grow with the number of open files.
void forgetSpansIn(const uint8_t* data) {
    uint32_t& takers = spanTakers[bufferOf(data)];
    // m & (m - 1) clears the lowest set bit, the one countr_zero names: takers 1010 in binary
    // visits entry 1, then entry 3.
    for (uint32_t m = takers; m; m &= m - 1) {
        FileDesc& f = fileTable[std::countr_zero(m)];
        if (f.spanEnd >= 0 && f.spanAddr >= data && f.spanAddr < data + kBlockSize) f.spanEnd = -1;
    }
    takers = 0;
}

// What the host said of each named text's file when it was last looked at.
struct Watch {
    pc::dos::FileStamp stamp;
    bool known = false;      // the stamp could be had
    bool changed = false;    // changed since it was opened
    int32_t readsAtLook = 0;  // blockReads then: blocks read later may be new bytes
    uint32_t uncachedReads = 0;
    bool leased = false;     // the host says before another program changes the file
    bool kept = false;       // the text no longer reads the file: changes to it do not matter
};
bool watching = true;
KeepOthersHook keepOthers;
Watch watches[kFileCount];
constexpr uint32_t kLookEvery = 64;  // uncached block reads between looks

bool stampChanged(int16_t fileId);  // fileChangedOnDisk without keeping the text

// Accepts the scratch entry as well, so getSpan can read through it; isFileOpen shuts it out.
bool isOpen(int16_t fileId) {
    return fileId >= 0 && fileId <= kScratchFile && fileTable[fileId].handle != -1;
}

// The file as it stands now is the text's: looked at from here on, and the
// host asked to tell before another program changes it.
void watchFrom(int16_t fileId, bool named) {
    const int16_t handle = fileTable[fileId].handle;
    Watch& w = watches[fileId];
    w = Watch{};
    w.known = named && pc::dos::fileStamp(handle, w.stamp) == 0;
    w.readsAtLook = blockReads;
    w.leased = named && watching && pc::dos::watchFile(handle) == 0;
}

}  // namespace

int16_t initFileio() {
    for (auto& f : fileTable) clearEntry(f);
    if (takenMemory) {
        dosFreeFar(takenMemory);
        takenMemory = nullptr;
    }
    TextSettings settings = textSettings();
    // A reference into the local copy, so every reduction below is also what setTextSettings
    // stores.
    int16_t& buffers = settings.buffers;
    for (;;) {
        takenMemory = dosAllocFar(uint32_t(buffers) * kBlockSize);
        if (takenMemory) break;
        // With 60 asked, the tries are 60, 40 and 20, and a failure at 20 ends the program. Since
        // only counts of 25 or more are lowered, the count cannot fall below 5.
        if (buffers < 25) {
            reportTextError({TextFault::noBuffers, nullptr, long(buffers) * kBlockSize - 256});
            pc::dos::terminate(1);
        }
        buffers = int16_t(buffers - 20);
    }
    setTextSettings(settings);
    setBufferReuseHook(forgetSpansIn);
    initBlockCache(takenMemory, buffers);
    for (auto& t : spanTakers) t = 0;
    // Counted on rather than reset: the line marks compare serials, and starting again from 0
    // could make marks of an earlier text match.
    for (auto& s : openSerials) ++s;
    initPieces();
    return buffers;
}

int getSpan(int16_t fileId, int32_t pos, uint8_t*& first, uint8_t*& last, int backward) {
    if (!isOpen(fileId)) {
        char text[64];
        std::snprintf(text, sizeof text, "getSpan: file %d is not open", fileId);
        reportTextError({TextFault::badCall, nullptr, fileId, text});
        return 1;
    }
    FileDesc& f = fileTable[fileId];
    if (pos < 0 || pos >= f.length) return 1;
    uint8_t* at;
    bool blockFailed = false;
    if (f.spanEnd >= 0 && f.spanStart <= pos && pos <= f.spanEnd) {
        at = f.spanAddr + (pos - f.spanStart);
    } else {
        if (!(f.pieceStart <= pos && pos <= f.pieceEnd)) {
            int32_t begin = 0;
            Piece* p = findPiece(pos, f, begin);
            cachePieceAt(f, p, begin);
        }
        const Piece* p = f.cachedPiece;
        int32_t srcPos = p->srcPos + (pos - f.pieceStart);
        int32_t blockNo = srcPos / kBlockSize;
        int32_t offset = srcPos - blockNo * kBlockSize;
        const int32_t failures = blockFailures;
        const int16_t handle = p->source == PieceSource::file ? f.handle : spillHandle;
        uint8_t* data = nullptr;
        const bool watched = handle != spillHandle && fileId < kFileCount && !isBlockCached(handle, blockNo);
        if (!(watched && watches[fileId].changed)) {
            data = getBlock(handle, blockNo, offset)->data;
            // A look after the read: unchanged, the bytes read are the file's
            // as it was opened; changed, they may be new bytes and are dropped.
            if (watched && watches[fileId].uncachedReads++ % kLookEvery == 0 && stampChanged(fileId))
                data = nullptr;
        }
        if (data)
            spanTakers[bufferOf(data)] |= 1u << fileId;
        else
            data = unreadableBlock();
        int32_t base = pos - offset;
        f.spanStart = base > f.pieceStart ? base : f.pieceStart;
        f.spanAddr = data + (f.spanStart - base);
        f.spanEnd = base + kBlockSize - 1 < f.pieceEnd ? base + kBlockSize - 1 : f.pieceEnd;
        at = data + offset;
        blockFailed = blockFailures != failures;
    }
    if (backward) {
        first = f.spanAddr;
        last = at;
    } else {
        first = at;
        last = f.spanAddr + (f.spanEnd - f.spanStart);
    }
    // Zeros of a block that could not be read serve this call only.
    if (blockFailed) f.spanEnd = -1;
    return 0;
}

uint8_t getChar(int16_t fileId, int32_t pos) {
    uint8_t *first, *last;
    if (getSpan(fileId, pos, first, last, 0)) return 0;
    return *first;
}

ScratchText::ScratchText(const Piece* list, int32_t count, int16_t handle) {
    FileDesc& s = fileTable[kScratchFile];
    s.handle = handle >= 0 ? handle : spillHandle;
    s.length = count;
    s.firstPiece = const_cast<Piece*>(list);
    s.cachedPiece = s.firstPiece;
    s.pieceStart = 0;
    s.pieceEnd = list ? list->length - 1 : -1;
    s.spanStart = 0;
    s.spanEnd = -1;
    s.spanAddr = nullptr;
}

ScratchText::~ScratchText() {
    FileDesc& s = fileTable[kScratchFile];
    s.handle = -1;
    s.firstPiece = s.cachedPiece = nullptr;
    s.spanEnd = -1;
}

int32_t appendTextToSpill(int16_t fileId, int32_t first, int32_t count) {
    uint8_t run[kBlockSize];
    int32_t done = 0, lineFeeds = 0;
    while (done < count) {
        uint8_t *a, *b;
        int32_t n = 1;
        if (getSpan(fileId, first + done, a, b, 0) == 0) {
            n = int32_t(b - a) + 1;
            if (n > count - done) n = count - done;
            if (n > kBlockSize) n = kBlockSize;
            // The span's block may be the one the spill write replaces.
            std::memcpy(run, a, size_t(n));
        } else {
            run[0] = 0;
        }
        appendSpill(run, n);
        lineFeeds += countLineFeeds(run, n);
        done += n;
    }
    return lineFeeds;
}

int16_t openFile(const char* name) {
    const char* canonical = "";
    char asked[kNameSize];
    if (name) {
        canonical = canonicalName(name);
        if (!canonical) {
            reportTextError({TextFault::nameTooLong, name});
            return -1;
        }
        std::snprintf(asked, sizeof asked, "%s", canonical);
        canonical = asked;
        // The spill file holds every added character: as a text of its own
        // it would be read while it grows and could be saved over itself.
        if (spillHandle >= 0 && spillFullName[0] && pc::dos::sameFile(asked, spillFullName) == 1) {
            reportTextError({TextFault::workFile, name});
            return -1;
        }
    }
    if (!name && !spillFileOpen()) return -1;  // an unnamed text lives on the spill file
    int16_t freeEntry = -1;
    for (int16_t i = 0; i < kFileCount; ++i) {
        FileDesc& f = fileTable[i];
        if (f.handle == -1) {
            if (freeEntry < 0) freeEntry = i;
        } else if (sameName(f.name, canonical) && f.useCount < 255) {
            ++f.useCount;
            return i;
        }
    }
    if (freeEntry < 0) {
        reportTextError({TextFault::tableFull});
        return -1;
    }
    char nameCopy[kNameSize];
    std::snprintf(nameCopy, sizeof nameCopy, "%s", canonical);
    int16_t handle;
    int64_t size = 0;
    if (!name) {
        handle = spillHandle;
    } else {
        handle = dosOpen(nameCopy, 0);
        if (handle == -pc::dos::kTooManyOpenFiles) {
            reportTextError({TextFault::outOfHandles, nameCopy});
            return -1;
        }
        if (handle < 0) {
            if (isDirectory(nameCopy)) return -1;
            reportTextError({TextFault::cannotOpen, nameCopy});
            return -1;
        }
        // A device (CON, PRN ...) is no text: reading it would wait for input.
        int info = dosDeviceInfo(handle);
        if (info < 0 || (info & 0x80)) {
            dosClose(handle);
            reportTextError({TextFault::cannotOpen, nameCopy});
            return -1;
        }
        size = dosFileSize(handle);
        if (size < 0 || size > INT32_MAX) {
            dosClose(handle);
            reportTextError({size < 0 ? TextFault::cannotOpen : TextFault::tooLarge, nameCopy});
            return -1;
        }
    }
    FileDesc& f = fileTable[freeEntry];
    clearEntry(f);
    std::memcpy(f.name, nameCopy, sizeof f.name);
    f.handle = handle;
    f.length = f.origSize = int32_t(size);
    f.useCount = 1;
    if (textSettings().readOnly)
        f.readOnly = 1;
    else if (!name)
        f.readOnly = 0;
    else {
        int a = dosGetAttributes(nameCopy);
        f.readOnly = a < 0 || (a & pc::dos::kReadOnly) ? 1 : 0;
    }
    Piece* p = newPiece();
    p->source = PieceSource::file;
    p->srcPos = 0;
    p->length = f.length;
    f.firstPiece = p;
    cachePieceAt(f, p, 0);
    f.spanEnd = -1;
    f.spanAddr = nullptr;
    ++openSerials[freeEntry];
    watchFrom(freeEntry, name != nullptr);
    return freeEntry;
}

void rebindFile(int16_t fileId, int16_t handle) {
    if (!isFileOpen(fileId) || handle < 0) return;
    FileDesc& f = fileTable[fileId];
    const int16_t old = f.handle;
    // The head stays, so that what is kept about the text (its line marks)
    // still belongs to it.
    Piece* head = f.firstPiece;
    freePieceList(head->next);
    head->next = nullptr;
    head->source = PieceSource::file;
    head->srcPos = 0;
    head->length = f.length;
    f.origSize = f.length;
    cachePieceAt(f, head, 0);
    f.spanEnd = -1;
    f.spanAddr = nullptr;
    f.handle = handle;
    if (old != spillHandle) {
        pc::dos::releaseWatch(old);
        dropFileBlocks(old);
        if (int16_t error = dosClose(old)) {
            reportTextError({TextFault::closeFailed, f.name, long(error)});
            dosClose(old);  // once more, so that the handle is not lost
        }
    }
    watchFrom(fileId, true);
}

void setKeepOthersHook(KeepOthersHook hook) { keepOthers = hook; }

bool keepPieces(Piece* list, int16_t handle) {
    bool whole = true;
    uint8_t bytes[kBlockSize];
    for (Piece* p = list; p; p = p->next) {
        if (p->source != PieceSource::file || p->length <= 0) continue;
        if (int64_t(spillLength) + p->length + 1 > INT32_MAX) {
            whole = false;
            continue;
        }
        const int32_t failures = blockFailures;
        const int32_t at = spillLength;
        for (int32_t from = p->srcPos, left = p->length; left > 0;) {
            const int32_t offset = from % kBlockSize;
            const int32_t n = left < kBlockSize - offset ? left : kBlockSize - offset;
            // Through a copy: the spill write may take the buffer it came in.
            std::memcpy(bytes, getBlock(handle, from / kBlockSize, offset)->data + offset, size_t(n));
            appendSpill(bytes, n);
            from += n;
            left -= n;
        }
        if (blockFailures != failures) {
            whole = false;
            continue;
        }
        p->source = PieceSource::spill;
        p->srcPos = at;
    }
    return whole;
}

namespace {

void keepText(int16_t fileId) {
    FileDesc& f = fileTable[fileId];
    Watch& w = watches[fileId];
    bool whole = !w.changed;
    if (whole) {
        whole = keepPieces(f.firstPiece, f.handle);
        if (keepOthers && !keepOthers(fileId, f.handle)) whole = false;
        f.spanEnd = -1;
    }
    w.kept = whole;
    w.leased = false;
    pc::dos::releaseWatch(f.handle);
    if (whole) {
        dropFileBlocks(f.handle);
        reportTextError({TextFault::changedOnDisk, f.name});
    } else {
        // What could not be kept is left to the look at the file's stamp.
        stampChanged(fileId);
    }
}

}  // namespace

void keepTextsOfChangingFiles() {
    if (!pc::dos::anyChangeComing()) return;
    for (int16_t i = 0; i < kFileCount; ++i)
        if (isFileOpen(i) && watches[i].leased && pc::dos::changeComing(fileTable[i].handle)) keepText(i);
}

bool fileWatched(int16_t fileId) { return isFileOpen(fileId) && watches[fileId].leased; }

void setFileWatching(bool on) { watching = on; }

uint32_t openSerial(int16_t fileId) {
    return fileId >= 0 && fileId <= kScratchFile ? openSerials[fileId] : 0;
}

int32_t fileLength(int16_t fileId) { return isOpen(fileId) ? fileTable[fileId].length : 0; }

bool isFileOpen(int16_t fileId) { return fileId < kFileCount && isOpen(fileId); }

int fileUseCount(int16_t fileId) { return isFileOpen(fileId) ? fileTable[fileId].useCount : 0; }

const char* fileName(int16_t fileId) { return isFileOpen(fileId) ? fileTable[fileId].name : nullptr; }

bool isFileReadOnly(int16_t fileId) { return isFileOpen(fileId) && fileTable[fileId].readOnly != 0; }

Piece* findPiece(int32_t pos, FileDesc& file, int32_t& beginPiece) {
    if (file.pieceStart <= pos && pos <= file.pieceEnd) {
        beginPiece = file.pieceStart;
        return file.cachedPiece;
    }
    // The walk starts at the cached piece and goes either way, so positions near the last one take
    // few steps.
    Piece* piece = file.cachedPiece;
    int32_t start = file.pieceStart;
    if (!piece) {
        piece = file.firstPiece;
        start = 0;
    }
    if (pos < start) {
        if (pos < 0) {
            reportTextError({TextFault::badCall, nullptr, 0, "findPiece: byte number < 0"});
            // beginPiece keeps the caller's value on this path.
            return piece;
        }
        // From a piece starting at 500 with pos 120, stepping back over lengths 300 and 200 gives
        // starts 200 and 0.
        while (start > pos && piece->prev) {
            piece = piece->prev;
            start -= piece->length;
        }
        if (start > pos) start = 0;  // a list that does not add up; keep the head's start
    } else if (pos >= file.length) {
        while (piece->next) {
            start += piece->length;
            piece = piece->next;
        }
    } else {
        while (pos >= start + piece->length && piece->next) {
            start += piece->length;
            piece = piece->next;
        }
    }
    beginPiece = start;
    return piece;
}

void cachePieceAt(FileDesc& file, Piece* p, int32_t start) {
    file.cachedPiece = p;
    file.pieceStart = start;
    file.pieceEnd = start + p->length - 1;
}

int isModified(int16_t fileId) {
    if (!isFileOpen(fileId)) return 0;
    const FileDesc& f = fileTable[fileId];
    const Piece* p = f.firstPiece;
    if (p && !p->next && p->source == PieceSource::file && p->length == f.origSize) return 0;
    return 1;
}

bool fileChangedOnDisk(int16_t fileId) {
    if (isFileOpen(fileId) && watches[fileId].leased && pc::dos::changeComing(fileTable[fileId].handle))
        keepText(fileId);
    return stampChanged(fileId);
}

namespace {

bool stampChanged(int16_t fileId) {
    if (!isFileOpen(fileId) || fileTable[fileId].handle == spillHandle) return false;
    Watch& w = watches[fileId];
    if (w.kept) return false;
    if (w.changed || !w.known) return w.changed;
    pc::dos::FileStamp now;
    // Size and modification time: the status time also moves when a save
    // links the file aside or removes its name, which leaves its bytes alone.
    if (pc::dos::fileStamp(fileTable[fileId].handle, now) == 0 && now.size == w.stamp.size &&
        now.modifiedNs == w.stamp.modifiedNs) {
        w.readsAtLook = blockReads;
        return false;
    }
    w.changed = true;
    dropBlocksReadAfter(fileTable[fileId].handle, w.readsAtLook);
    reportTextError({TextFault::changedOnDisk, fileTable[fileId].name});
    return true;
}

}  // namespace

int setFileName(int16_t fileId, const char* name) {
    if (!isFileOpen(fileId) || !name) return -1;
    const char* canonical = canonicalName(name);
    // A name that has no canonical form is stored as given, cut to 79 characters.
    std::snprintf(fileTable[fileId].name, kNameSize, "%s", canonical ? canonical : name);
    return 0;
}

namespace {
char canonicalBuffer[kNameSize];  // canonicalName's result
}  // namespace

const char* canonicalName(const char* name) {
    char given[256];
    size_t n = std::strlen(name);
    if (n >= sizeof given) return nullptr;
    for (size_t i = 0; i <= n; ++i) given[i] = name[i] == '/' ? '\\' : name[i];

    char result[512];
    const char* rest = given;
    bool directory = true;  // result is a directory that needs its final backslash
    if (given[0] && given[1] == ':' && given[2] != '\\') {
        char letter = given[0] >= 'a' && given[0] <= 'z' ? char(given[0] - 32) : given[0];
        if (letter < 'A' || letter > 'Z' || dosGetCurrentDir(letter - 'A' + 1, result, 256) < 0) {
            result[0] = letter;
            result[1] = ':';
            result[2] = 0;
        }
        rest = given + 2;
    } else if (given[0] && given[1] == ':') {
        result[0] = 0;
        directory = false;
    } else if (given[0] != '\\') {
        if (dosGetCurrentDir(0, result, 256) < 0) return nullptr;
    } else {
        result[0] = char('A' + getCurrentDrive());
        result[1] = ':';
        result[2] = 0;
        directory = false;
    }
    size_t len = std::strlen(result);
    if (directory && result[len - 1] != '\\') {
        result[len++] = '\\';
        result[len] = 0;
    }
    if (len + std::strlen(rest) >= sizeof result) return nullptr;
    std::strcat(result, rest);
    resolveParents(result);
    dropBlanks(result);
    if (std::strlen(result) >= sizeof canonicalBuffer) return nullptr;
    std::strcpy(canonicalBuffer, result);
    return canonicalBuffer;
}


}  // namespace mvqn
