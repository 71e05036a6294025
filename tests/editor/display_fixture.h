// A fresh editor display on a fresh PC for the display tests: drive C: is a
// temporary host directory, the screen is 25 x 80, no mouse.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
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
#include "editor/display/layout.h"
#include "editor/display/lowlevel.h"
#include "editor/display/menuline.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/selection.h"
#include "editor/display/windows.h"
#include "editor/services/mousering.h"
#include "editor/services/textpage.h"
#include "editor/text/closefile.h"
#include "editor/text/filetable.h"
#include "editor/text/scan.h"
#include "editor/text/spill.h"
#include "pc/bios.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace mvqn::test {

class DisplayTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::unique_ptr<pc::HeadlessHost> host;

    void SetUp() override {
        testsupport::EditorStart how;
        how.dirPrefix = "eddisp-test-";
        how.profile = [this](pc::Profile& p) {
            p.mouse = mouse();
            p.adapter = adapter();
            p.initialMode = adapter() == pc::Adapter::mda ? 7 : 3;
        };
        how.spill = false;
        testsupport::startEditor(how, dir, host);
        if (HasFatalFailure()) return;
        // A banner format whose output the tests can read: the fill, the
        // memory mark, the name and the flags, then the shown lines and columns.
        std::snprintf(messageCatalogue[50], kCatalogueEntrySize, "%s", "%c%s %s%s%s%s%s %d-%d %d-%d");
    }
    void TearDown() override { testsupport::stopEditor(dir); }
    virtual bool mouse() const { return false; }
    virtual pc::Adapter adapter() const { return pc::Adapter::vga; }

    void writeFile(const std::string& name, const std::string& content) {
        testsupport::putFile(dir / name, content);
    }
    // Closes every window, then opens one on a fresh file holding text.
    Window* freshWindow(const std::string& text, int top, int left, int bottom, int right) {
        while (windowList) closeWindow(windowList, closeDiscard, 0);
        const std::string name = "CASE" + std::to_string(++cases) + ".TXT";
        writeFile(name, text);
        return createWindow(name.c_str(), top, left, bottom, right, placeAtFront, drawWindowNow);
    }
    int cases = 0;

    // Characters of shadow row r, columns first..last.
    static std::string shadowText(int r, int first = 0, int last = kScreenCols - 1) {
        std::string s;
        for (int c = first; c <= last; ++c) s += char(shadowCell(r, c)[0]);
        return s;
    }
    static uint8_t shadowAttr(int r, int c) { return shadowCell(r, c)[1]; }
    // Characters of page row r as the display shows them.
    static std::string pageText(int r, int first = 0, int last = kScreenCols - 1) {
        std::string s;
        for (int c = first; c <= last; ++c) s += char(pc::bios::page()[(r * kScreenCols + c) * 2]);
        return s;
    }
};

// The same with a mouse driver, the screen and the mouse set up as at start-up.
class MouseDisplayTest : public DisplayTest {
protected:
    bool mouse() const override { return true; }
    void SetUp() override {
        DisplayTest::SetUp();
        if (HasFatalFailure()) return;
        setupScreenAndMouse(5, 10, false);
        ASSERT_EQ(mousePresent, 1);
    }
};

}  // namespace mvqn::test
