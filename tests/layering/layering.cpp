/*
 * Checks the text of a source tree against tables of rules, without compiling anything. check()
 * reads the files once, turns their quoted includes into folder and module names, and compares
 * those with the folder rules. The same lines are then searched with regular expressions for
 * private names and for writes to fields and globals outside their owners, and the include graph
 * of the editor is searched for loops. The tables are function statics, so references and pointers
 * into them stay valid. Paths are kept relative to the root with forward slashes, which the
 * comparisons rely on.
 */
#include "layering.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

namespace fs = std::filesystem;

namespace layering {

namespace {

// These names serve twice: readSources scans only these directories, and resolve() takes an
// include that begins with one of them as relative to the root. A new top directory needs an entry
// here and a row in rules().
const char* const kTops[] = {"pc", "editor", "installer", "launcher", "tools"};

// The editor's folders from the ground up. Each may use the floors below
// it and pc/, nothing above; folders on one floor do not use each other.
const std::vector<std::vector<std::string>>& editorFloors() {
    // The order is the rule: floorRules() walks the list from the first row and lets each floor
    // use those before it. Moving a row changes what its folders may include.
    static const std::vector<std::vector<std::string>> kFloors = {
        {"editor/services"},
        {"editor/text"},
        {"editor/common"},
        {"editor/display"},
        {"editor/menus"},
        {"editor/config", "editor/editing"},
        {"editor/core"},
    };
    return kFloors;
}

// Builds one rule per folder by gathering the floors already passed. editor/services may use pc
// alone, editor/text may use pc and editor/services, and so on upwards.
std::vector<Rule> floorRules() {
    std::vector<Rule> out;
    std::set<std::string> below = {"pc"};
    for (const auto& floor : editorFloors()) {
        for (const std::string& folder : floor) out.push_back({folder, below});
        // Added only after the whole floor has its rules, so editor/config and editor/editing do
        // not get each other.
        below.insert(floor.begin(), floor.end());
    }
    return out;
}

struct Include {
    std::string from;    // source file, relative to the root
    std::string target;  // the included file, relative to the root
};

// The included path relative to the root: paths from the root as written,
// others beside the including file.
std::string resolve(const std::string& from, const std::string& written) {
    // The slash is part of the comparison, so a directory whose name merely begins with "pc" does
    // not match.
    for (const char* top : kTops)
        if (written.rfind(std::string(top) + "/", 0) == 0) return written;
    // Purely textual, so the target need not exist: "../text/pieces.h" in editor/display/view.cpp
    // becomes editor/text/pieces.h.
    return (fs::path(from).parent_path() / written).lexically_normal().generic_string();
}

// A source file (.h or .cpp) of the tree: its path from the root and its lines.
struct SourceFile {
    std::string path;
    std::vector<std::string> lines;
};

// A top directory that is absent is passed over, so a partial tree can be checked too. Files come
// in the order the file system lists them, and problems are reported in that order.
std::vector<SourceFile> readSources(const std::string& root) {
    std::vector<SourceFile> out;
    for (const char* top : kTops) {
        const fs::path dir = fs::path(root) / top;
        if (!fs::exists(dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            SourceFile f{fs::relative(e.path(), root).generic_string(), {}};
            std::ifstream in(e.path());
            // Keeps one entry per line, blank ones included, so index i is line i + 1 in a report.
            for (std::string line; std::getline(in, line);) f.lines.push_back(line);
            out.push_back(std::move(f));
        }
    }
    return out;
}

// Takes only includes in double quotes; those in angle brackets are left out. Only blanks may
// stand before the #, so a line commented out with // does not count, but one inside an inactive
// #if does.
std::vector<Include> readIncludes(const std::vector<SourceFile>& sources) {
    static const std::regex kInclude(R"re(^\s*#\s*include\s+"([^"]+)")re");
    std::vector<Include> out;
    std::smatch m;
    for (const SourceFile& f : sources)
        for (const std::string& line : f.lines)
            if (std::regex_search(line, m, kInclude)) out.push_back({f.path, resolve(f.path, m[1])});
    return out;
}

// A header and its source become one module: editor/display/view.h and view.cpp both give
// editor/display/view.
std::string moduleOf(const std::string& path) { return fs::path(path).replace_extension().generic_string(); }

// Strongly connected groups (Tarjan) of more than one module.
std::vector<std::set<std::string>> loops(const std::map<std::string, std::set<std::string>>& edges) {
    // index is the order in which modules are first visited. low is the smallest index known to be
    // reachable from a module among those still on the stack.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::set<std::string>> found;
    int next = 0;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        // A module that is included but includes no other has no entry in edges, so it is looked
        // up with find; at() would throw.
        auto it = edges.find(v);
        if (it != edges.end())
            for (const std::string& w : it->second) {
                // A new module is visited first and then passes its low value up. One already on
                // the stack closes a cycle. One visited but off the stack belongs to a finished
                // group and is ignored.
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
        // If low is smaller than index, v belongs to a group whose first module is further down
        // the stack, and that one will collect it.
        if (low[v] != index[v]) return;
        std::set<std::string> group;
        // The group is what lies on the stack from v to the top. For a including b and b including
        // a, low of b drops to 0, so both stay until a pops them.
        for (;;) {
            std::string w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            group.insert(w);
            if (w == v) break;
        }
        // A single module is no loop. A module including itself does not show up either, since
        // check() records no such edge.
        if (group.size() > 1) found.push_back(group);
    };
    // Not every module can be reached from the first one, so each unvisited one starts a search of
    // its own.
    for (const auto& [v, targets] : edges)
        if (!index.count(v)) visit(v);
    return found;
}

// The set is sorted, so the same group always reads the same in a message.
std::string joined(const std::set<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

}  // namespace

// Gives the name under which a path appears in the rules: pc/bios.h gives pc,
// editor/text/pieces.cpp gives editor/text. Deeper directories count as part of the editor folder
// above them.
std::string folderOf(const std::string& path) {
    const fs::path p(path);
    auto it = p.begin();
    if (it == p.end()) return "";
    const std::string top = it->string();
    if (top != "editor") return top;
    ++it;
    // A second iterator looks one step ahead. If nothing follows the component after "editor",
    // that component is a file and not a folder.
    auto after = it;
    if (it == p.end() || ++after == p.end()) return "editor";  // editor/main.cpp
    return "editor/" + it->string();
}

// One row for each folder that may hold sources. check() reports a folder that has includes but no
// row, so a new one must be entered here or in editorFloors().
const std::vector<Rule>& rules() {
    static const std::vector<Rule> kRules = [] {
        std::vector<Rule> r = {{"pc", {}}};
        for (Rule& f : floorRules()) r.push_back(std::move(f));
        // Rows cover direct includes and are not followed further: launcher may include
        // editor/core but not editor/text, though editor/core itself may use it.
        r.insert(r.end(), {
        {"editor", {"editor/core", "pc"}},
        {"installer", {"pc"}},
        {"launcher", {"editor/core", "pc"}},  // mvqn-edit starts the editor on drives of its own
        {"tools", {"installer"}},  // the screen compiler reads through the installer's screen reader
        });
        return r;
    }();
    return kRules;
}

// Loops that are accepted, compared as whole groups. If a third module joined this one, the larger
// group would no longer match and would be reported.
const std::vector<std::set<std::string>>& allowedLoops() {
    static const std::vector<std::set<std::string>> kLoops = {
        // The main loop hands commands to the dispatcher, whose commands wait
        // on the same event sources.
        {"editor/core/dispatch", "editor/core/input"},
    };
    return kLoops;
}

// Each field is paired with the one module that may write it, named without extension as
// moduleOf() gives it. Reading the fields is open to others.
const std::vector<ViewField>& viewFields() {
    static const std::vector<ViewField> kFields = {
        {"topPos", "editor/display/view"},      {"topLine", "editor/display/view"},
        {"prevTopLine", "editor/display/view"}, {"hScroll", "editor/display/view"},
        {"rowCacheTag", "editor/display/view"}, {"rowCachePos", "editor/display/view"},
        {"rowCacheRow", "editor/display/view"},
    };
    return kFields;
}

// Like the view fields, but for globals, and with a set of writers. Names must be spelled as in
// the code, as they go straight into a regular expression.
const std::vector<OwnedGlobal>& ownedGlobals() {
    static const std::vector<OwnedGlobal> kGlobals = [] {
        std::vector<OwnedGlobal> g = {
            {"cellMask", {"editor/display/screen"}},
            {"screenRows", {"editor/display/screen"}},
            {"screenSeg", {"editor/display/screen"}},
            {"mousePresent", {"editor/display/screen"}},
            {"displayAttr", {"editor/display/screen"}},
            {"colourSets", {"editor/display/screen"}},
            {"textSetCount", {"editor/display/screen"}},
            {"borderSetCount", {"editor/display/screen"}},
            {"nextTextSet", {"editor/display/screen"}},
            {"nextBorderSet", {"editor/display/screen"}},
            {"initialVideoMode", {"editor/display/lowlevel"}},
            {"videoType", {"editor/display/lowlevel"}},
            {"hoverHelpShown", {"editor/display/messages"}},
            {"commandHelpFile", {"editor/display/messages"}},
            {"startDirectory", {"editor/core/session"}},
            {"stateDirectory", {"editor/core/session"}},
            {"startDrive", {"editor/core/session"}},
            {"startupState", {"editor/core/startup"}},
            {"spillPath", {"editor/text/spill"}},
            {"stringStore", {"editor/config/inifile"}},
            {"stringStoreFill", {"editor/config/inifile"}},
            {"cutBuffer", {"editor/text/changelog"}},
            // The edit primitives lengthen the newest typing run in place.
            {"changeLog", {"editor/text/changelog", "editor/text/edits"}},
            {"logIndex", {"editor/text/changelog"}},
            {"freePieceCount", {"editor/text/pieces"}},
            {"spillHandle", {"editor/text/spill"}},
            {"spillLength", {"editor/text/spill"}},
        };
        // Names with the same writers are added in groups, so a new one needs only its name in the
        // right list.
        for (const char* shared : {"popupRow", "popupCol", "clickPos", "clickEventIndex", "lastCommand",
                                   "previousCommand"})
            g.push_back({shared, {"editor/common/loopstate"}});
        for (const char* table : {"asciiCommandTable", "extendedCommandTable", "clickCommandTable",
                                  "menuLineCommandTable", "cornerCommandTable", "menuLineCount", "gestureTables",
                                  "gestureSteep", "gestureMiddle", "gestureShallow"})
            g.push_back({table, {"editor/common/keytables"}});
        // Options have two writers: the module editor/common/options and the one that sets them
        // from the configuration.
        const std::set<std::string> settings = {"editor/common/options", "editor/config/setoption"};
        for (const char* option :
             {"autoIndent", "overType", "ignoreCase", "pathNames", "lines43", "centerMenus", "readOnly",
              "rightMargin", "tabWidth", "helpMode", "fileSort", "searchMode", "linesOverFind",
              "scrollRate", "autoFileMenu", "buffers", "initialWindows", "overlayVector", "makeBaks",
              "noRecurse", "rightBack", "tiledSplit", "topOnFind", "undoSize", "unixMode", "videoMode",
              "workDrive", "highlightMode", "makeLas", "defaultPattern", "optionTable"})
            g.push_back({option, settings});
        return g;
    }();
    return kGlobals;
}

// Stricter than the tables above: outside the named folder even reading or mentioning the name is
// a problem, and this holds for the other top directories as well.
const std::vector<PrivateName>& privateNames() {
    static const std::vector<PrivateName> kNames = {
        {"fileTable", "editor/text"},
        {"FileDesc", "editor/text"},
    };
    return kNames;
}

// Returns one message per problem, and an empty list when the tree keeps the rules. Folder rules
// come first, then private names, view fields, globals and loops.
std::vector<std::string> check(const std::string& root) {
    std::vector<std::string> problems;
    std::map<std::string, const Rule*> byFolder;
    // The pointers lead into the static table of rules(), so they outlive this loop.
    for (const Rule& r : rules()) byFolder[r.folder] = &r;
    std::map<std::string, std::set<std::string>> edges;
    std::set<std::string> unknown;
    const std::vector<SourceFile> sources = readSources(root);
    for (const Include& inc : readIncludes(sources)) {
        const std::string from = folderOf(inc.from), to = folderOf(inc.target);
        auto rule = byFolder.find(from);
        if (rule == byFolder.end()) {
            // insert tells whether the folder is new, so it is reported once, with the first file
            // met. Its includes are not checked, for want of a rule to check them by.
            if (unknown.insert(from).second)
                problems.push_back(inc.from + ": folder " + from + " has no row in the layering table");
            continue;
        }
        // Includes within one folder are free; the table lists only other folders.
        if (to != from && !rule->second->mayUse.count(to))
            problems.push_back(inc.from + " includes " + inc.target + " (" + from + " may not use " + to + ")");
        // Loops are looked for inside the editor only, so other includes add no edge. view.cpp
        // including view.h stays within one module and adds none either.
        if (from.rfind("editor", 0) == 0 && to.rfind("editor", 0) == 0) {
            const std::string a = moduleOf(inc.from), b = moduleOf(inc.target);
            if (a != b) edges[a].insert(b);
        }
    }
    // Searches the files that skip does not exclude, line by line, and reports a line once per
    // pattern. what is appended directly to the file and line number, so it starts with a space.
    auto report = [&](const std::regex& pattern, const std::function<bool(const SourceFile&)>& skip,
                      bool codeOnly, const std::string& what) {
        for (const SourceFile& f : sources) {
            if (skip(f)) continue;
            for (size_t i = 0; i < f.lines.size(); ++i) {
                const std::string& line = f.lines[i];
                // With codeOnly the line is cut at the first //. Without one, find gives npos and
                // substr keeps the whole line.
                if (std::regex_search(codeOnly ? line.substr(0, line.find("//")) : line, pattern))
                    problems.push_back(f.path + ":" + std::to_string(i + 1) + what);
            }
        }
    };
    for (const PrivateName& n : privateNames())
        report(
            std::regex("\\b" + n.name + "\\b"), [&](const SourceFile& f) { return folderOf(f.path) == n.folder; },
            false, " uses " + n.name + ", which belongs to " + n.folder);
    auto outsideEditor = [](const SourceFile& f) { return f.path.rfind("editor/", 0) != 0; };
    for (const ViewField& f : viewFields()) {
        // Matches "v.topPos = 3", "v->topPos += 1", "v.topPos++" and "++v.topPos". The [^=] after
        // the sign keeps "v.topPos == 3" out, and "<=" fails because < is not among the operators.
        const std::regex write("(\\.|->)\\s*" + f.name + "\\b(\\s*[-+*/|&^]?=[^=]|\\s*(\\+\\+|--))" +
                               "|(\\+\\+|--)\\s*[\\w.>-]*(\\.|->)" + f.name + "\\b");
        report(
            write, [&](const SourceFile& s) { return outsideEditor(s) || moduleOf(s.path) == f.writer; }, false,
            " writes " + f.name + ", which only " + f.writer + " writes");
    }
    for (const OwnedGlobal& g : ownedGlobals()) {
        // An assignment (to the name, an element or a member of one), a step,
        // or the first argument of a block fill or copy or a string copy.
        const std::string n = "(\\w+::)?" + g.name + "\\b";
        // Lets subscripts and members stand between the name and the operator, so "colourSets[2].x
        // = 1" counts as a write to colourSets.
        const std::string subscripts = "(\\s*\\[[^\\]]*\\])*(\\s*(\\.|->)\\s*\\w+)*";
        const std::string copies = "\\b(memset|memcpy|memmove|fill|strcpy|strncpy|snprintf)\\s*\\(\\s*";
        // The character before the name may not be a letter, digit, underscore, dot or >, so
        // "p->tabWidth = 8" is taken as another object's member. "int tabWidth = 8" has the form
        // of an assignment and does match.
        const std::regex write("(^|[^\\w.>])" + n + subscripts + "(\\s*[-+*/|&^]?=[^=]|\\s*(\\+\\+|--))" +
                               "|(\\+\\+|--)\\s*" + n + "|" + copies + n);
        // A folder below the writers' cannot see the global: the name there
        // is another thing's.
        auto blind = [&](const SourceFile& s) {
            // For example, a local variable called buffers in editor/services is left alone: that
            // folder may use only pc, so neither writer of the option is within its reach. One
            // writer within reach is enough for the file to be checked.
            const std::string folder = folderOf(s.path);
            const auto rule = byFolder.find(folder);
            for (const std::string& w : g.writers)
                if (folderOf(w) == folder || (rule != byFolder.end() && rule->second->mayUse.count(folderOf(w))))
                    return false;
            return true;
        };
        auto skip = [&](const SourceFile& s) {
            return outsideEditor(s) || g.writers.count(moduleOf(s.path)) || blind(s);
        };
        // Comments are cut here, so a remark such as "tabWidth = 8" after // is not taken for a
        // write.
        report(write, skip, true, " writes " + g.name + ", which only " + joined(g.writers) + " writes");
    }
    // The group has to equal an accepted one exactly. An accepted loop that has since disappeared
    // from the sources causes no message.
    const auto& allowed = allowedLoops();
    for (const auto& group : loops(edges))
        if (std::find(allowed.begin(), allowed.end(), group) == allowed.end())
            problems.push_back("include loop between " + joined(group));
    return problems;
}

}  // namespace layering
