// Reads the quoted includes of a source tree and checks them against the
// table of which folder may include which, and the editor's modules for
// include loops. Plain text reading: nothing is compiled or run.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace layering {

// The folder a source file or an included path belongs to: "pc", "installer",
// "tools", "editor" (its own files) or "editor/<folder>".
std::string folderOf(const std::string& path);

// The folders each folder may include besides itself.
struct Rule {
    std::string folder;
    std::set<std::string> mayUse;
};
const std::vector<Rule>& rules();

// Include loops between the editor's modules (a module: a .h and its .cpp)
// that are allowed, each as its set of modules ("editor/core/input").
const std::vector<std::set<std::string>>& allowedLoops();

// Names that only their folder may use: the open-file table's records are
// read through the accessors of editor/text/filetable.h everywhere else.
struct PrivateName {
    std::string name;
    std::string folder;
};
const std::vector<PrivateName>& privateNames();

// Fields of a record that only one module writes; the others read them
// (a window's view: its top, the jump start, the scroll, the row cache).
struct ViewField {
    std::string name;
    std::string writer;
};
const std::vector<ViewField>& viewFields();

// Globals that only their own module writes (a module: "editor/display/screen",
// its .h and .cpp); every other file reads them or calls the owner's functions.
// The options are stored in common/options and set by config/setoption.
struct OwnedGlobal {
    std::string name;
    std::set<std::string> writers;
};
const std::vector<OwnedGlobal>& ownedGlobals();

// One line per include the table forbids ("editor/text/a.cpp includes
// editor/core/b.h"), per source file of a folder the table does not know,
// per include loop of editor modules that allowedLoops does not list, and
// per line outside its folder that uses a private name and per line outside
// the writer's folder that writes a view field, and per line outside its
// module that writes an owned global.
// root: the tree (pc/, editor/, installer/, tools/ below it).
std::vector<std::string> check(const std::string& root);

}  // namespace layering
