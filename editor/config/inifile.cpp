/*
 * Reads the settings files into the option, key, mouse and menu tables. readSettings finds
 * mvqn.ini and sends it, then qnlocal.ini, down one path: Reader supplies bytes, nextToken cuts
 * them into tokens, and item picks the table from the name before '='. The local file comes
 * second, so its options are applied over the main file's. Texts that must outlive their token are
 * copied to stringStore, where menu entries and redefinitions point; initIniFile clears that store
 * and so belongs before readSettings.
 */
#include "editor/config/inifile.h"

#include <cstdio>
#include <cstring>

#include "editor/common/keytables.h"
#include "editor/common/menu.h"
#include "editor/common/options.h"
#include "editor/config/digits.h"
#include "editor/config/setoption.h"
#include "editor/display/screen.h"
#include "editor/services/dosio.h"

namespace mvqn {

char stringStore[kStringStoreSize];
int16_t stringStoreFill;
const char* redefinitionTable[56];

namespace {

constexpr int kTokenMax = 255;

// A token stream over one ini file, read through a buffer of the size the
// start-up could get.
struct Reader {
    int16_t handle;
    uint8_t* buffer;
    int32_t size;
    int32_t fill = 0, at = 0;
    bool ended = false;
    int line = 1;

    // Gives the next byte without consuming it, or -1 at the end. A read error counts as the end
    // too, and once ended is set the file is not read again.
    int peek() {
        if (at == fill) {
            if (ended) return -1;
            int32_t got = dosRead(handle, buffer, uint16_t(size));
            if (got <= 0) {
                ended = true;
                return -1;
            }
            fill = got;
            at = 0;
        }
        return buffer[at];
    }
    int get() {
        int c = peek();
        if (c >= 0) ++at;
        if (c == '\n') ++line;
        return c;
    }
};

// 26 is Ctrl-Z, the DOS end-of-text mark; here it merely separates tokens and reading goes on.
bool isSeparator(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 26; }

// The next token into out (at most 255 characters); false at the end of the file.
bool nextToken(Reader& r, char* out, int& tokenLine) {
    for (;;) {
        int c;
        while ((c = r.peek()) >= 0 && isSeparator(c)) r.get();
        if (c < 0) return false;
        // Looked for only where a token would start: -x=1 is skipped as a comment, while the minus
        // in k5=-1 belongs to the value.
        if (c == '-') {  // a comment runs to the end of the line
            while ((c = r.get()) >= 0 && c != '\n') {
            }
            continue;
        }
        break;
    }
    tokenLine = r.line;
    int n = 0;
    bool quoting = false;
    auto put = [&](int ch) {
        // Characters past the limit are consumed but not stored, so the tail of an overlong token
        // does not turn up as a token of its own.
        if (n < kTokenMax) out[n++] = char(ch);
    };
    for (int c; (c = r.peek()) >= 0;) {
        if (!quoting && isSeparator(c)) break;
        r.get();
        // A doubled quote stores one quote character and leaves quoting as it was. A single one
        // switches quoting and is stored as well, so "Open file"=20 arrives as one token with its
        // quotes, which menuEntry strips.
        if (c == '"') {
            if (r.peek() == '"') {
                r.get();
                put('"');
                continue;
            }
            quoting = !quoting;
        }
        put(c);
    }
    out[n] = 0;
    return true;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Compares only as far as option reaches, so a longer name matches too; a shorter one fails at its
// terminating zero.
bool prefixNoCase(const char* name, const char* option) {
    for (; *option; ++name, ++option)
        if (lower(*name) != lower(*option)) return false;
    return true;
}

int16_t bindingCommand(const char* value) {
    long c = decimal(value);
    if (c == -1) return 31;
    return int16_t(c);
}

void consoleMessage(const char* text, bool wait) {
    consoleWrite(text);
    if (wait) consolePressAnyKey();
}

// Carried from token to token within one file; each file starts with a fresh one, so a menu left
// open in mvqn.ini does not run on into qnlocal.ini.
struct Settings {
    bool local;             // reading qnlocal.ini
    int menuNumber = 0;     // inside a menu definition when non-zero
    int menuEntries = 0;
};

const char* fileWord(const Settings& s) { return s.local ? "local" : "mvqn"; }

// "qn%s.ini" reads qnlocal.ini for the local file; the main file is mvqn.ini.
void fileName(const Settings& s, char* out, size_t size) {
    std::snprintf(out, size, s.local ? "qn%s.ini" : "%s.ini", fileWord(s));
}

// Turns one token into the next entry of the open menu: "Save"=12,1 stores the text Save, command
// 12 and hot letter 1, counted from 1. A token without '=' closes the menu, and the following ones
// are read as ordinary settings.
void menuEntry(Settings& s, const char* token) {
    const char* eq = std::strchr(token, '=');
    if (!eq) {
        char text[kTokenMax + 64];
        std::snprintf(text, sizeof text, "Missing '=' in mvqn.ini item: \"%s\"\r\n", token);
        consoleMessage(text, true);
        s.menuNumber = 0;
        return;
    }
    if (s.menuEntries >= kMenuEntries) return;  // read and ignored
    int nameLength = int(eq - token);
    const char* text = token + (nameLength > 0 ? 1 : 0);
    int textLength = nameLength > 0 ? nameLength - 1 : 0;
    if (textLength > 0 && text[textLength - 1] == '"') --textLength;
    bool cut = false;
    const char* stored = storeString(text, textLength, &cut);
    Menu* m = menuRecord(s.menuNumber);
    const char* end;
    long command = decimal(eq + 1, &end);
    // A lone sign is no number: for =- end stands at eq + 2, and the entry gets command 31 and no
    // hot letter, as with nothing after the '='.
    bool haveCommand = end != eq + 1 && !(end == eq + 2 && (eq[1] == '-' || eq[1] == '+'));
    long hot = -1;
    if (*end == ',') {
        const char* hotEnd;
        hot = decimal(end + 1, &hotEnd);
        if (hotEnd == end + 1) hot = -1;
    }
    int storedLength = stored ? int(std::strlen(stored)) : 0;
    // A hot letter must name a character of the text.
    if (!haveCommand || hot < 1 || hot > storedLength) hot = -1;
    int i = s.menuEntries++;
    m->entryText[i] = stored ? stored : "";
    m->entryCommand[i] = int16_t(!haveCommand || command == -1 ? 31 : command);
    m->entryHotkey[i] = int16_t(hot);
    m->entryCount = int16_t(s.menuEntries);
    if (cut) {
        consolePressAnyKey();
        s.menuNumber = 0;
    }
}

// Option names are tried before the one-letter forms; only a name that matches no option is sorted
// by its letter, the digit after it and its length.
void item(Settings& s, const char* token, int line) {
    char file[16];
    fileName(s, file, sizeof file);
    if (s.menuNumber) {
        if (token[0] == ']')
            s.menuNumber = 0;
        else
            menuEntry(s, token);
        return;
    }
    const char* eq = std::strchr(token, '=');
    if (!eq && token[0] != '[') {
        char text[kTokenMax + 80];
        std::snprintf(text, sizeof text, "Missing '=' in %s (line %d) item: \"%s\"\r\n", file, line, token);
        consoleMessage(text, true);
        return;
    }
    char name[kTokenMax + 1];
    size_t nameLength = eq ? size_t(eq - token) : std::strlen(token);
    std::memcpy(name, token, nameLength);
    name[nameLength] = 0;
    const char* value = eq ? eq + 1 : "";

    if (name[0] == '[') {
        long n = decimal(name + 1);
        if (n < 1 || n > 16) {
            char text[64];
            std::snprintf(text, sizeof text, "Menu number %ld is out of range\r\n", n);
            consoleMessage(text, true);
            return;
        }
        s.menuNumber = int(n);
        s.menuEntries = 0;
        // Emptied so that a menu defined again, in either file, replaces the earlier one instead
        // of growing it.
        menuRecord(s.menuNumber)->entryCount = 0;
        return;
    }
    for (int i = 0; i < kOptionCount; ++i) {
        if (!prefixNoCase(name, optionTable[i].name)) continue;
        // Must come before setOption, which chooses its parsing by kind: as a number, the value
        // goes through decimal.
        if (std::strncmp(name, "unix", 4) == 0) setOptionKind(i, kKindNumber);
        // The null window marks a value from a settings file: switches then take the value given
        // instead of toggling, and colour lists are accepted.
        setOption(i, value, nullptr);
        return;
    }
    const char letter = lower(name[0]);
    const bool digitNext = name[1] >= '0' && name[1] <= '9';
    const size_t length = std::strlen(name);
    const long n = digitNext ? decimal(name + 1) : 0;
    if (letter == 'k' && digitNext) {
        // The leading zero selects the table: k059 binds scan key 59, k59 binds ASCII key 59.
        if (name[1] == '0') {
            if (n >= 0 && n <= 255) bindScanKey(int(n), bindingCommand(value));
        } else if (n >= 0 && n <= 127) {
            bindAsciiKey(int(n), bindingCommand(value));
        }
    } else if (letter == 'b' && length == 3) {
        int m = hexDigit(name[1]), b = hexDigit(name[2]);
        bindClick((m & 7) * 8 + (b & 7), uint8_t(bindingCommand(value)));
    } else if (letter == 'c' && digitNext) {
        if (n < 200 || n > 255) {
            char text[64];
            std::snprintf(text, sizeof text, "command %ld redefinition is out of range.\r\n", n);
            consoleMessage(text, false);
            return;
        }
        const char* text = value[0] ? value + 1 : value;
        int textLength = int(std::strlen(text));
        if (textLength > 0 && text[textLength - 1] == '"') --textLength;
        redefinitionTable[n - 200] = storeString(text, textLength);
    } else if ((letter == 'm' || letter == 'n') && digitNext) {
        int d = name[1] - '0';
        if (d <= 8) bindGesture(letter == 'm' ? 0 : 1, d, bindingCommand(value));
    } else if (letter == 'q' && digitNext) {
        int16_t v = int16_t(decimal(value));
        if (name[1] == '1')
            setGestureSteep(v);
        else if (name[1] == '2')
            setGestureMiddle(v);
        else
            setGestureShallow(v);
    } else if ((letter == 't' || letter == 'l') && length == 3) {
        int sh = hexDigit(name[1]), b = hexDigit(name[2]);
        // Folds the two lowest bits into one, so 1, 2 and 3 all give 1, while 4 gives 2 and 8
        // gives 4. For t41 the index is 2 * 8 + 1 = 17.
        int folded = (sh / 2) | (sh & 1);
        bindMenuLineClick((folded & 7) * 8 + (b & 7), uint8_t(bindingCommand(value)));
        int step = letter == 't' ? 1 : -1;
        // The sign of menuLineCount tells the side, positive for t and negative for l. An entry
        // for the other side has its step reversed, so the count still moves away from zero: at 2,
        // an l entry gives 3.
        if ((letter == 'l' && menuLineCount > 0) || (letter == 't' && menuLineCount < 0)) {
            consoleMessage("Mixing top and bottom menus in mvqn.ini\r\n", true);
            step = -step;
        }
        setMenuLineCount(int16_t(menuLineCount + step));
    } else if (letter == 'w' && length == 4) {
        int index;
        if (name[1] == 't' || name[1] == 'b') {
            // Indexes 0 to 3 are for t and 4 to 7 for b: wbrm gives 4 + 2 + 1 = 7.
            index = name[1] == 't' ? 0 : 4;
            if (name[2] == 'r') index += 2;
            if (name[3] == 'm') index += 1;
        } else {
            index = name[3] == 'r' ? 9 : 8;
        }
        bindCorner(index, uint8_t(bindingCommand(value)));
    } else {
        char text[kTokenMax + 80];
        std::snprintf(text, sizeof text, "Unknown option name [%s] in %s (line %d)\r\n", name, file, line);
        consoleMessage(text, true);
    }
}

void readFile(const char* path, bool local, uint8_t* buffer, int32_t size) {
    int16_t handle = dosOpen(path, 0);
    if (handle < 0) return;
    Reader r{handle, buffer, size};
    Settings s{local};
    char token[kTokenMax + 1];
    int line;
    while (nextToken(r, token, line)) item(s, token, line);
    dosClose(handle);
}

}  // namespace

void initIniFile() {
    stringStoreFill = 0;
    std::memset(stringStore, 0, sizeof stringStore);
    for (auto& r : redefinitionTable) r = nullptr;
}

const char* storeString(const char* text, int length, bool* cut) {
    int room = kStringStoreSize - stringStoreFill;
    if (cut) *cut = false;
    if (room <= 0) {
        if (cut) *cut = true;
        return nullptr;
    }
    // One byte is kept for the zero: with 5 bytes left, a text of 8 characters is cut to 4.
    if (length > room - 1) {
        length = room - 1;
        if (cut) *cut = true;
    }
    char* at = stringStore + stringStoreFill;
    std::memcpy(at, text, size_t(length));
    at[length] = 0;
    stringStoreFill = int16_t(stringStoreFill + length + 1);
    return at;
}

const char* placeInStore(int offset, const char* text, int length) {
    std::memcpy(stringStore + offset, text, size_t(length) + 1);
    return stringStore + offset;
}

const char* findInPath(const char* name) {
    static char found[80];
    if (std::strlen(name) < sizeof found && dosGetAttributes(name) >= 0) {
        std::strcpy(found, name);
        return found;
    }
    const char* path = dosGetEnv("PATH");
    if (!path) return nullptr;
    while (*path) {
        const char* end = std::strchr(path, ';');
        size_t n = end ? size_t(end - path) : std::strlen(path);
        size_t nameLength = std::strlen(name);
        // Leaves room for an added backslash and the zero; a directory too long for the buffer is
        // passed over.
        if (n > 0 && n + 1 + nameLength < sizeof found) {
            std::memcpy(found, path, n);
            size_t at = n;
            if (found[at - 1] != '\\') found[at++] = '\\';
            std::memcpy(found + at, name, nameLength + 1);
            if (dosGetAttributes(found) >= 0) return found;
        }
        if (!end) break;
        path = end + 1;
    }
    return nullptr;
}

int readSettings() {
    // Halves the request after each failure, down to 32 bytes; if that fails too, the static
    // 16-byte buffer serves, which means more reads but the same result.
    int32_t size = 4096;
    uint8_t* buffer = nullptr;
    while (size > 16 && !(buffer = dosAllocFar(uint32_t(size)))) size /= 2;
    static uint8_t fallback[16];
    uint8_t* readBuffer = buffer ? buffer : fallback;
    if (!buffer) size = sizeof fallback;

    const char* main = findInPath("mvqn.ini");
    if (!main) {
        dosFreeFar(buffer);
        return 1;
    }
    char mainPath[80];
    std::strcpy(mainPath, main);
    // Zeroed once before both files, so colour sets from mvqn.ini survive a local file that gives
    // none; settleColourSets has to wait until both are read.
    setTextSetCount(0);
    setBorderSetCount(0);
    readFile(mainPath, false, readBuffer, size);
    readFile("qnlocal.ini", true, readBuffer, size);

    settleColourSets();
    dosFreeFar(buffer);
    return 0;
}

}  // namespace mvqn
