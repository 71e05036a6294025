/*
 * Runs the layering checker two ways: once over the real source tree, where each problem it
 * returns becomes a test failure, and then over small made-up trees whose correct answers are
 * known. The fixture gives each test an empty temporary directory, the test fills it with `put`,
 * and `reported` runs the checker on it and searches the messages for a piece of text. Files must
 * therefore be written before the first question. Expected absences matter as much as expected
 * reports, since they show that the checker does not flag permitted code.
 */
#include "layering.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(Layering, TheTreeKeepsItsLayers) {
    const std::vector<std::string> problems = layering::check(SOURCE_DIR);
    // ADD_FAILURE does not stop the test, so one run lists every broken rule instead of the first.
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Only editor is split by subfolder: pc/dos/handles.cpp collapses to "pc", while
// editor/text/lines.h keeps its second level. A file directly in editor has no second level and
// gives "editor".
TEST(Layering, FoldersOfPaths) {
    EXPECT_EQ(layering::folderOf("pc/dos/handles.cpp"), "pc");
    EXPECT_EQ(layering::folderOf("editor/main.cpp"), "editor");
    EXPECT_EQ(layering::folderOf("editor/text/lines.h"), "editor/text");
    EXPECT_EQ(layering::folderOf("installer/state.h"), "installer");
}

// A small tree with one fault of each kind: every one is reported, and the
// files that keep the rules are not.
class LayeringFaults : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/layering-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        // With the error code overload, a failed cleanup does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void put(const std::string& name, const std::string& text) {
        fs::create_directories((root / name).parent_path());
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the checker reads it.
        std::ofstream(root / name) << text;
    }
    bool reported(const std::string& what) {
        for (const std::string& p : layering::check(root.string()))
            if (p.find(what) != std::string::npos) return true;
        return false;
    }
};

TEST_F(LayeringFaults, EachKindIsReported) {
    put("pc/dos.h", "#pragma once\n");
    // Neither included header is created in this tree: the include is judged by its path alone.
    put("pc/bad.cpp", "#include \"editor/core/x.h\"\n#include \"installer/y.h\"\n");
    put("installer/a.cpp", "#include \"pc/dos.h\"\n#include \"editor/text/t.h\"\n");
    put("editor/text/t.cpp", "#include \"editor/services/s.h\"\n#include \"editor/display/d.h\"\n");
    put("editor/core/a.h", "#include \"editor/core/b.h\"\n");
    // Closes the loop a.h -> b -> a.h although b.h is never written, because a header and its .cpp
    // count as one module. The blanks around the # are legal and must not hide the include.
    put("editor/core/b.cpp", "  #  include \"editor/core/a.h\"\n");
    put("editor/search/s.cpp", "#include \"editor/text/t.h\"\n");
    put("editor/display/d.cpp", "int n = fileTable[0].length;\n");
    put("editor/text/f.cpp", "FileDesc fileTable[23];\n");
    EXPECT_TRUE(reported("pc/bad.cpp includes editor/core/x.h"));
    EXPECT_TRUE(reported("pc/bad.cpp includes installer/y.h"));
    EXPECT_TRUE(reported("installer/a.cpp includes editor/text/t.h"));
    EXPECT_TRUE(reported("editor/text/t.cpp includes editor/display/d.h"));
    EXPECT_TRUE(reported("include loop between editor/core/a, editor/core/b"));
    EXPECT_TRUE(reported("folder editor/search has no row"));
    EXPECT_TRUE(reported("editor/display/d.cpp:1 uses fileTable"));
    EXPECT_FALSE(reported("editor/text/f.cpp:1 uses"));
    EXPECT_FALSE(reported("installer/a.cpp includes pc/dos.h"));
    EXPECT_FALSE(reported("editor/text/t.cpp includes editor/services/s.h"));
}

// The editor's folders keep one order: down is allowed, up and sideways on
// one floor are not.
TEST_F(LayeringFaults, EditorFoldersKeepTheirOrder) {
    put("editor/display/d.cpp", "#include \"editor/common/c.h\"\n#include \"editor/menus/m.h\"\n");
    put("editor/config/c.cpp", "#include \"editor/editing/e.h\"\n#include \"editor/menus/m.h\"\n");
    put("editor/common/k.cpp", "#include \"editor/text/t.h\"\n#include \"editor/display/d.h\"\n");
    put("editor/core/x.cpp", "#include \"editor/editing/e.h\"\n#include \"editor/config/c.h\"\n");
    EXPECT_TRUE(reported("editor/display/d.cpp includes editor/menus/m.h"));
    EXPECT_TRUE(reported("editor/config/c.cpp includes editor/editing/e.h"));
    EXPECT_TRUE(reported("editor/common/k.cpp includes editor/display/d.h"));
    EXPECT_FALSE(reported("editor/display/d.cpp includes editor/common/c.h"));
    EXPECT_FALSE(reported("editor/config/c.cpp includes editor/menus/m.h"));
    EXPECT_FALSE(reported("editor/common/k.cpp includes editor/text/t.h"));
    // Naming no target covers both includes of x.cpp at once.
    EXPECT_FALSE(reported("editor/core/x.cpp includes"));
}

