/*
 * Turns a text of comma-separated rules into a table and answers, at each counted DOS call,
 * whether that call must fail and with which error. configure parses into a local table and copies
 * it to gRules when the whole text is good, then zeroes the counters in gCalls. After that hit
 * advances a counter and looks through the rules, while takeRoom and returnRoom keep the byte
 * budget of diskfull. The file services call hit before they act, and give back after a write the
 * room they took but did not use.
 */
#include "pc/dos/faults.h"

#include <cstring>

#include "pc/profile.h"

namespace pc::dos::faults {

namespace {

constexpr int kOps = static_cast<int>(Op::count_);

// Indexed by Op, so the order must be that of the enum: parse casts the index found here straight
// to an Op.
constexpr const char* kOpNames[kOps] = {
    "create", "open", "close", "read", "write", "seek", "remove", "rename",
    "getAttributes", "setAttributes", "getFileTime", "setFileTime", "makeDirectory",
    "removeDirectory", "setCurrentDirectory", "getCurrentDirectory", "findFirst", "findNext", "allocate",
    "freeMemory", "resizeMemory", "getDeviceInfo", "setDeviceInfo",
};

constexpr int kMaxRules = 32;

struct Rule {
    Op op;
    long nth;  // 0 = every call
    int code;
};

struct Rules {
    Rule rule[kMaxRules];
    int count = 0;
    bool diskLimited = false;
    uint64_t room = 0;
};

Rules gRules;
long gCalls[kOps];

bool parseNumber(const std::string& s, long max, long& out) {
    if (s.empty() || s.size() > 12) return false;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > max) return false;
    out = v;
    return true;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

bool fail(std::string* error, const std::string& msg) {
    if (error) *error = "PC_FAULTS: " + msg;
    return false;
}

bool parse(const std::string& text, Rules& out, std::string* error) {
    out = Rules{};
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = trim(text.substr(start, end - start));
        start = end + 1;
        if (item.empty()) {
            // Blank text and a trailing comma are accepted: after "rename=5," the last item is
            // empty and ends where the text ends. ",rename=5" fails, as its empty item ends at a
            // comma.
            if (end == text.size()) break;
            return fail(error, "empty rule");
        }
        size_t eq = item.find('=');
        if (eq == std::string::npos) return fail(error, "rule '" + item + "' has no '='");
        std::string left = trim(item.substr(0, eq));
        std::string right = trim(item.substr(eq + 1));
        if (left == "diskfull") {
            long n;
            if (!parseNumber(right, 0x7FFFFFFFL, n))
                return fail(error, "rule '" + item + "': diskfull needs a byte count");
            out.diskLimited = true;
            out.room = static_cast<uint64_t>(n);
            continue;
        }
        std::string name = left;
        long nth = 0;
        size_t hash = left.find('#');
        if (hash != std::string::npos) {
            name = trim(left.substr(0, hash));
            // A written 0 is refused because nth 0 already stands for every call.
            if (!parseNumber(trim(left.substr(hash + 1)), 1000000000L, nth) || nth == 0)
                return fail(error, "rule '" + item + "': the call number after '#' must be 1 or more");
        }
        int op = -1;
        for (int i = 0; i < kOps; ++i)
            if (name == kOpNames[i]) op = i;
        if (op < 0) return fail(error, "unknown operation '" + name + "'");
        long code;
        if (!parseNumber(right, 255, code) || code == 0)
            return fail(error, "rule '" + item + "': the error code must be 1 to 255");
        if (out.count == kMaxRules) return fail(error, "too many rules");
        out.rule[out.count++] = Rule{static_cast<Op>(op), nth, static_cast<int>(code)};
    }
    return true;
}

}  // namespace

bool valid(const std::string& text, std::string* error) {
    Rules scratch;
    return parse(text, scratch, error);
}

bool configure(const std::string& text, std::string* error) {
    Rules parsed;
    if (!parse(text, parsed, error)) return false;
    gRules = parsed;
    std::memset(gCalls, 0, sizeof gCalls);
    return true;
}

int hit(Op op) {
    int i = static_cast<int>(op);
    long n = ++gCalls[i];
    for (int r = 0; r < gRules.count; ++r) {
        const Rule& rule = gRules.rule[r];
        // The first matching rule wins: with "write#3=5,write=29" the third write gets 5 and the
        // others 29; with the two swapped each write gets 29.
        if (rule.op == op && (rule.nth == 0 || rule.nth == n)) return rule.code;
    }
    return 0;
}

long calls(Op op) { return gCalls[static_cast<int>(op)]; }

uint32_t takeRoom(uint32_t count) {
    if (!gRules.diskLimited) return count;
    // Room 100 and count 512 give 100 and leave 0, so the next write gets 0. n is at most room, so
    // the subtraction cannot wrap.
    uint32_t n = gRules.room < count ? static_cast<uint32_t>(gRules.room) : count;
    gRules.room -= n;
    return n;
}

void returnRoom(uint32_t count) {
    if (gRules.diskLimited) gRules.room += count;
}

void reset() {
    // A failed configure leaves the old rules in force, so the empty text is needed to clear them
    // and the counts.
    if (!configure(profile().faults)) configure("");
}

}  // namespace pc::dos::faults
