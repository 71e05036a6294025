#include "editor/text/save.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "editor/services/dosio.h"
#include "editor/text/blockcache.h"
#include "editor/text/filetable.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"
#include "editor/text/texterror.h"
#include "pc/dos.h"
#include "pc/dos/fileinfo.h"

namespace mvqn {

int16_t saveError;

namespace {

constexpr char kTempBase[] = "tempfile.qn";
constexpr int kDiskFull = 39;       // what DOS says of a write that came back short
constexpr int kWriteProtected = 97;
constexpr int kReadFault = 30;
constexpr uint8_t kRawBit = 0x20;
constexpr int kDeviceBit = 0x80;

// The write buffer: taken once per save from the far heap, 32 KiB or the
// largest power of two down to 64 that can be had (large writes keep a save
// of a big text near the speed of a plain copy).
struct Writer {
    int16_t handle = -1;
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    uint32_t used = 0;
    bool failed = false;
    bool bufferOnly = false;  // the host refused to copy into the target in its kernel

    // The buffer for writing to h; false (reported, h closed) when none can
    // be had.
    bool start(int16_t h) {
        handle = h;
        for (uint32_t n = 32768; n >= 64; n /= 2) {
            if ((buffer = dosAllocFar(n)) != nullptr) {
                size = n;
                return true;
            }
        }
        saveError = 0;
        reportTextError({TextFault::noWriteBuffer});
        dosClose(h);
        return false;
    }
    void release() {
        if (buffer) dosFreeFar(buffer);
        buffer = nullptr;
    }
    bool flush() {
        if (failed || used == 0) return !failed;
        int32_t wrote = dosWriteFar(handle, buffer, uint16_t(used));
        if (wrote != int32_t(used)) {
            saveError = int16_t(wrote < 0 ? -wrote : kDiskFull);
            reportTextError({TextFault::writeShort});
            failed = true;
        }
        used = 0;
        return !failed;
    }
    // A run longer than the buffer goes through it in parts.
    bool put(const uint8_t* bytes, uint32_t n) {
        while (n > 0 && !failed) {
            if (used == size && !flush()) return false;
            uint32_t part = n < size - used ? n : size - used;
            std::memcpy(buffer + used, bytes, part);
            used += part;
            bytes += part;
            n -= part;
        }
        return !failed;
    }
};

// Up to count bytes from in's position into w's target, copied file to file
// in the host's kernel once what the buffer holds is written: the bytes
// never pass through the editor, and a file system that shares blocks may
// share them. Returns what is left for the buffered copy: all of it where
// the host refuses (from then on for this target), the rest after a short
// copy (a full disk, or a file that ended early, which the buffered copy
// then meets and reports as it would); -1 on a failure, reported.
int32_t copyInKernel(int16_t in, int32_t count, Writer& w) {
    if (w.bufferOnly || count <= 0) return count;
    if (!w.flush()) return -1;
    while (count > 0) {
        const int32_t got = dosCopyFile(in, w.handle, uint32_t(count));
        if (got == -pc::dos::kInvalidFunction) {
            w.bufferOnly = true;
            return count;
        }
        if (got < 0) {
            saveError = int16_t(-got);
            reportTextError({TextFault::writeShort});
            w.failed = true;
            return -1;
        }
        if (got == 0) return count;
        count -= got;
    }
    return 0;
}

// Bytes of the file's own (source 0) are never changed in the cache, so a
// run of them goes from the file into the target in the kernel, or else is
// read straight from the file into the buffer in large reads; spill bytes
// may be changed and only in the cache, so they come through it.
bool copyOwnBytes(int16_t handle, int32_t from, int32_t count, Writer& w) {
    if (dosSeek(handle, from, 0) != from) {
        saveError = kReadFault;
        reportTextError({TextFault::readFailed});
        return false;
    }
    count = copyInKernel(handle, count, w);
    if (count < 0) return false;
    while (count > 0) {
        if (w.used == w.size && !w.flush()) return false;
        const uint32_t room = w.size - w.used;
        const uint16_t want = uint16_t(uint32_t(count) < room ? uint32_t(count) : room);
        const int32_t got = dosReadFar(handle, w.buffer + w.used, want);
        if (got != want) {
            // A file that shrank under the editor is as unreadable as a failed read.
            saveError = int16_t(got < 0 ? -got : kReadFault);
            reportTextError({TextFault::readFailed});
            return false;
        }
        w.used += uint32_t(got);
        count -= got;
    }
    return true;
}

// The text of fileId through w, piece by piece, with the progress figure
// shown as it changes. A block that could not be read fails the save (its
// zeros are not the text), or with missing given is left out and counted
// there: a rescue keeps what can be read.
bool writeText(int16_t fileId, Writer& w, int32_t* missing = nullptr) {
    FileDesc& f = fileTable[fileId];
    // Bytes of a file changed on disk come only from the blocks read before.
    const bool direct = f.handle != spillHandle && !missing && !fileChangedOnDisk(fileId);
    f.spanEnd = -1;  // spans come from blocks read now
    const int64_t total = f.length > 0 ? f.length : 1;
    int32_t pos = 0;
    int shown = -1;
    for (const Piece* p = f.firstPiece; p; p = p->next) {
        const int percent = int(int64_t(pos) * 100 / total);
        if (percent != shown) {
            reportTextError({TextFault::saveProgress, nullptr, percent});
            shown = percent;
        }
        if (p->length <= 0) continue;
        if (p->source == PieceSource::file && direct) {
            if (!copyOwnBytes(f.handle, p->srcPos, p->length, w)) return false;
            pos += p->length;
            continue;
        }
        for (const int32_t end = pos + p->length; pos < end;) {
            const int32_t failures = blockFailures;
            uint8_t *first, *last;
            uint32_t n = 1;
            const bool got = getSpan(fileId, pos, first, last, 0) == 0;
            if (got) n = uint32_t(last - first) + 1;
            if (n > uint32_t(end - pos)) n = uint32_t(end - pos);
            pos += int32_t(n);
            if (!got || blockFailures != failures) {
                saveError = kReadFault;
                if (!missing) return false;
                *missing += int32_t(n);
                continue;
            }
            if (!w.put(first, n)) return false;
        }
    }
    reportTextError({TextFault::saveProgress, nullptr, 100});
    if (!w.flush()) return false;
    // A change during the save: what was read may be part old, part new.
    if (direct && fileChangedOnDisk(fileId)) {
        saveError = kReadFault;
        return false;
    }
    return true;
}

// The bytes of the file name, read through w's buffer, at the start of w.
bool copyFile(const char* name, Writer& w) {
    int16_t in = dosOpen(name, 0);
    if (in < 0) {
        saveError = int16_t(-in);
        reportTextError({TextFault::cannotWrite, name, saveError});
        return false;
    }
    // In the kernel as far as it goes; the buffered copy then reads on to
    // the end, so that a copy cut short by a full disk is never taken for
    // the whole file.
    bool ok = copyInKernel(in, INT32_MAX, w) >= 0;
    for (; ok;) {
        int32_t got = dosReadFar(in, w.buffer, uint16_t(w.size));
        if (got < 0) {
            saveError = int16_t(-got);
            reportTextError({TextFault::readFailed});
            ok = false;
            break;
        }
        if (got == 0) break;
        w.used = uint32_t(got);
        if (!w.flush()) {
            ok = false;
            break;
        }
    }
    if (dosClose(in)) dosClose(in);  // a handle kept would be lost to the editor
    return ok;
}

// Closes the target; false (reported) when DOS refuses, after which the
// handle is closed once more so that it is not lost.
bool closeTarget(int16_t handle, const char* name) {
    int16_t error = dosClose(handle);
    if (error == 0) return true;
    saveError = error;
    reportTextError({TextFault::closeFailed, name, long(error)});
    dosClose(handle);
    return false;
}

bool fits(const char* name) { return std::strlen(name) < kNameSize; }

// Deletes a file that a failed save began; one that stays is said, so that
// no cut-off copy is taken for the text.
void discard(const char* name) {
    if (dosDelete(name)) reportTextError({TextFault::partialLeft, name});
}

// A save whose bytes are read on: the handle opened on them, once complete.
struct Keep {
    const SaveFollow& follow;
    int16_t reader = -1;
};

// Opens the complete new bytes of file for reading and asks whether to go on.
bool openKept(Keep& keep, const char* file) {
    const int16_t h = dosOpen(file, 0);
    if (h < 0) {
        saveError = int16_t(-h);
        reportTextError({TextFault::cannotOpen, file});
        return false;
    }
    if (keep.follow.ready && !keep.follow.ready(keep.follow.context)) {
        saveError = kReadFault;
        if (dosClose(h)) dosClose(h);  // a handle kept would be lost to the editor
        return false;
    }
    keep.reader = h;
    return true;
}

void dropKept(Keep& keep) {
    if (keep.reader >= 0 && dosClose(keep.reader)) dosClose(keep.reader);
    keep.reader = -1;
}

// Straight into a file that does not exist yet, or a device: what was
// created and not completed is deleted again.
int saveDirect(int16_t fileId, const char* name, int append, Keep* keep) {
    bool created = !append;
    int16_t h = dosCreate(name, 0, append ? 1 : 0);
    if (h == -pc::dos::kTooManyOpenFiles) {
        saveError = pc::dos::kTooManyOpenFiles;
        return 0;
    }
    if (h == -kWriteProtected) {
        saveError = kWriteProtected;
        reportTextError({TextFault::writeProtected});
        return 0;
    }
    if (h < 0 && append) {
        h = dosCreate(name, 0, 0);
        created = true;
    }
    if (h < 0) {
        saveError = int16_t(-h);
        reportTextError({TextFault::cannotWrite, name, saveError});
        return 0;
    }
    int info = dosDeviceInfo(h);
    const bool device = info >= 0 && (info & kDeviceBit);
    if (device) dosSetDeviceInfo(h, uint8_t((info & 0xFF) | kRawBit));
    else if (!created) dosSeek(h, 0, 2);
    Writer w;
    if (!w.start(h)) {
        if (created && !device) discard(name);
        return 0;
    }
    bool ok = writeText(fileId, w);
    w.release();
    ok = closeTarget(h, name) && ok;
    if (ok && keep && device) {  // no text is read on from a device
        saveError = pc::dos::kAccessDenied;
        reportTextError({TextFault::cannotWrite, name, saveError});
        ok = false;
    }
    if (ok && keep) ok = openKept(*keep, name);
    if (!ok && created && !device) discard(name);
    return ok ? 1 : 0;
}

// The old file steps aside under a free name, the complete temporary file
// takes its name, and only then is the old one deleted. 1 when the new text
// stands under the name.
int replaceFile(const char* name, const char* temp) {
    char aside[kNameSize];
    tempNameBeside(name, aside);
    int16_t error = aside[0] ? dosRename(name, aside) : int16_t(pc::dos::kAccessDenied);
    if (error) {
        saveError = error;
        reportTextError({TextFault::deleteFailed, name, error});
        reportTextError({TextFault::textKept, temp});
        return 0;
    }
    error = dosRename(temp, name);
    if (error) {
        saveError = error;
        reportTextError({TextFault::renameFailed, name, error});
        // The old file could not come back: both files are named for what they hold.
        if (dosRename(aside, name)) reportTextError({TextFault::oldKept, aside});
        reportTextError({TextFault::textKept, temp});
        return 0;
    }
    error = dosDelete(aside);
    if (error) {
        reportTextError({TextFault::deleteFailed, aside, error});
        reportTextError({TextFault::oldKept, aside});
    }
    return 1;
}

// Over a file that exists: through a temporary file beside it.
int saveReplacing(int16_t fileId, const char* name, int append, Keep* keep) {
    char temp[kNameSize];
    tempNameBeside(name, temp);
    if (!temp[0]) {
        saveError = pc::dos::kAccessDenied;
        reportTextError({TextFault::cannotWrite, name, saveError});
        return 0;
    }
    int16_t h = dosCreate(temp, 0, 0);
    if (h == -pc::dos::kTooManyOpenFiles) {
        saveError = pc::dos::kTooManyOpenFiles;
        return 0;
    }
    if (h < 0) {
        saveError = int16_t(-h);
        if (h == -kWriteProtected) reportTextError({TextFault::writeProtected});
        else reportTextError({TextFault::cannotWrite, name, saveError});
        return 0;
    }
    Writer w;
    if (!w.start(h)) {
        discard(temp);
        return 0;
    }
    bool ok = (!append || copyFile(name, w)) && writeText(fileId, w);
    w.release();
    ok = closeTarget(h, temp) && ok;
    if (!ok || (keep && !openKept(*keep, temp))) {
        discard(temp);
        return 0;
    }
    const int replaced = replaceFile(name, temp);
    if (!replaced && keep) dropKept(*keep);
    return replaced;
}

uint8_t rescueBuffer[1024];
char protectedFile[kNameSize];

// Free only when DOS says there is no such file: a name that could not be
// looked at may hold a kept text.
bool nameFree(const char* name) {
    const int r = dosGetAttributes(name);
    return r == -pc::dos::kFileNotFound || r == -pc::dos::kPathNotFound;
}  // the far heap may be used up when it is needed

}  // namespace

void tempNameBeside(const char* name, char* out) {
    out[0] = 0;
    size_t dir = 0;
    for (size_t i = 0; name[i]; ++i)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':') dir = i + 1;
    if (dir + sizeof kTempBase > size_t(kNameSize)) return;
    std::memcpy(out, name, dir);
    std::strcpy(out + dir, kTempBase);
    char* letter = out + std::strlen(out) - 1;
    const char start = *letter;
    while (!nameFree(out)) {
        *letter = *letter == 'z' ? 'a' : char(*letter + 1);
        if (*letter == start) {
            out[0] = 0;
            return;
        }
    }
}

