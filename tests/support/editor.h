// The editor started on a fresh PC, the one way the editor's test fixtures
// start it: drive C: a new scratch directory of a headless machine, the
// editor's start-up state (initEditor), then as asked the message catalogue,
// the text store and the spill file, in the order the program takes them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "editor/core/startup.h"
#include "editor/display/messages.h"
#include "editor/text/spill.h"
#include "fixture.h"
#include "pc/host/headless.h"
#include "pc/profile.h"

namespace testsupport {

struct EditorStart {
    const char* dirPrefix = "mvqn-test-";         // of the scratch directory
    std::function<void(pc::Profile&)> profile;     // the profile's changes, before the machine starts
    bool catalogue = false;                        // data/mvqn.err copied to C: and read
    bool keepCatalogueFile = true;                 // the copy stays on C: after the read
    std::function<void()> beforeTextStore;         // settings the text store takes at its start
    bool textStore = true;                         // initTextStore
    bool spill = true;                             // the spill file created (with the text store)
};

// dir becomes drive C:, host the machine's host. A step that does not work
// fails the test fatally (the caller's HasFatalFailure tells).
inline void startEditor(const EditorStart& how, fs::path& dir, std::unique_ptr<pc::HeadlessHost>& host) {
    dir = makeScratchDir(how.dirPrefix);
    ASSERT_FALSE(dir.empty());
    pc::Profile p;
    p.drives = {{'C', dir.string()}};
    p.headless = true;
    if (how.profile) how.profile(p);
    host = startHeadless(p);
    mvqn::initEditor();
    if (how.catalogue) {
        fs::copy_file(fs::path(SOURCE_DIR) / "data" / "mvqn.err", dir / "mvqn.err");
        mvqn::loadMessageCatalogue();
        if (!how.keepCatalogueFile) fs::remove(dir / "mvqn.err");
    }
    if (how.beforeTextStore) how.beforeTextStore();
    if (!how.textStore) return;
    mvqn::initTextStore();
    if (how.spill) {
        ASSERT_EQ(mvqn::createSpillFile(), 0);
    }
}

// The machine let go (its open files first), the scratch directory removed.
inline void stopEditor(const fs::path& dir) {
    stopMachine();
    removeScratchDir(dir);
}

}  // namespace testsupport
