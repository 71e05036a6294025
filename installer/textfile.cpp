/*
 * Buffers DOS reads and writes in 512-byte blocks and handles line ends and Ctrl-Z on top of them.
 * One buffer serves both directions, so a file is attached either for reading or for writing.
 * Errors only set a flag, which textClose reports at the end.
 */
#include "installer/textfile.h"

#include "pc/dos.h"

namespace trevanic {

namespace {

int rawRead(TextFile& f) {
    // The empty mark is -2 because -1 is already kTextEnd.
    if (f.pushedBack != -2) {
        int b = f.pushedBack;
        f.pushedBack = -2;
        return b;
    }
    if (f.ended) return kTextEnd;
    if (f.pos == f.len) {
        long got = pc::dos::read(f.handle, f.buf, sizeof f.buf);
        if (got < 0) f.failed = true;
        if (got <= 0) {
            f.ended = true;
            return kTextEnd;
        }
        f.len = size_t(got);
        f.pos = 0;
    }
    return f.buf[f.pos++];
}

void flush(TextFile& f) {
    if (f.len == 0) return;
    long put = pc::dos::write(f.handle, f.buf, uint16_t(f.len));
    // A short write, as on a full disk, counts as a failure too.
    if (put != long(f.len)) f.failed = true;
    f.len = 0;
}

void putByte(TextFile& f, uint8_t b) {
    if (f.len == sizeof f.buf) flush(f);
    f.buf[f.len++] = b;
}

}  // namespace

void textAttach(TextFile& f, int handle, bool writing) {
    f = TextFile{};
    f.handle = handle;
    f.writing = writing;
}

int textRead(TextFile& f) {
    int b = rawRead(f);
    if (b == 0x1A) {
        f.ended = true;
        f.pushedBack = -2;
        return kTextEnd;
    }
    if (b == '\n') return kTextLineEnd;
    if (b == '\r') {
        int after = rawRead(f);
        // After a lone CR the byte read ahead is kept, so CR CR LF gives two line ends, not one.
        if (after != '\n' && after != kTextEnd) f.pushedBack = after;
        return kTextLineEnd;
    }
    return b;
}

void textWrite(TextFile& f, const char* chars, size_t count) {
    for (size_t i = 0; i < count; ++i) putByte(f, uint8_t(chars[i]));
}

void textWriteLineEnd(TextFile& f) {
    putByte(f, '\r');
    putByte(f, '\n');
}

bool textClose(TextFile& f) {
    if (f.writing) {
        putByte(f, 0x1A);
        flush(f);
    }
    if (pc::dos::close(f.handle) != 0) f.failed = true;
    f.handle = -1;
    return !f.failed;
}

}  // namespace trevanic
