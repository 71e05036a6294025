/*
 * Runs one test case folder against a program and reports every way the result differs from what
 * the case expects. runCase builds a temporary work directory with one directory (or FAT image)
 * per drive, composes the environment and arguments, lets runProgram fork and wait for the
 * program, and then checks exit status, screen, files and snapshots. Each check appends its text
 * to one failures string, and a case passes when that string stays empty. The order matters:
 * images are unpacked after the run and before the file checks, because those checks read only the
 * drive directories. The helpers above runCase cover text, name matching, external tools and
 * comparison.
 */
#include "scenario.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace scenario {

namespace {

// Binary mode keeps carriage returns and NUL bytes, so comparisons see the file byte for byte.
// False means the file could not be opened, and out then keeps its old content; an empty file
// gives true and an empty string.
bool readFile(const fs::path& p, std::string& out) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

// The casts to unsigned char here and in lower are needed because isspace and tolower are
// undefined for negative char values.
std::string trim(std::string s) {
    while (!s.empty() && std::isspace((unsigned char)s.back())) s.pop_back();
    size_t i = 0;
    while (i < s.size() && std::isspace((unsigned char)s[i])) ++i;
    return s.substr(i);
}

// The newline ends a line rather than separating two, so "a\nb" and "a\nb\n" both give two
// entries. Blank lines in between are kept, and a carriage return stays part of its line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

// A path below root, each component matched without regard to case as the
// DOS layer does; empty when it does not exist.
fs::path findNoCase(const fs::path& root, const std::string& rel) {
    fs::path cur = root;
    std::string r = rel;
    std::replace(r.begin(), r.end(), '\\', '/');
    for (const auto& part : fs::path(r)) {
        std::string name = part.string();
        // An absolute rel would otherwise escape root, since joining a path with "/" replaces the
        // left side. A rel with no usable component leaves cur at root.
        if (name.empty() || name == "/" || name == ".") continue;
        fs::path exact = cur / name;
        std::error_code ec;
        // An exact spelling wins over one that differs only in case. symlink_status does not
        // follow links, so a link whose target is gone still counts as an existing entry.
        if (fs::exists(fs::symlink_status(exact, ec))) {
            cur = exact;
            continue;
        }
        bool found = false;
        if (fs::is_directory(cur, ec))
            for (const auto& e : fs::directory_iterator(cur, ec))
                if (lower(e.path().filename().string()) == lower(name)) {
                    cur = e.path();
                    found = true;
                    break;
                }
        if (!found) return {};
    }
    return cur;
}

// A missing source still leaves an empty destination directory, so a case need not supply a folder
// for its drive. Files already there are overwritten, which lets a case's own file replace a suite
// file of the same name.
void copyTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    if (fs::exists(from)) fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// ---- Drives on disk images ------------------------------------------------------------
// A case whose env says SCENARIO_IMAGES=AC (or a run with SCENARIO_IMAGES=all
// in the environment) has those drives on FAT images that mkfs.fat makes and
// mcopy fills from the case's files; afterwards fsck.fat must find nothing
// and the files are read back out with mcopy for the expectations.

std::string tool(const std::string& name) {
    // Looks in fixed directories instead of PATH, because the sbin ones are often not in an
    // ordinary user's PATH. An empty result means the tool was not found, which runCase uses to
    // skip image cases.
    for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"})
        if (access((std::string(dir) + name).c_str(), X_OK) == 0) return std::string(dir) + name;
    return "";
}

// Makes one shell word of s. A single quote cannot be escaped inside single quotes, so the quoting
// is closed, an escaped quote added and the quoting reopened: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Gives the command's exit status, or -1 when it could not be started or did not exit normally.
// Standard error is merged into out so that a tool's complaint can go straight into the report.
int shell(const std::string& cmd, std::string& out) {
    out.clear();
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    // The pipe is drained to its end before pclose, otherwise a command with much output could
    // block on a full pipe.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A floppy for A: and B:, a 16 MiB FAT16 disk for the others.
std::string makeImage(const fs::path& img, char letter, const fs::path& files) {
    std::string out;
    // The sizes are in blocks of 1024 bytes: 1440 makes a 1.44 MB floppy and 16384 makes 16 MiB.
    // The test on the letter relies on the caller passing it in upper case.
    std::string size = letter <= 'B' ? " 1440" : " 16384", kind = letter <= 'B' ? " -F 12" : " -F 16";
    if (shell(quoted(tool("mkfs.fat")) + " -C" + kind + " " + quoted(img.string()) + size, out) != 0)
        return "mkfs.fat: " + out;
    // Top-level entries are named one by one, leaving out those that begin with a dot; mcopy's -s
    // then takes the directories with their contents.
    std::string names;
    for (const auto& e : fs::directory_iterator(files))
        if (e.path().filename().string()[0] != '.') names += " " + quoted(e.path().string());
    // An empty drive is a valid start, and mcopy would fail if given no source, so the freshly
    // formatted image is left as it is.
    if (names.empty()) return "";
    if (shell("MTOOLS_SKIP_CHECK=1 " + quoted(tool("mcopy")) + " -s -m -i " + quoted(img.string()) + names + " ::",
              out) != 0)
        return "mcopy into the image: " + out;
    return "";
}

std::string unpackImage(const fs::path& img, const fs::path& into) {
    std::string out;
    // With -n fsck.fat only checks and changes nothing, so the image is judged just as the program
    // left it. A non-zero exit becomes the error text, and nothing is unpacked.
    if (shell(quoted(tool("fsck.fat")) + " -n " + quoted(img.string()), out) != 0) return "fsck.fat found:\n" + out;
    // The directory still holds the files the image was filled from. Without emptying it, a file
    // the program deleted on the image would still seem to exist.
    fs::remove_all(into);
    fs::create_directories(into);
    std::string listing;
    // The listing is taken first because the pattern ::* matches nothing on an empty volume and
    // mcopy would report that as an error.
    shell("MTOOLS_SKIP_CHECK=1 " + quoted(tool("mdir")) + " -b -i " + quoted(img.string()) + " ::", listing);
    if (listing.find("::/") == std::string::npos) return "";  // nothing on it
    if (shell("MTOOLS_SKIP_CHECK=1 " + quoted(tool("mcopy")) + " -s -n -m -i " + quoted(img.string()) + " '::*' " +
                  quoted(into.string()),
              out) != 0)
        return "mcopy out of the image: " + out;
    return "";
}

// Makes control characters visible in reports: byte 0x1B comes out as \x1B. Bytes from 0x80 up
// pass unchanged, so text in other encodings stays as it was.
std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else out += char(c);
    }
    return out;
}

