// The terminal key decoder: bytes that arrive in pieces decode to the same
// events as the same bytes in one read. The first byte chooses where the
// input is cut.
#include <cstdlib>
#include <vector>

#include "pc/host/keydecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned step = data[0] % 7 + 1;
    ++data, --size;
    std::vector<pc::InputEvent> whole = pc::decodeAll(data, size);

    pc::KeyDecoder decoder;
    std::vector<pc::InputEvent> pieces;
    for (size_t at = 0; at < size; at += step) {
        size_t n = size - at < step ? size - at : step;
        decoder.feed(data + at, n, pieces);
    }
    decoder.flush(pieces);
    if (decoder.pending()) std::abort();
    if (pieces != whole) std::abort();
    return 0;
}
