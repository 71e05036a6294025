// A fresh editor text layer on a temporary C: drive: the machine reset
// onto a headless host, the editor started by initEditor and initTextStore
// as the program starts it, and the spill file created.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../support/editor.h"
#include "../support/fixture.h"
#include "editor/common/keytables.h"
#include "editor/common/menu.h"
#include "editor/common/options.h"
#include "editor/config/inifile.h"
#include "editor/core/startup.h"
#include "editor/display/messages.h"
#include "editor/display/screen.h"
#include "editor/display/windows.h"
#include "editor/text/blockcache.h"
#include "editor/text/changelog.h"
#include "editor/text/closefile.h"
#include "editor/text/filetable.h"
#include "editor/text/pieces.h"
#include "editor/text/spill.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/dos/faults.h"
#include "pc/host.h"
#include "pc/host/headless.h"
#include "pc/profile.h"
#include "pc/run.h"

namespace fs = std::filesystem;

class EdText : public ::testing::Test {
protected:
    fs::path tmp;
    std::unique_ptr<pc::HeadlessHost> host;

    void SetUp() override {
        testsupport::EditorStart how;
        how.dirPrefix = "edtext_test_";
        how.profile = [this](pc::Profile& p) { configure(p); };
        how.catalogue = true;
        how.keepCatalogueFile = false;
        how.beforeTextStore = [this] { beforeFileio(); };
        how.textStore = withFileio();
        how.spill = withSpill();
        testsupport::startEditor(how, tmp, host);
    }

    // Hooks for a test class: the profile, the options before initFileio,
    // whether the spill file is created, whether initFileio runs at all.
    virtual void configure(pc::Profile&) {}
    virtual void beforeFileio() {}
    virtual bool withSpill() { return true; }
    virtual bool withFileio() { return true; }

    void TearDown() override { testsupport::stopEditor(tmp); }

    // prefix, number, suffix ("F3.TXT").
    static std::string numbered(const char* prefix, int n, const char* suffix) {
        std::string s(prefix);
        s += std::to_string(n);
        s += suffix;
        return s;
    }

    void put(const std::string& name, const std::string& text) { testsupport::putFile(tmp / name, text); }
    std::string slurp(const std::string& name) { return testsupport::readFile(tmp / name); }

    // Keys for the waits a test expects ("key Enter" ...).
    void keys(const std::string& script) { ASSERT_TRUE(host->queue(script)); }

    // The text through getChar, then through forward and backward spans.
    static std::string textOf(int16_t id) {
        std::string s;
        int32_t n = mvqn::fileLength(id);
        for (int32_t i = 0; i < n; ++i) s += char(mvqn::getChar(id, i));
        return s;
    }
    static std::string forwardSpans(int16_t id) {
        std::string s;
        uint8_t *first, *last;
        for (int32_t pos = 0; mvqn::getSpan(id, pos, first, last, 0) == 0; pos += int32_t(last - first) + 1)
            s.append(reinterpret_cast<char*>(first), size_t(last - first) + 1);
        return s;
    }
    static std::string backwardSpans(int16_t id) {
        std::string s;
        uint8_t *first, *last;
        for (int32_t pos = mvqn::fileLength(id) - 1; pos >= 0 && mvqn::getSpan(id, pos, first, last, 1) == 0;
             pos -= int32_t(last - first) + 1)
            s.insert(0, reinterpret_cast<char*>(first), size_t(last - first) + 1);
        return s;
    }

    // Replaces a file's piece list by pieces cut from its own bytes, given as
    // (source, srcPos, length) triples; for texts assembled out of order.
    static void setPieces(int16_t id, std::initializer_list<std::array<int32_t, 3>> pieces) {
        mvqn::FileDesc& f = mvqn::fileTable[id];
        mvqn::freePieceList(f.firstPiece);
        mvqn::Piece* prev = nullptr;
        int32_t length = 0;
        f.firstPiece = nullptr;
        for (auto& t : pieces) {
            mvqn::Piece* p = mvqn::newPiece();
            p->source = mvqn::PieceSource(t[0]);
            p->srcPos = t[1];
            p->length = t[2];
            p->prev = prev;
            if (prev)
                prev->next = p;
            else
                f.firstPiece = p;
            prev = p;
            length += t[2];
        }
        f.length = length;
        f.cachedPiece = f.firstPiece;
        f.pieceStart = 0;
        f.pieceEnd = f.firstPiece->length - 1;
        f.spanEnd = -1;
    }

    // Appends text to the spill file through the cache; returns where it starts.
    static int32_t spill(const std::string& text) {
        return mvqn::appendSpill(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
    }
};
