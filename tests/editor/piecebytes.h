// The bytes a piece list spells, read straight from the block cache: from
// the file open on handle for the file's own pieces, from the spill file
// for the others. For lists no file entry holds (the change log's, the cut
// buffer's).
#pragma once

#include <string>

#include "editor/text/blockcache.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"

namespace mvqn::test {

inline std::string bytesOf(const Piece* list, int16_t handle) {
    std::string s;
    for (const Piece* p = list; p; p = p->next)
        for (int32_t i = 0; i < p->length; ++i) {
            const int32_t pos = p->srcPos + i;
            const BlockBuf* b = getBlock(p->source == PieceSource::file ? handle : spillHandle, pos / kBlockSize, pos % kBlockSize);
            s += char(b->data[pos % kBlockSize]);
        }
    return s;
}

}  // namespace mvqn::test