// A window's view is written in display/view only; reads and comparisons
// elsewhere are fine.
TEST_F(LayeringFaults, ViewFieldsHaveOneWriter) {
    put("editor/core/a.cpp",
        "w->topPos = 0;\n"
        "w.hScroll += 2;\n"
        "++w->topLine;\n"
        "w->rowCacheTag--;\n"
        "if (w->topPos == 0 && w->hScroll <= 3) x = w->topLine;\n");
    put("editor/display/view.cpp", "w->topPos = 0;\n");
    // Same folder as view.cpp but another module, so it is still reported.
    put("editor/display/motion.cpp", "w->hScroll = 0;\n");
    EXPECT_TRUE(reported("editor/core/a.cpp:1 writes topPos"));
    EXPECT_TRUE(reported("editor/core/a.cpp:2 writes hScroll"));
    EXPECT_TRUE(reported("editor/core/a.cpp:3 writes topLine"));
    EXPECT_TRUE(reported("editor/core/a.cpp:4 writes rowCacheTag"));
    EXPECT_FALSE(reported("editor/core/a.cpp:5"));
    EXPECT_TRUE(reported("editor/display/motion.cpp:1 writes hScroll"));
    EXPECT_FALSE(reported("editor/display/view.cpp"));
}

// An owned global is written by its own module only; reads, comparisons,
// members of the same name and other names that contain it are fine.
TEST_F(LayeringFaults, OwnedGlobalsHaveOneWriter) {
    put("editor/editing/e.cpp",
        "cellMask[r * 80 + c] = 0;\n"
        "std::memset(cellMask + 80, 1, 80);\n"
        "mvqn::cellMask[0] |= 1;\n"
        "++cellMask[3];\n"
        "if (cellMask[0] == 0 && !cellMask[1]) x = cellMask[2];\n"
        "w->cellMask = 0; mycellMask = 1; cellMasked = 2;\n"
        "// cellMask = 0 in a comment\n"
        "std::memcpy(out, cellMask, 80);\n");
    put("editor/display/screen.cpp", "std::memset(cellMask, 1, sizeof cellMask);\n");
    for (int line = 1; line <= 4; ++line)
        EXPECT_TRUE(reported("editor/editing/e.cpp:" + std::to_string(line) + " writes cellMask")) << line;
    for (int line = 5; line <= 8; ++line)
        EXPECT_FALSE(reported("editor/editing/e.cpp:" + std::to_string(line))) << line;
    EXPECT_FALSE(reported("editor/display/screen.cpp"));
}

// The options are set by the settings code only; a folder below the options
// cannot see them, so a name there is another thing's.
TEST_F(LayeringFaults, OptionsAreSetByTheSettingsCode) {
    // The first line both writes and compares overType; the second writes a member of an array
    // element, which counts as writing optionTable itself.
    put("editor/core/d.cpp", "overType = overType == 1 ? 0 : 1;\noptionTable[i].kind = 1;\n");
    put("editor/config/setoption.cpp", "void setOverType(int16_t v) { overType = v; }\n");
    put("editor/common/options.cpp", "std::strcpy(defaultPattern, p);\n");
    // A declaration with an initializer looks like an assignment to buffers, yet must pass in this
    // folder.
    put("editor/text/t.cpp", "int16_t& buffers = settings.buffers;\n");
    put("editor/menus/b.cpp", "std::strcpy(defaultPattern, \"*.*\");\n");
    EXPECT_TRUE(reported("editor/core/d.cpp:1 writes overType"));
    EXPECT_TRUE(reported("editor/menus/b.cpp:1 writes defaultPattern"));
    EXPECT_TRUE(reported("editor/core/d.cpp:2 writes optionTable"));
    EXPECT_FALSE(reported("editor/config/setoption.cpp"));
    EXPECT_FALSE(reported("editor/common/options.cpp"));
    EXPECT_FALSE(reported("editor/text/t.cpp"));
}

TEST_F(LayeringFaults, RelativeIncludesCount) {
    // The path is resolved against the including file's folder, editor/text, so ../core/c.h
    // becomes editor/core/c.h, and the message shows that resolved form.
    put("editor/text/t.cpp", "#include \"../core/c.h\"\n");
    EXPECT_TRUE(reported("editor/text/t.cpp includes editor/core/c.h"));
}

}  // namespace
