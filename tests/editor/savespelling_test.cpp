// A save that replaces a file leaves the host entry spelt as it was, however
// the editor wrote the name: its own name, a save onto another file, an
// append (Shift+F2) and the save-back on close.
#include <set>

#include "editor/services/dosio.h"
#include "editor/text/closefile.h"
#include "editor/text/save.h"
#include "editor/text/texterror.h"
#include "edtext_fixture.h"

namespace mvqn {
namespace {

TextAnswer yes(TextQuestion, const char*) { return kAnswerYes; }
void quiet(const TextError&) {}

class SaveSpelling : public EdText {
protected:
    void SetUp() override {
        EdText::SetUp();
        setTextReporter(quiet);
        setTextAsker(yes);
    }
    void TearDown() override {
        setTextReporter(nullptr);
        setTextAsker(nullptr);
        EdText::TearDown();
    }
    std::set<std::string> entries() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(tmp / "Docs")) out.insert(e.path().filename().string());
        return out;
    }
};

TEST_F(SaveSpelling, ReplacedFilesKeepTheirHostSpelling) {
    const struct {
        const char* how;
        const char* hostName;  // the file the editor reads, in Docs
        const char* openAs;
        const char* target;  // the host file saved over (nullptr: the file itself)
        const char* saveAs;  // the name the save is given (nullptr: the file's own)
        int append;
        bool closing;  // saved back when the window closes
        const char* result;  // the bytes under the target afterwards
    } cases[] = {
        {"own name", "CMakeLists.txt", "C:\\DOCS\\cmakelists.txt", nullptr, nullptr, 0, false, "new old\r\n"},
        {"own name in capitals", "CMakeLists.txt", "c:\\docs\\CMAKELISTS.TXT", nullptr, nullptr, 0, false,
         "new old\r\n"},
        {"capitals read small", "README.TXT", "C:\\DOCS\\readme.txt", nullptr, nullptr, 0, false, "new old\r\n"},
        {"mixed read otherwise", "MixedCase.Txt", "C:\\DOCS\\MIXEDCASE.TXT", nullptr, nullptr, 0, false,
         "new old\r\n"},
        {"onto another file", "a.txt", "C:\\DOCS\\A.TXT", "MixedCase.Txt", "C:\\DOCS\\mixedcase.txt", 0, false,
         "new old\r\n"},
        {"appended onto another", "a.txt", "C:\\DOCS\\A.TXT", "Log.Txt", "C:\\DOCS\\LOG.TXT", 1, false,
         "log\r\nnew old\r\n"},
        {"saved back on close", "CMakeLists.txt", "C:\\DOCS\\CMAKELISTS.TXT", nullptr, nullptr, 0, true,
         "new old\r\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.how);
        fs::remove_all(tmp / "Docs");
        put(std::string("Docs/") + k.hostName, "old\r\n");
        if (k.target) put(std::string("Docs/") + k.target, "log\r\n");
        std::set<std::string> before = entries();
        const int16_t id = openFile(k.openAs);
        ASSERT_GE(id, 0);
        const int32_t at = spill("new ");
        setPieces(id, {{1, at, 4}, {0, 0, 5}});
        if (k.closing) {
            EXPECT_EQ(closeFile(id, closeAsk), 0);
        } else {
            EXPECT_EQ(saveTo(id, k.saveAs ? k.saveAs : k.openAs, k.append), 1);
        }
        dosGetAttributes("C:\\DOCS");  // the editor goes on
        EXPECT_EQ(entries(), before);
        EXPECT_EQ(slurp(std::string("Docs/") + (k.target ? k.target : k.hostName)), k.result);
        if (!k.closing) {
            EXPECT_EQ(closeFile(id, closeDiscard), 0);
        }
    }
}

// A name not there keeps the case it is given.
TEST_F(SaveSpelling, ANewNameKeepsItsCase) {
    put("Docs/a.txt", "old\r\n");
    const int16_t id = openFile("C:\\DOCS\\A.TXT");
    ASSERT_GE(id, 0);
    EXPECT_EQ(saveTo(id, "C:\\DOCS\\NewName.Txt", 0), 1);
    EXPECT_EQ(saveTo(id, "C:\\DOCS\\UPPER.TXT", 0), 1);
    EXPECT_EQ(entries(), (std::set<std::string>{"NewName.Txt", "UPPER.TXT", "a.txt"}));
    EXPECT_EQ(closeFile(id, closeDiscard), 0);
}

}  // namespace
}  // namespace mvqn