// Expected against actual, line by line: only the lines that differ.
std::string diffText(const std::string& what, const std::string& expected, const std::string& actual) {
    std::vector<std::string> e = lines(expected), a = lines(actual);
    std::ostringstream out;
    out << what << " differs (expected vs actual):\n";
    // Running to the longer of the two lets missing or surplus lines show up as "(none)" on one
    // side.
    size_t n = std::max(e.size(), a.size());
    int shown = 0;
    for (size_t i = 0; i < n; ++i) {
        const std::string* el = i < e.size() ? &e[i] : nullptr;
        const std::string* al = i < a.size() ? &a[i] : nullptr;
        if (el && al && *el == *al) continue;
        out << "  line " << i + 1 << ":\n";
        out << "    expected: " << (el ? "|" + printable(*el) + "|" : "(none)") << "\n";
        out << "    actual:   " << (al ? "|" + printable(*al) + "|" : "(none)") << "\n";
        // At most 30 differing lines are printed, so a wholly different screen does not flood the
        // report.
        if (++shown == 30) {
            out << "  ...\n";
            break;
        }
    }
    // Reached with equal line lists although the texts differ, as with "a" against "a\n", which
    // lines() splits alike.
    if (shown == 0) out << "  (only the final line ending differs)\n";
    return out.str();
}