namespace {

int saveIncomplete(int16_t fileId);

int saveHeld(int16_t fileId, const char* name, int append, Keep* keep) {
    saveError = 0;
    if (!isFileOpen(fileId) || !name || !fits(name)) {
        saveError = pc::dos::kAccessDenied;
        reportTextError({TextFault::cannotWrite, name ? name : "", saveError});
        return 0;
    }
    if (refuseOwnFile(name)) {
        saveError = pc::dos::kAccessDenied;
        return 0;
    }
    if (fileChangedOnDisk(fileId)) return saveIncomplete(fileId);
    // Only a name that is not there (or a device) is written straight: a
    // file that merely could not be looked at must never be truncated.
    int attributes = dosGetAttributes(name);
    if (attributes == -pc::dos::kFileNotFound || attributes == -pc::dos::kPathNotFound ||
        (attributes >= 0 && (attributes & pc::dos::kDirectory)))
        return saveDirect(fileId, name, append, keep);
    if (attributes < 0) {
        saveError = int16_t(-attributes);
        reportTextError({TextFault::cannotWrite, name, saveError});
        return 0;
    }
    if (attributes & pc::dos::kReadOnly) {
        saveError = pc::dos::kAccessDenied;
        reportTextError({TextFault::cannotWrite, name, saveError});
        return 0;
    }
    return saveReplacing(fileId, name, append, keep);
}

}  // namespace

