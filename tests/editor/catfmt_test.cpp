/*
 * Checks the catalogue formatter by comparing its output text with what each format and argument
 * list should give, including formats that disagree with their arguments. The table cases go
 * through one helper, which turns a vector of arguments into the initializer list the formatter
 * takes. Separate tests cover cutting at the buffer's capacity and the summary of conversion kinds
 * a format asks for.
 */
#include "editor/display/catfmt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mvqn {
namespace {

struct Case {
    const char* format;
    // At most four: fmt() passes on no more than that.
    std::vector<FmtArg> args;
    const char* expected;
};

std::string fmt(const char* format, const std::vector<FmtArg>& args, size_t cap = 200) {
    // The filler is not zero, so the text ends properly only if the formatter writes its own
    // terminator.
    std::vector<char> out(cap, '#');
    // initializer_list cannot be built from a vector: pass up to four by hand.
    switch (args.size()) {
    case 0: formatCatalogue(out.data(), cap, format, {}); break;
    case 1: formatCatalogue(out.data(), cap, format, {args[0]}); break;
    case 2: formatCatalogue(out.data(), cap, format, {args[0], args[1]}); break;
    case 3: formatCatalogue(out.data(), cap, format, {args[0], args[1], args[2]}); break;
    default: formatCatalogue(out.data(), cap, format, {args[0], args[1], args[2], args[3]}); break;
    }
    return out.data();
}

TEST(CatFmt, ConversionsTakeOnlyWhatTheCallSupplies) {
    // A conversion that does not fit the next argument is copied out literally and leaves that
    // argument for the next one: "%s then %d" with 7 gives "%s then 7". Length modifiers still
    // narrow: 70000 under %hd is 70000 - 65536 = 4464.
    const Case cases[] = {
        {"plain text", {}, "plain text"},
        {"%s has %ld chars", {"A.TXT", 1234L}, "A.TXT has 1234 chars"},
        {"%d%%", {42}, "42%"},
        {"[%5d|%-4s|%03x|%c]", {7, "ab", 10, 'Z'}, "[    7|ab  |00a|Z]"},
        {"%.3s", {"abcdef"}, "abc"},
        {"%hd", {70000}, "4464"},
        {"%lu", {-1}, "4294967295"},
        // hostile entries
        {"%n", {5}, "%n"},
        {"x%ny", {}, "x%ny"},
        {"%s", {42}, "%s"},
        {"%s then %d", {7}, "%s then 7"},
        {"%d %d %d", {1}, "1 %d %d"},
        {"%s%s%s%s", {"a"}, "a%s%s%s"},
        {"%*d", {3, 4}, "%*d"},
        {"%.*s", {2, "abc"}, "%.*s"},
        {"%999d", {1}, "%999d"},
        {"%q and %", {}, "%q and %"},
        {"%ls", {"w"}, "%ls"},
        {"%d", {"text"}, "%d"},
        {"%c", {"text"}, "%c"},
        {"%c", {65}, "A"},
        // flags and precisions the conversion has no use for are dropped,
        // never handed on to the C library
        {"%#s|%05s|%+s", {"ab", "cd", "ef"}, "ab|   cd|ef"},
        {"%-3c|%.3c|%03c", {'Z', 'Y', 'X'}, "Z  |Y|  X"},
        {"%#d|%+d|% d", {5, 6, 7}, "5|+6| 7"},
        {"%#x|%+u", {255, 3}, "0xff|3"},
    };
    for (const Case& c : cases) EXPECT_EQ(fmt(c.format, c.args), c.expected) << c.format;
}

TEST(CatFmt, OutputIsCutAtCapacity) {
    // The capacity includes the terminator, so 8 leaves seven characters of "abcdef-ghi".
    EXPECT_EQ(fmt("%s-%s", {"abcdef", "ghi"}, 8), "abcdef-");
    EXPECT_EQ(fmt("%d", {123456}, 4), "123");
    // Starts nonzero to show that the terminator is written even when nothing else fits.
    char one[1] = {'x'};
    EXPECT_EQ(formatCatalogue(one, 1, "abc", {}), 0);
    EXPECT_EQ(one[0], 0);
}

TEST(CatFmt, ConversionKindsListsWhatAFormatAsksFor) {
    // One letter per conversion, whatever its width or length; "%%" adds none, and an unsupported
    // or unfinished one, such as a trailing "%", gives "?".
    const struct { const char* format; const char* kinds; } cases[] = {
        {"no conversions, 100%%", ""},
        {"%s: %ld bytes", "si"},
        {"%-12s%5d%c", "sic"},
        {"%n and %*d and 50%", "???"},
    };
    for (const auto& c : cases) {
        char out[16];
        conversionKinds(c.format, out, sizeof out);
        EXPECT_STREQ(out, c.kinds) << c.format;
    }
}

}  // namespace
}  // namespace mvqn
