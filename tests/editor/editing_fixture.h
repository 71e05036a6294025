// A fresh editor for the editing tests: drive C: a temporary directory, the
// screen 25 x 80, the text layer with its spill file and change log, and
// windows to edit in. Helpers read texts back through every read path.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../support/editor.h"
#include "../support/fixture.h"
#include "editor/common/keytables.h"
#include "editor/common/loopstate.h"
#include "editor/common/menu.h"
#include "editor/common/options.h"
#include "editor/core/startup.h"
#include "editor/display/cells.h"
#include "editor/display/layout.h"
#include "editor/display/lowlevel.h"
#include "editor/display/messages.h"
#include "editor/display/motion.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/window.h"
#include "editor/display/windows.h"
#include "editor/editing/cutpaste.h"
#include "editor/editing/edit.h"
#include "editor/services/mousering.h"
#include "editor/text/changelog.h"
#include "editor/text/edits.h"
#include "editor/text/filetable.h"
#include "editor/text/lines.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"
#include "pc/bios.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace mvqn::test {

class EditingTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::unique_ptr<pc::HeadlessHost> host;

    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    void start() {
        testsupport::EditorStart how;
        how.dirPrefix = "edediting-";
        how.profile = [this](pc::Profile& p) { p.mouse = mouse(); };
        how.catalogue = true;
        how.beforeTextStore = [this] { options(); };
        testsupport::startEditor(how, dir, host);
        if (HasFatalFailure()) return;
        if (mouse()) setupScreenAndMouse(5, 10, false);
    }
    void stop() { testsupport::stopEditor(dir); }
    virtual bool mouse() const { return false; }
    // Options set before the text layer starts (buffers, undoSize).
    virtual void options() {}

    void writeFile(const std::string& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
    }
    Window* window(const std::string& name, const std::string& text, int top, int left, int bottom, int right) {
        if (!std::filesystem::exists(dir / name)) writeFile(name, text);
        return createWindow(name.c_str(), top, left, bottom, right, placeAtFront, drawWindowNow);
    }
    // A window over the whole window area on a new file holding text.
    Window* fullWindow(const std::string& text) { return window("T.TXT", text, 1, 0, 23, 79); }

    void select(Window* w, int32_t first, int32_t last) {
        if (selWindow != w) clearHighlight();
        setSelection(w, first, last);
    }

    static std::string textOf(int16_t id) {
        std::string s;
        uint8_t *a, *b;
        for (int32_t pos = 0; getSpan(id, pos, a, b, 0) == 0; pos += int32_t(b - a) + 1)
            s.append(reinterpret_cast<char*>(a), size_t(b - a) + 1);
        return s;
    }
    static std::string textOf(const Window* w) { return textOf(w->fileId); }

    // Characters of shadow row r, columns first..last.
    static std::string row(int r, int first = 0, int last = kScreenCols - 1) {
        std::string s;
        for (int c = first; c <= last; ++c) s += char(pc::bios::page()[(r * kScreenCols + c) * 2]);
        return s;
    }
    // The page text columns of w's row r, trailing blanks cut.
    static std::string textRow(const Window* w, int r) {
        std::string s = row(w->top + 1 + r, w->left + 1, w->right - 1);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    static int pieceCount(int16_t id) {
        int n = 0;
        for (const Piece* p = fileTable[id].firstPiece; p; p = p->next) ++n;
        return n;
    }
};

}  // namespace mvqn::test