// An empty result means equal, so callers append it to their failures without a test. A NUL byte
// on either side selects the short binary report in place of a line diff.
std::string compareFile(const std::string& what, const std::string& expected, const std::string& actual) {
    if (expected == actual) return "";
    bool binary = expected.find('\0') != std::string::npos || actual.find('\0') != std::string::npos;
    if (!binary) return diffText(what, expected, actual);
    // When one content is the beginning of the other, i stops at the shorter length, and that is
    // the offset reported.
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
    std::ostringstream out;
    out << what << " differs: " << expected.size() << " bytes expected, " << actual.size()
        << " found; first difference at byte " << i << "\n";
    return out.str();
}

// exited is true only for a normal exit, and only then does status hold the program's value. how
// explains a failed start, a signal or status 127, and is empty after other normal exits.
struct Outcome {
    bool exited = false;
    int status = -1;
    std::string how;
};

Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const fs::path& cwd, const fs::path& outDir) {
    std::vector<char*> argv, envp;
    std::string arg0 = program;
    argv.push_back(arg0.data());
    // execve wants writable char pointers, so the strings are copied here and the copies must
    // outlive the pointer arrays. All of it is built before the fork, leaving the child little to
    // do but system calls.
    std::vector<std::string> argCopy = args, envCopy = env;
    for (auto& a : argCopy) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string out = (outDir / "stdout.txt").string(), err = (outDir / "stderr.txt").string();
    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The program reads end of file at once on standard input, so a stray read cannot wait for
        // a keyboard. Its two output streams go to files that runCase can quote afterwards.
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        // The pending alarm survives execve, and the default action of its signal ends the
        // process. The parent then sees a signal rather than an exit.
        alarm(100);  // a program that hangs is killed, not waited for forever
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only if execve failed. _exit is used so that the child does not flush stdio
        // buffers or run exit handlers copied from the parent.
        _exit(127);
    }
    Outcome r;
    int st = 0;
    if (pid < 0 || waitpid(pid, &st, 0) < 0) {
        r.how = "could not start " + program;
        return r;
    }
    if (WIFEXITED(st)) {
        r.exited = true;
        r.status = WEXITSTATUS(st);
        if (r.status == 127) r.how = "exit 127 (could not run " + program + "?)";
    } else if (WIFSIGNALED(st)) {
        r.how = std::string("killed by signal ") + strsignal(WTERMSIG(st));
    }
    return r;
}

}  // namespace

// Quoted and unquoted pieces that touch join into one word: a"b c"d gives ab cd. A word is pushed
// even when empty, which is how "" becomes an empty argument.
std::vector<std::string> splitCommand(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace((unsigned char)line[i])) ++i;
        if (i >= line.size()) break;
        std::string word;
        while (i < line.size() && !std::isspace((unsigned char)line[i])) {
            char c = line[i];
            if (c == '"' || c == '\'') {
                size_t k = i + 1;
                for (; k < line.size() && line[k] != c; ++k) {
                    // A backslash escapes the next character only within double quotes; within
                    // single quotes it is an ordinary character. An unclosed quote runs to the end
                    // of the line.
                    if (c == '"' && line[k] == '\\' && k + 1 < line.size()) ++k;
                    word += line[k];
                }
                i = k + 1;
            } else if (c == '\\' && i + 1 < line.size()) {
                word += line[i + 1];
                i += 2;
            } else {
                word += c;
                ++i;
            }
        }
        out.push_back(word);
    }
    return out;
}

// A program without a case directory gives an empty list, not an error. Sorting is needed because
// directory iteration has no defined order.
std::vector<std::string> findCases(const std::string& root, const std::string& program) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::path dir = fs::path(root) / program;
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_directory()) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