namespace {

// The reports of one save wait until its files are in order (and the text
// follows a file it goes on from). They go out after it returns (not from a
// destructor): a message that waits for a key may end in Ctrl-Break or a
// termination request thrown from that wait.
int saveWith(int16_t fileId, const char* name, int append, Keep* keep) {
    holdTextReports();
    const bool changedBefore = fileChangedOnDisk(fileId);
    int written = saveHeld(fileId, name, append, keep);
    // Changed on disk while it was being written: the text goes where a
    // text of a changed file goes.
    if (!written && !changedBefore && fileChangedOnDisk(fileId)) written = saveIncomplete(fileId);
    if (written && keep) keep->follow.taken(keep->follow.context, keep->reader);
    releaseTextReports();
    return written;
}

}  // namespace

int saveTo(int16_t fileId, const char* name, int append) { return saveWith(fileId, name, append, nullptr); }

int saveFollowing(int16_t fileId, const char* name, const SaveFollow& follow) {
    Keep keep{follow};
    return saveWith(fileId, name, 0, &keep);
}

void setProtectedFile(const char* name) {
    std::snprintf(protectedFile, sizeof protectedFile, "%s", name ? name : "");
}

bool refuseOwnFile(const char* name) {
    const char* own[] = {spillHandle >= 0 ? spillFullName : "", protectedFile};
    for (long which = 0; which < 2; ++which) {
        if (own[which][0] && pc::dos::sameFile(name, own[which]) == 1) {
            reportTextError({TextFault::ownFile, own[which], which});
            return true;
        }
    }
    return false;
}

