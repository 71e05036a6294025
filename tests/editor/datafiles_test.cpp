// The suite's message files are data: their layout and conversions are
// checked here so a wording change cannot break a caller.
#include "editor/display/catfmt.h"
#include "editor/display/messages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace mvqn {
namespace {

// Binary mode keeps the carriage returns, which the layout checks below look for. A file that
// cannot be opened comes back as an empty string, so it shows up as a failed size or entry count
// in the caller.
std::string readData(const char* name) {
    std::ifstream in(std::string(SOURCE_DIR) + "/data/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Entry n is the nth line counted from 0, without its line feed but with any carriage return left
// in. Text after the last line feed is not returned as an entry.
std::vector<std::string> catalogueLines() {
    std::string all = readData("mvqn.err");
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == '\n') lines.push_back(all.substr(start, i - start)), start = i + 1;
    // After each line feed start points just past it, so it equals the file size only when nothing
    // follows the last one. An empty file passes here (0 and 0) and is caught by the callers'
    // entry count.
    EXPECT_EQ(start, all.size()) << "the last entry must end with a line feed";
    return lines;
}

TEST(DataFiles, CatalogueHasEveryEntryWithinTheRow) {
    auto lines = catalogueLines();
    ASSERT_EQ(lines.size(), size_t(kCatalogueEntries));
    for (size_t n = 0; n < lines.size(); ++n) {
        EXPECT_LE(lines[n].size(), 79u) << "entry " << n;
        // A carriage return would be shown as a glyph at the end of the message.
        EXPECT_EQ(lines[n].find('\r'), std::string::npos) << "entry " << n;
    }
}

TEST(DataFiles, CatalogueConversionsMatchWhatCallersPass) {
    // 'i' integer, 's' text, 'c' character, in the callers' order; every
    // other entry is shown as it stands and must hold no '%' at all.
    const std::map<int, std::string> formatted = {
        {7, "i"},   {9, "s"},   {11, "si"}, {17, "s"},   {19, "si"},
        {21, "si"}, {22, "i"},  {23, "s"},  {24, "s"},   {26, "s"},
        {27, "si"}, {29, "s"},  {30, "s"},  {35, "ssis"}, {37, "s"},
        {43, "s"},  {46, "s"},  {47, "s"},  {50, "cssssssiiii"},
        {54, "i"},  {56, "s"},  {57, "i"},  {59, "is"},  {60, "s"},
        {68, "s"},
    };
    auto lines = catalogueLines();
    // Must stop the test on a mismatch: the loop below indexes lines up to kCatalogueEntries,
    // whatever was read.
    ASSERT_EQ(lines.size(), size_t(kCatalogueEntries));
    for (int n = 0; n < kCatalogueEntries; ++n) {
        // The longest list expected is the 11 letters of entry 50, so 32 bytes leave room for
        // extra conversions to show up in a failure.
        char kinds[32];
        conversionKinds(lines[n].c_str(), kinds, sizeof kinds);
        auto it = formatted.find(n);
        if (it == formatted.end())
            EXPECT_EQ(lines[n].find('%'), std::string::npos) << "entry " << n;
        else
            EXPECT_EQ(kinds, it->second) << "entry " << n << ": " << lines[n];
        // In printf formats %n writes through a pointer argument, and none of the kinds listed
        // above stands for that.
        EXPECT_EQ(lines[n].find("%n"), std::string::npos) << "entry " << n;
    }
    // The banner test below passes 11 values: one character, six texts and four integers.
    EXPECT_EQ(formatted.at(50).size(), 11u);
}

TEST(DataFiles, CatalogueLettersAtFixedOffsets) {
    auto lines = catalogueLines();
    ASSERT_EQ(lines.size(), size_t(kCatalogueEntries));
    // The banner starts with the fill character and the SAVE mark.
    EXPECT_EQ(lines[50].rfind("%c%s", 0), 0u);
    // Yes and no letters.
    ASSERT_FALSE(lines[66].empty());
    ASSERT_FALSE(lines[67].empty());
    EXPECT_EQ(lines[66][0], 'y');
    EXPECT_EQ(lines[67][0], 'n');
    // The browser's button bar: a capital letter starting a word at each offset.
    const std::string& bar = lines[31];
    for (size_t off : {0u, 16u, 32u, 49u, 71u}) {
        ASSERT_LT(off, bar.size());
        // The cast matters because isupper is undefined for a negative char, which a byte above
        // 127 can be.
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(bar[off]))) << off;
        // Offset 0 has no character before it, and off - 1 would wrap round to a huge index.
        if (off > 0) { EXPECT_EQ(bar[off - 1], ' ') << off; }
    }
}

TEST(DataFiles, BannerFormatPutsSaveAtIndexOneToFour) {
    auto lines = catalogueLines();
    ASSERT_EQ(lines.size(), size_t(kCatalogueEntries));
    char out[160];
    formatCatalogue(out, sizeof out, lines[50].c_str(),
                    {'=', "SAVE", "C:\\A.TXT", "*", "  OverType", "", "  UNIX", 1, 23, 1, 78});
    std::string banner = out;
    // The fill character takes index 0, so SAVE fills 1 to 4. Anything put between the first two
    // conversions would move it.
    EXPECT_EQ(banner.substr(0, 5), "=SAVE");
    // The path and the star are separate arguments but are looked for as one text, so their
    // conversions must adjoin.
    for (const char* part : {"C:\\A.TXT*", "OverType", "UNIX", "23", "78"})
        EXPECT_NE(banner.find(part), std::string::npos) << part << " in " << banner;
    EXPECT_EQ(banner.find('%'), std::string::npos) << banner;
}

TEST(DataFiles, HelpFileHasARecordPerCommandAndHelpForEveryAction) {
    std::string all = readData("mvqn.msg");
    // A short file has to stop here, since substr throws when a record would start past the end.
    ASSERT_EQ(all.size(), size_t(256 * kHelpRecordSize));
    std::vector<int> actions = {1, 2, 3, 4, 5, 8, 9, 10, 12, 14, 15, 16, 19, 20, 22,
                                23, 24, 25, 26, 27, 28, 29, 34, 35, 36, 37, 39, 40,
                                45, 46, 48, 49, 50, 51, 52, 55, 56, 57, 58, 59, 60,
                                61, 62, 63, 65, 66, 67, 69, 70, 71, 73, 74, 75, 78,
                                79, 80, 82, 84, 85, 88, 102, 103, 105, 106, 107, 108,
                                109, 110, 111};
    for (int m = 93; m <= 100; ++m) actions.push_back(m);
    for (int c = 210; c <= 245; ++c) actions.push_back(c);
    std::vector<bool> hasAction(256, false);
    for (int c : actions) hasAction[c] = true;
    for (int c = 0; c < 256; ++c) {
        std::string rec = all.substr(size_t(c) * kHelpRecordSize, kHelpRecordSize);
        // With the 78 characters of text before it, this pair fixes a record at 80 bytes.
        EXPECT_EQ(rec.substr(78), "\r\n") << "record " << c;
        std::string text = rec.substr(0, 78);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << "record " << c;
        bool blank = text.find_first_not_of(' ') == std::string::npos;
        // Checked both ways: command 59 is listed and must have text, while 31 is not listed and
        // must be all blanks. A new command therefore needs its record and its place in the list
        // together.
        EXPECT_EQ(!blank, bool(hasAction[c])) << "record " << c << ": " << text;
    }
}

}  // namespace
}  // namespace mvqn