Result runCase(const std::string& caseDirText, const Setup& setup) {
    Result res;
    fs::path caseDir = caseDirText;
    std::ostringstream report;
    auto has = [&](const char* name) { return fs::exists(caseDir / name); };

    // Without this a folder with no expectations, or with misspelt ones, could pass while checking
    // nothing.
    bool expectsSomething = has("expect.screen") || has("expect.status") || has("expect") ||
                            has("expect.absent") || has("snap") || has("expect.entries");
    if (!expectsSomething) {
        res.report = "the case expects nothing (add expect.screen, expect.status, expect/, expect.absent, expect.entries or snap/)\n";
        return res;
    }

    // mkdtemp replaces the XXXXXX in place, so tmpl holds the real directory name afterwards.
    std::string tmpl = (fs::temp_directory_path() / "scenario-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        res.report = "cannot make a temporary directory\n";
        return res;
    }
    fs::path work = tmpl, drivesDir = work / "drives", outDir = work / "out";
    fs::create_directories(outDir);

    // Drives: drives/<L>/ for several, else drive/ as C:. The suite goes into C: first.
    bool several = has("drives");
    std::vector<char> letters;
    if (several) {
        for (const auto& e : fs::directory_iterator(caseDir / "drives"))
            if (e.is_directory() && e.path().filename().string().size() == 1)
                letters.push_back(char(std::toupper((unsigned char)e.path().filename().string()[0])));
    }
    // C is there even when the case does not list it, because the suite files are copied into it
    // and the program starts in it. Sorting fixes the order of the entries in PC_DRIVES.
    if (std::find(letters.begin(), letters.end(), 'C') == letters.end()) letters.push_back('C');
    std::sort(letters.begin(), letters.end());
    fs::create_directories(drivesDir / "C");
    // This comes before the case's own files are copied, so those win over a suite file of the
    // same name. Suite files that do not exist are passed over.
    if (!has("nosuite"))
        for (const std::string& f : setup.suiteFiles)
            if (fs::exists(f)) fs::copy_file(f, drivesDir / "C" / fs::path(f).filename(),
                                             fs::copy_options::overwrite_existing);
    std::string imageLetters, envText;
    readFile(caseDir / "env", envText);
    // 16 is the length of "SCENARIO_IMAGES=". If the env file has several such lines the last one
    // counts, and the value all in the runner's own environment overrides them.
    for (const std::string& l : lines(envText))
        if (trim(l).rfind("SCENARIO_IMAGES=", 0) == 0) imageLetters = trim(l).substr(16);
    if (const char* all = std::getenv("SCENARIO_IMAGES"); all && std::string(all) == "all")
        imageLetters = std::string(letters.begin(), letters.end());
    for (char& c : imageLetters) c = char(std::toupper((unsigned char)c));
    // The skip counts as a pass and is told apart only by its report text.
    if (!imageLetters.empty() && (tool("mkfs.fat").empty() || tool("fsck.fat").empty() || tool("mcopy").empty())) {
        res.passed = true;  // skipped: the case needs dosfstools and mtools
        res.report = "skipped: needs dosfstools and mtools";
        fs::remove_all(work);
        return res;
    }
    std::string driveMap;
    for (char l : letters) {
        fs::path src = several ? caseDir / "drives" / std::string(1, l) : caseDir / "drive";
        // Letters were upper-cased when collected, so a folder spelt drives/a is found by trying
        // the lower-case name second.
        if (several && !fs::exists(src)) src = caseDir / "drives" / std::string(1, char(std::tolower(l)));
        copyTree(src, drivesDir / std::string(1, l));
        if (!driveMap.empty()) driveMap += ';';
        fs::path root = drivesDir / std::string(1, l);
        // The image is filled from the directory just assembled, so it includes the suite files
        // when it is drive C. The drive's entry in PC_DRIVES then names the image file instead of
        // the directory, as in A=<work>/A.img;C=<work>/drives/C.
        if (imageLetters.find(l) != std::string::npos) {
            fs::path img = work / (std::string(1, l) + ".img");
            std::string err = makeImage(img, l, root);
            if (!err.empty()) {
                res.report = "drive " + std::string(1, l) + " on an image: " + err;
                return res;
            }
            root = img;
        }
        driveMap += std::string(1, l) + "=" + root.string();
    }

    // Environment: ours without any PC_ setting of the caller's, then the case's.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PC_", 3) != 0) env.push_back(*e);
    env.push_back("PC_HOST=headless");
    env.push_back("PC_DRIVES=" + driveMap);
    if (has("script")) env.push_back("PC_SCRIPT=" + (caseDir / "script").string());
    env.push_back("PC_SCREEN=" + (work / "screen.txt").string());
    env.push_back("PC_OUTDIR=" + outDir.string());
    env.push_back("PC_CONSOLE=" + (work / "console.txt").string());
    std::string text;
    if (readFile(caseDir / "env", text))
        for (const std::string& l : lines(text)) {
            std::string t = trim(l);
            if (t.empty() || t[0] == '#') continue;
            // The case's value replaces ours (PC_MOUSE=0, another PC_SCRIPT ...).
            if (t.rfind("SCENARIO_IMAGES=", 0) == 0) continue;  // the runner's, not the program's
            // The key keeps its equals sign, so PC_MOUSE=0 removes an earlier PC_MOUSE= entry but
            // not one whose name merely begins with PC_MOUSE.
            std::string key = t.substr(0, t.find('=') + 1);
            env.erase(std::remove_if(env.begin(), env.end(),
                                     [&](const std::string& e) { return e.compare(0, key.size(), key) == 0; }),
                      env.end());
            env.push_back(t);
        }

    std::vector<std::string> args;
    // Only the first line of cmd is used; without the file the program gets no arguments.
    if (readFile(caseDir / "cmd", text)) args = splitCommand(lines(text).empty() ? "" : lines(text)[0]);

    // The program's stdout.txt and stderr.txt go into work and not outDir, because every regular
    // file in outDir must have a counterpart in snap/.
    Outcome run = runProgram(setup.program, args, env, drivesDir / "C", work);

    std::string failures;
    // A normal exit is no failure here whatever its status; a case that cares about the status
    // says so in expect.status.
    if (!run.how.empty() && !run.exited) failures += "the program did not exit: " + run.how + "\n";
    for (char l : imageLetters) {
        // SCENARIO_IMAGES may name a drive this case does not have, and no image was made for it.
        if (std::find(letters.begin(), letters.end(), l) == letters.end()) continue;
        std::string err = unpackImage(work / (std::string(1, l) + ".img"), drivesDir / std::string(1, l));
        if (!err.empty()) failures += "drive " + std::string(1, l) + " (an image): " + err + "\n";
    }
    // The status is compared as text after trimming, so "3\n" matches 3 but "03" does not.
    if (readFile(caseDir / "expect.status", text)) {
        std::string want = trim(text);
        if (!run.exited || std::to_string(run.status) != want)
            failures += "exit status: expected " + want + ", got " +
                        (run.exited ? std::to_string(run.status) : run.how) + "\n";
    }
    if (readFile(caseDir / "expect.screen", text)) {
        std::string actual;
        if (!readFile(work / "screen.txt", actual)) failures += "no final screen was written\n";
        else failures += compareFile("final screen", text, actual);
    }
    // Splits an expectation's path into drive directory and path within it. With drives/ in the
    // case, A/a.txt means a.txt under drives/A; without it the whole path lies on C.
    auto driveRootFor = [&](const std::string& rel, std::string& inDrive) -> fs::path {
        if (!several) {
            inDrive = rel;
            return drivesDir / "C";
        }
        size_t slash = rel.find_first_of("/\\");
        std::string letter = rel.substr(0, slash);
        inDrive = slash == std::string::npos ? "" : rel.substr(slash + 1);
        return drivesDir / std::string(1, char(std::toupper((unsigned char)(letter.empty() ? 'C' : letter[0]))));
    };
    // Only the files named under expect/ are compared; others the program leaves on a drive do not
    // fail the case.
    if (fs::is_directory(caseDir / "expect"))
        for (const auto& e : fs::recursive_directory_iterator(caseDir / "expect")) {
            if (!e.is_regular_file()) continue;
            std::string rel = fs::relative(e.path(), caseDir / "expect").string(), inDrive;
            fs::path root = driveRootFor(rel, inDrive);
            fs::path found = findNoCase(root, inDrive);
            std::string want, got;
            readFile(e.path(), want);
            if (found.empty() || !readFile(found, got)) {
                failures += "file " + rel + " was expected but does not exist\n";
                continue;
            }
            failures += compareFile("file " + rel, want, got);
        }
    if (readFile(caseDir / "expect.absent", text))
        for (const std::string& l : lines(text)) {
            std::string rel = trim(l), inDrive;
            if (rel.empty()) continue;
            fs::path root = driveRootFor(rel, inDrive);
            if (!findNoCase(root, inDrive).empty()) failures += "file " + rel + " should not exist but does\n";
        }
    // Host spellings: each named entry is there spelt exactly so, and no
    // other entry of its directory has its name in another case.
    if (readFile(caseDir / "expect.entries", text))
        for (const std::string& l : lines(text)) {
            std::string rel = trim(l), inDrive;
            if (rel.empty()) continue;
            fs::path root = driveRootFor(rel, inDrive);
            fs::path want = root / inDrive, dir = want.parent_path();
            // Collects every entry equal to the wanted name when case is ignored. With args.txt
            // and ARGS.TXT both present it becomes two names, which cannot equal the single wanted
            // one, so the check fails.
            std::string spellings;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(dir, ec))
                if (lower(e.path().filename().string()) == lower(want.filename().string()))
                    spellings += " " + e.path().filename().string();
            if (spellings != " " + want.filename().string())
                failures += "entry " + rel + " expected spelt so alone; the host has:" +
                            (spellings.empty() ? std::string(" none") : spellings) + "\n";
        }
    if (fs::is_directory(caseDir / "snap"))
        for (const auto& e : fs::directory_iterator(caseDir / "snap")) {
            std::string name = e.path().filename().string(), want, got;
            readFile(e.path(), want);
            if (!readFile(outDir / name, got)) {
                failures += "snapshot " + name + " was not written by the script\n";
                continue;
            }
            failures += compareFile("snapshot " + name, want, got);
        }
    // A screen or attrs file the script writes is there to be compared: one
    // that no snap/ file compares would let a case pass by saying nothing.
    for (const auto& e : fs::recursive_directory_iterator(outDir)) {
        if (!e.is_regular_file()) continue;
        const std::string name = fs::relative(e.path(), outDir).generic_string();
        if (!fs::exists(caseDir / "snap" / name))
            failures += "the script writes " + name + " but no snap/" + name + " compares it\n";
    }

    if (failures.empty()) {
        res.passed = true;
        fs::remove_all(work);
        return res;
    }
    report << failures;
    std::string err;
    if (readFile(work / "stderr.txt", err) && !err.empty()) report << "stderr of the program:\n" << err << "\n";
    if (readFile(work / "console.txt", err) && !err.empty())
        report << "console text:\n" << printable(err) << "\n";
    // All evidence has been read into the report by now, so the work directory can go unless the
    // caller wants it kept.
    if (setup.keepFailed) {
        report << "(files kept in " << work.string() << ")\n";
    } else {
        report << "(SCENARIO_KEEP=1 keeps the case's files for a look)\n";
        fs::remove_all(work);
    }
    res.report = report.str();
    return res;
}

}  // namespace scenario