void rescueNameFor(const char* name, char* out) {
    out[0] = 0;
    if (!name || !name[0]) name = "NONAME";
    size_t dir = 0, dot = 0;
    for (size_t i = 0; name[i]; ++i) {
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':') dir = i + 1, dot = 0;
        else if (name[i] == '.') dot = i;
    }
    const size_t base = dot > dir ? dot : std::strlen(name);
    if (base + 5 > size_t(kNameSize)) return;
    for (int n = 0; n < 100; ++n) {
        std::memcpy(out, name, base);
        if (n == 0) std::strcpy(out + base, ".SAV");
        else std::snprintf(out + base, 5, ".S%02d", n);
        if (nameFree(out)) return;
    }
    out[0] = 0;
}

namespace {

RescueNote notes[kFileCount];
int noteCount = 0;

// The text of id into a new file beside its own (target, kNameSize), with
// what cannot be read left out and counted in missing. False when no such
// file could be written (nothing is left of it).
bool rescueText(int16_t id, char* target, int32_t& missing) {
    missing = 0;
    rescueNameFor(fileName(id), target);
    const int16_t h = target[0] ? dosCreate(target, 0, 0) : int16_t(-1);
    if (h < 0) return false;
    Writer w;
    w.handle = h;
    w.buffer = rescueBuffer;
    w.size = sizeof rescueBuffer;
    const bool wrote = writeText(id, w, &missing);
    bool closed = dosClose(h) == 0;
    if (!closed) closed = dosClose(h) == 0;
    if (wrote && closed) return true;
    discard(target);
    return false;
}

// A text whose file changed on disk cannot be saved whole: what can still
// be read goes to a new file beside its own, never over any file, and the
// save fails.
int saveIncomplete(int16_t fileId) {
    char kept[kNameSize];
    int32_t missing = 0;
    if (rescueText(fileId, kept, missing)) reportTextError({TextFault::textIncomplete, kept, long(missing)});
    else reportTextError({TextFault::textIncomplete, nullptr, long(fileLength(fileId))});
    saveError = kReadFault;
    return 0;
}

}  // namespace

int rescueChangedTexts() {
    int lost = 0;
    noteCount = 0;
    for (int16_t id = 0; id < kFileCount; ++id) {
        if (!isFileOpen(id) || !isModified(id)) continue;
        const bool changed = fileChangedOnDisk(id);
        char target[kNameSize];
        int32_t missing = 0;
        const bool wrote = rescueText(id, target, missing);
        if (wrote && missing == 0) continue;
        ++lost;
        RescueNote& n = notes[noteCount++];
        std::snprintf(n.file, sizeof n.file, "%s", fileName(id));
        std::snprintf(n.kept, sizeof n.kept, "%s", wrote ? target : "");
        n.missing = wrote ? missing : fileLength(id);
        n.changed = changed;
    }
    return lost;
}

const RescueNote* rescueNotes(int& count) {
    count = noteCount;
    return notes;
}

}  // namespace mvqn
