#include "editor/text/filetable.h"

#include <cstdio>
#include <cstring>

#include "editor/config/options.h"
#include "editor/core/dosio.h"
#include "editor/core/messages.h"
#include "editor/core/startup.h"
#include "editor/text/blockcache.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"
#include "pc/dos.h"

namespace mvqn {

FileDesc fileTable[kFileCount + 1];

namespace {

uint8_t* takenMemory;   // the block buffers, kept for a later initFileio

constexpr char kNoBuffersText[] = "Not enough memory for the file buffers (%ld bytes needed)";

void clearEntry(FileDesc& f) {
    std::memset(&f, 0, sizeof f);
    f.handle = -1;
    f.spanEnd = -1;
    f.pieceEnd = -1;
}

bool sameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'a' && x <= 'z') x = uint8_t(x - 32);
        if (y >= 'a' && y <= 'z') y = uint8_t(y - 32);
        if (x != y) return false;
        if (!x) return true;
    }
}

}  // namespace

void initFileio() {
    for (auto& f : fileTable) clearEntry(f);
    if (takenMemory) {
        dosFreeFar(takenMemory);
        takenMemory = nullptr;
    }
    for (;;) {
        takenMemory = dosAllocFar(uint32_t(buffers) * kBlockSize);
        if (takenMemory) break;
        if (buffers < 25) {
            // The catalogue is read only after the cache exists, so this
            // report cannot count on it.
            const char* format = catalogueMessage(7);
            if (!format[0]) format = kNoBuffersText;
            char text[kCatalogueEntrySize + 2];
            formatCatalogue(text, sizeof text - 2, format, {long(buffers) * kBlockSize - 256});
            std::strcat(text, "\r\n");
            consoleWrite(text);
            pc::dos::terminate(1);
        }
        buffers = int16_t(buffers - 20);
    }
    initBlockCache(takenMemory);
    initPieces();
}

int getSpan(int16_t fileId, int32_t pos, uint8_t*& first, uint8_t*& last, int backward) {
    if (fileId < 0 || fileId > kScratchFile || fileTable[fileId].handle == -1) {
        char text[64];
        std::snprintf(text, sizeof text, "getSpan: file %d is not open", fileId);
        showMessage(text, kMsgError);
        return 1;
    }
    FileDesc& f = fileTable[fileId];
    if (pos < 0 || pos >= f.length) return 1;
    uint8_t* at;
    if (f.spanEnd >= 0 && f.spanStart <= pos && pos <= f.spanEnd) {
        at = f.spanAddr + (pos - f.spanStart);
    } else {
        if (!(f.pieceStart <= pos && pos <= f.pieceEnd)) {
            int32_t begin = 0;
            Piece* p = findPiece(pos, f, begin);
            f.cachedPiece = p;
            f.pieceStart = begin;
            f.pieceEnd = begin + p->length - 1;
        }
        const Piece* p = f.cachedPiece;
        int32_t srcPos = p->srcPos + (pos - f.pieceStart);
        int32_t blockNo = srcPos >> 10;
        int32_t offset = srcPos - blockNo * kBlockSize;
        BlockBuf* b = getBlock(p->source == 0 ? f.handle : spillHandle, blockNo);
        int32_t base = pos - offset;
        f.spanStart = base > f.pieceStart ? base : f.pieceStart;
        f.spanAddr = b->data + (f.spanStart - base);
        f.spanEnd = base + kBlockSize - 1 < f.pieceEnd ? base + kBlockSize - 1 : f.pieceEnd;
        at = b->data + offset;
    }
    if (backward) {
        first = f.spanAddr;
        last = at;
    } else {
        first = at;
        last = f.spanAddr + (f.spanEnd - f.spanStart);
    }
    return 0;
}

uint8_t getChar(int16_t fileId, int32_t pos) {
    uint8_t *first, *last;
    if (getSpan(fileId, pos, first, last, 0)) return 0;
    return *first;
}

int16_t openFile(const char* name) {
    const char* canonical = "";
    if (name) {
        canonical = canonicalName(name);
        if (!canonical) {
            char text[kCatalogueEntrySize];
            std::snprintf(text, sizeof text, "Name too long: %.60s...", name);
            showMessage(text, kMsgError);
            return -1;
        }
    }
    if (!name && spillHandle < 0) return -1;  // an unnamed text lives on the spill file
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
        showCatalogueMessage(8, kMsgPassing);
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
            if (startupState == 1) startupState = 2;
            return -1;
        }
        if (handle < 0) {
            if (isDirectory(nameCopy)) return -1;
            showCatalogueMessage(9, kMsgError, {nameCopy});
            return -1;
        }
        // A device (CON, PRN ...) is no text: reading it would wait for input.
        int info = dosDeviceInfo(handle);
        if (info < 0 || (info & 0x80)) {
            dosClose(handle);
            showCatalogueMessage(9, kMsgError, {nameCopy});
            return -1;
        }
        size = dosFileSize(handle);
        if (size < 0 || size > INT32_MAX) {
            dosClose(handle);
            char text[kCatalogueEntrySize];
            if (size < 0)
                showCatalogueMessage(9, kMsgError, {nameCopy});
            else {
                std::snprintf(text, sizeof text, "Too large to edit (2 GiB or more): %.40s", nameCopy);
                showMessage(text, kMsgError);
            }
            return -1;
        }
    }
    FileDesc& f = fileTable[freeEntry];
    clearEntry(f);
    std::memcpy(f.name, nameCopy, sizeof f.name);
    f.handle = handle;
    f.length = f.origSize = int32_t(size);
    f.useCount = 1;
    if (readOnly)
        f.readOnly = 1;
    else if (!name)
        f.readOnly = 0;
    else {
        int a = dosGetAttributes(nameCopy);
        f.readOnly = a < 0 || (a & pc::dos::kReadOnly) ? 1 : 0;
    }
    Piece* p = newPiece();
    p->source = 0;
    p->srcPos = 0;
    p->length = f.length;
    f.firstPiece = f.cachedPiece = p;
    f.pieceStart = 0;
    f.pieceEnd = f.length - 1;
    f.spanEnd = -1;
    f.spanAddr = nullptr;
    return freeEntry;
}

int32_t fileLength(int16_t fileId) {
    if (fileId < 0 || fileId > kScratchFile || fileTable[fileId].handle == -1) return 0;
    return fileTable[fileId].length;
}

}  // namespace mvqn
