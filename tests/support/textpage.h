// An 80 x 25 text page of (character, attribute) cells as the BIOS keeps it,
// and the frame the terminal renderer draws from it: for the renderer's
// tests and the terminal-bytes benchmark.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host/render.h"

namespace testsupport {

struct TextPage {
    std::vector<uint8_t> cells = std::vector<uint8_t>(25 * 160, 0);

    void put(int r, int c, uint8_t ch, uint8_t at) {
        cells[size_t(r * 160 + 2 * c)] = ch;
        cells[size_t(r * 160 + 2 * c + 1)] = at;
    }
    // The page with an underline cursor at (cursorRow, cursorCol); it reads
    // the cells as they are when rendered.
    pc::Frame frame(int cursorRow, int cursorCol, bool blink = true) const {
        pc::Frame f{};
        f.cells = cells.data();
        f.rows = 25;
        f.columns = 80;
        f.stride = 160;
        f.cursorRow = cursorRow;
        f.cursorCol = cursorCol;
        f.cursorStart = 13;
        f.cursorEnd = 14;
        f.cursorVisible = true;
        f.charHeight = 16;
        f.blink = blink;
        return f;
    }
};

}  // namespace testsupport
