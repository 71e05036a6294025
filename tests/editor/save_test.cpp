// Writing texts out: byte for byte, over the file being read, beside it
// through a temporary file, and never half of each when a DOS call fails.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "editor/common/options.h"
#include "editor/services/dosio.h"
#include "editor/text/changelog.h"
#include "editor/text/pieces.h"
#include "editor/text/save.h"
#include "editor/text/saveon.h"
#include "editor/text/spill.h"
#include "editor/text/texterror.h"
#include "edtext_fixture.h"
#include "piecebytes.h"
#include "pc/dos/fileinfo.h"

namespace mvqn {
namespace {

using test::bytesOf;

// Filled side by side by record(): the name at an index belongs to the report at the same index.
std::vector<TextError> reports;
std::vector<std::string> reportNames;
// The reply to every question. It is a global because the asker is a plain function and cannot
// reach the fixture.
TextAnswer nextAnswer = kAnswerYes;

void clearReports() {
    reports.clear();
    reportNames.clear();
}
void record(const TextError& e) {
    reports.push_back(e);
    // The name is copied while the report is being made, since the tests look at it only after the
    // save has returned. A null name is kept as empty.
    reportNames.push_back(e.name ? e.name : "");
}
TextAnswer answer(TextQuestion, const char*) { return nextAnswer; }

// Equal bytes; a difference is told by its place, not by dumping the texts.
testing::AssertionResult Same(const std::string& a, const std::string& b) {
    if (a == b) return testing::AssertionSuccess();
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // When one text is the beginning of the other, i stops at the shorter size; substr at that
    // place gives an empty string and does not throw.
    return testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at "
                                       << i << ": \"" << a.substr(i, 20) << "\" vs \"" << b.substr(i, 20) << "\"";
}

class Save : public EdText {
protected:
    void beforeFileio() override { buffers = 25; }  // the smallest cache: texts far larger than it
    void SetUp() override {
        EdText::SetUp();
        clearReports();
        nextAnswer = kAnswerYes;
        setTextReporter(record);
        setTextAsker(answer);
    }
    void TearDown() override {
        pc::dos::faults::configure("");
        setTextReporter(nullptr);
        setTextAsker(nullptr);
        EdText::TearDown();
    }
    bool reported(TextFault f, const std::string& name = "") const {
        for (size_t i = 0; i < reports.size(); ++i)
            if (reports[i].fault == f && (name.empty() || reportNames[i] == name || reportNames[i] == "C:\\" + name))
                return true;
        return false;
    }
    std::string dump() const {
        std::string s;
        for (size_t i = 0; i < reports.size(); ++i)
            s += " [" + std::to_string(int(reports[i].fault)) + " " + reportNames[i] + "]";
        return s;
    }
    // A text of n lines with the given line end, each line telling its number.
    static std::string lines(int n, const char* end) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + " of the text" + end;
        return s;
    }
    // Opens name over bytes and changes the text: a middle piece moved to the
    // front and typed text in between, so spans come from both sources and
    // out of file order. Returns the expected text.
    std::string changed(const std::string& name, const std::string& bytes, int16_t& id) {
        put(name, bytes);
        id = openFile(name.c_str());
        EXPECT_GE(id, 0);
        const int32_t n = int32_t(bytes.size()), half = n / 2;
        int32_t at = spill("<typed>");
        setPieces(id, {{0, half, n - half}, {1, at, 7}, {0, 0, half}});
        return bytes.substr(size_t(half)) + "<typed>" + bytes.substr(0, size_t(half));
    }
    // As changed(), for a text saved and edited on: the text lacks the
    // file's last 100 bytes, which a logged deletion holds, and the cut
    // buffer holds bytes the text holds elsewhere. entry: the deletion's.
    std::string changedWithHistory(const std::string& name, const std::string& bytes, int16_t& id, int16_t& entry) {
        std::string text = changed(name, bytes, id);
        const int32_t n = int32_t(bytes.size()), half = n / 2;
        const Piece* typed = fileTable[id].firstPiece->next;
        setPieces(id, {{0, half, n - half - 100}, {1, typed->srcPos, 7}, {0, 0, half}});
        text.erase(size_t(n - half - 100), 100);
        Piece* removed = newPiece();
        *removed = Piece{PieceSource::file, n - 100, 100, nullptr, nullptr};
        logChange(ChangeKind::deleted, id, n - half - 100, 100, removed);
        entry = logIndex;
        Piece* cut = newPiece();
        *cut = Piece{PieceSource::file, 10, 50, nullptr, nullptr};
        fillCutBuffer(id, cut, 50, 0, -1);
        freePieceList(cut);
        return text;
    }
    // What undo and a paste would read of what changedWithHistory set up.
    testing::AssertionResult historyReads(int16_t id, int16_t entry, const std::string& bytes) {
        const std::string deleted = bytesOf(changeLog[entry].pieces, fileTable[id].handle);
        if (deleted != bytes.substr(bytes.size() - 100)) return testing::AssertionFailure() << "the deletion reads wrong";
        const int16_t cutHandle = cutBuffer.detached ? spillHandle : cutBuffer.handle;
        if (!cutBuffer.detached && cutHandle != fileTable[id].handle)
            return testing::AssertionFailure() << "the cut buffer reads another handle";
        if (bytesOf(cutBuffer.pieces, cutHandle) != bytes.substr(10, 50))
            return testing::AssertionFailure() << "the cut buffer reads wrong";
        return testing::AssertionSuccess();
    }
    // After a save and go on: the text is the file, as if just opened.
    testing::AssertionResult isTheFile(int16_t id, const std::string& name) {
        if (isModified(id)) return testing::AssertionFailure() << "still modified";
        if (fileTable[id].firstPiece->next) return testing::AssertionFailure() << "more than one piece";
        return Same(forwardSpans(id), slurp(name));
    }
    // The ways of a save the sweeps run: over another file, appended to it,
    // to a new file, back over its own file at the close, and over its own
    // file going on.
    enum Way { over, append, fresh, back, goOn };
    struct SaveCase {
        int16_t id = -1, entry = -1;  // the text, and its logged deletion (goOn)
        std::string text, before, after, target;
    };
    // Everything but the spill file gone, DOC.TXT open on old and changed,
    // the target there as before the save.
    SaveCase prepare(Way way, const std::string& old) {
        for (auto& e : fs::directory_iterator(tmp))
            if (e.path().filename() != "qntemp.add") fs::remove(e.path());
        SaveCase c;
        const bool own = way == back || way == goOn;
        c.text = way == goOn ? changedWithHistory("DOC.TXT", old, c.id, c.entry) : changed("DOC.TXT", old, c.id);
        if (!own && way != fresh) put("T.TXT", "old target\r\n");
        c.before = own ? old : way == fresh ? "" : "old target\r\n";
        c.after = way == append ? c.before + c.text : c.text;
        c.target = own ? "DOC.TXT" : "T.TXT";
        return c;
    }
    // The save the way asks for: whether it says it saved.
    bool runSave(Way way, const SaveCase& c) {
        switch (way) {
        case back: return closeFile(c.id, closeSaveBack) == 0;
        case goOn: return saveAndGoOn(c.id) == 1;
        default: return saveTo(c.id, c.target.c_str(), way == append) == 1;
        }
    }
    // A close that fails twice leaves its handle open for good (DOS keeps
    // it): let go of every one but the spill file's, so that the runs of a
    // sweep do not use up each other's handles.
    static void letGoOfHandles() {
        for (int h = 5; h < 20; ++h)
            if (h != spillHandle) pc::dos::close(h);
    }
    std::vector<std::string> leftovers() {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(tmp)) {
            std::string n = e.path().filename().string();
            if (n.rfind("tempfile.", 0) == 0) names.push_back(n);
        }
        return names;
    }
};

TEST_F(Save, ByteForByteAsTheTextStands) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"CR LF", lines(40, "\r\n")},
        {"UNIX", lines(40, "\n")},
        {"far larger than the cache", lines(20000, "\r\n")},
        {"control bytes", std::string("a\x1A\0b\r\r\n\xFF", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int16_t id;
        std::string text = changed("IN.TXT", c.bytes, id);
        ASSERT_GT(fs::file_size(tmp / "IN.TXT"), 0u);
        EXPECT_EQ(saveTo(id, "OUT.TXT", 0), 1);
        EXPECT_TRUE(Same(slurp("OUT.TXT"), text));
        EXPECT_TRUE(Same(slurp("IN.TXT"), c.bytes)) << "the file read stays as it was";
        EXPECT_EQ(saveTo(id, "OUT.TXT", 0), 1) << "over an existing file";
        EXPECT_TRUE(Same(slurp("OUT.TXT"), text));
        EXPECT_TRUE(leftovers().empty());
        EXPECT_EQ(closeFile(id, closeDiscard), 0);
        fs::remove(tmp / "OUT.TXT");
    }
}

TEST_F(Save, OverItsOwnFileAndAnotherWindowsFile) {
    int16_t id, other;
    const std::string bytes = lines(20000, "\r\n");
    const std::string text = changed("OWN.TXT", bytes, id);
    put("OTHER.TXT", lines(15000, "\n"));
    other = openFile("OTHER.TXT");
    ASSERT_GE(other, 0);
    const std::string otherText = textOf(other).substr(0, 100);

    EXPECT_EQ(saveTo(id, "OWN.TXT", 0), 1);
    EXPECT_TRUE(Same(slurp("OWN.TXT"), text));
    // The pieces hold offsets into the file as it was opened. If they were read from the newly
    // written file, the same offsets would give other text.
    EXPECT_TRUE(Same(forwardSpans(id), text)) << "the text is still read from the old bytes";
    EXPECT_EQ(saveTo(id, "OWN.TXT", 0), 1) << "and can be saved again";
    EXPECT_TRUE(Same(slurp("OWN.TXT"), text));

    // The target is open as another text. The name gets the new bytes, while that text must go on
    // giving its own 15000 lines.
    EXPECT_EQ(saveTo(id, "OTHER.TXT", 0), 1);
    EXPECT_TRUE(Same(slurp("OTHER.TXT"), text));
    EXPECT_TRUE(Same(forwardSpans(other).substr(0, 100), otherText));
    EXPECT_EQ(fileLength(other), int32_t(lines(15000, "\n").size()));
    EXPECT_TRUE(Same(backwardSpans(other), lines(15000, "\n")));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Save, AppendAddsOrCreates) {
    int16_t id;
    // The 15 bytes are split at 7, so the text is "second\r\n<typed>first\r\n".
    const std::string text = changed("A.TXT", "first\r\nsecond\r\n", id);
    put("LOG.TXT", "old log\r\n");
    EXPECT_EQ(saveTo(id, "LOG.TXT", 1), 1);
    EXPECT_TRUE(Same(slurp("LOG.TXT"), "old log\r\n" + text));
    EXPECT_EQ(saveTo(id, "NEW.TXT", 1), 1);
    EXPECT_TRUE(Same(slurp("NEW.TXT"), text));
    // The bytes the pieces point to stay at the front of the file, and the text is added after
    // them.
    EXPECT_EQ(saveTo(id, "A.TXT", 1), 1) << "onto the file being read";
    EXPECT_TRUE(Same(slurp("A.TXT"), "first\r\nsecond\r\n" + text));
    EXPECT_TRUE(Same(forwardSpans(id), text));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Save, TheFilesOwnBytesGoFileToFile) {
    // Each run of the file's own bytes is one copy from the file into the
    // target, which the fault rules count as one read and one write: a
    // fault at the eighth read fails these saves only when the bytes come
    // through the buffer, in reads of 32 KiB (more than fourteen of them).
    const std::string old = lines(20000, "\r\n");
    ASSERT_GT(old.size(), 14u * 32768);
    int16_t id;
    const std::string text = changed("DOC.TXT", old, id);
    for (const char* target : {"NEW.TXT", "DOC.TXT"}) {
        pc::dos::faults::configure("read#8=5");
        EXPECT_EQ(saveTo(id, target, 0), 1) << target;
        pc::dos::faults::configure("");
        EXPECT_TRUE(Same(slurp(target), text)) << target;
    }
    // Appended after a file's bytes: those go file to file as well.
    put("T.TXT", old);
    pc::dos::faults::configure("read#8=5");
    EXPECT_EQ(saveTo(id, "T.TXT", 1), 1);
    pc::dos::faults::configure("");
    EXPECT_TRUE(Same(slurp("T.TXT"), old + text));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Save, ReadOnlyTargetsAreRefused) {
    int16_t id;
    changed("A.TXT", "abc", id);
    put("RO.TXT", "keep");
    ASSERT_EQ(pc::dos::setAttributes("RO.TXT", pc::dos::kReadOnly), 0);
    // Appending and replacing are refused alike, with the same error code and report.
    for (int append : {0, 1}) {
        EXPECT_EQ(saveTo(id, "RO.TXT", append), 0);
        EXPECT_EQ(saveError, 5);
        EXPECT_TRUE(reported(TextFault::cannotWrite, "RO.TXT"));
    }
    EXPECT_TRUE(Same(slurp("RO.TXT"), "keep"));
    EXPECT_TRUE(leftovers().empty());
}

class SavePrinter : public Save {
protected:
    // What is written to PRN arrives in this file, where the test can read it back.
    void configure(pc::Profile& p) override { p.printerFile = (tmp / "printer.out").string(); }
};

TEST_F(SavePrinter, ADeviceIsWrittenRawAndNeverDeleted) {
    int16_t id;
    // 16 bytes with a 0x1A and a NUL in them; both must reach the device as they are.
    const std::string text = changed("A.TXT", std::string("one\x1A two\r\n\0three", 16), id);
    EXPECT_EQ(saveTo(id, "PRN", 0), 1);
    EXPECT_TRUE(Same(slurp("printer.out"), text));
    pc::dos::faults::configure("write=5");
    EXPECT_EQ(saveTo(id, "PRN", 0), 0);
    EXPECT_TRUE(reported(TextFault::writeShort));
    // The failed save added nothing and did not remove what the device had already received, as a
    // failed save to a new file would.
    EXPECT_TRUE(Same(slurp("printer.out"), text));
}

TEST_F(Save, ASpanLongerThanTheBufferGoesInParts) {
    int16_t id;
    const std::string bytes = lines(3000, "\r\n");
    changed("A.TXT", bytes, id);
    // Typed text of many blocks: spans of up to a block, each longer than
    // the buffer below, between runs of the file's own bytes.
    const std::string typed = lines(200, "\n");
    const int32_t at = spill(typed);
    // The typed text is 4090 bytes long and is set between the file's first 5000 bytes and the
    // rest. These pieces take the place of the ones changed() made.
    setPieces(id, {{0, 0, 5000}, {1, at, int32_t(typed.size())}, {0, 5000, int32_t(bytes.size()) - 5000}});
    const std::string text = bytes.substr(0, 5000) + typed + bytes.substr(5000);
    // Room for a buffer of 512 bytes only: every 1 KiB span is written in parts.
    std::vector<uint8_t*> taken;
    // First every block of 512 bytes is taken, then every remaining one of 16, so that the single
    // block freed below is the only room for a write buffer.
    for (uint8_t* b; (b = dosAllocFar(512)) != nullptr;) taken.push_back(b);
    std::vector<uint8_t*> small;
    for (uint8_t* b; (b = dosAllocFar(16)) != nullptr;) small.push_back(b);
    ASSERT_FALSE(taken.empty());
    dosFreeFar(taken.back());
    // Taken off the list because it is already freed; the loop at the end would free it a second
    // time.
    taken.pop_back();
    EXPECT_EQ(saveTo(id, "OUT.TXT", 0), 1);
    EXPECT_TRUE(Same(slurp("OUT.TXT"), text));
    // None at all: the target is closed again and nothing is left behind.
    for (uint8_t* b; (b = dosAllocFar(16)) != nullptr;) small.push_back(b);
    // DOS gives out the lowest free handle. Getting the same number again after the failed saves
    // shows that they closed what they opened.
    const int handlesBefore = dosCreate("PROBE.TXT", 0, 0);
    ASSERT_GE(handlesBefore, 0);
    dosClose(int16_t(handlesBefore));
    EXPECT_EQ(saveTo(id, "NEW.TXT", 0), 0);
    EXPECT_TRUE(reported(TextFault::noWriteBuffer));
    // A new target must be gone after the failure, while the existing OUT.TXT below keeps the
    // bytes of the earlier save.
    EXPECT_FALSE(fs::exists(tmp / "NEW.TXT"));
    EXPECT_EQ(saveTo(id, "OUT.TXT", 0), 0);
    EXPECT_TRUE(Same(slurp("OUT.TXT"), text));
    EXPECT_TRUE(leftovers().empty());
    const int handleAfter = dosCreate("PROBE.TXT", 0, 0);
    EXPECT_EQ(handleAfter, handlesBefore) << "no handle was left open";
    dosClose(int16_t(handleAfter));
    for (uint8_t* b : small) dosFreeFar(b);
    for (uint8_t* b : taken) dosFreeFar(b);
}

TEST_F(Save, TheTemporaryNameIsBesideAndFree) {
    char out[kNameSize];
    struct Case {
        const char* name;
        const char* expect;
    } cases[] = {
        {"C:\\DIR\\A.TXT", "C:\\DIR\\tempfile.qn"},
        {"C:\\A.TXT", "C:\\tempfile.qn"},
        {"C:A.TXT", "C:tempfile.qn"},
        {"sub/a.txt", "sub/tempfile.qn"},
        {"A.TXT", "tempfile.qn"},
    };
    // Everything up to the last separator is kept, be it a backslash, a slash or the colon of a
    // drive, so the temporary file is in the target's own directory.
    for (const Case& c : cases) {
        tempNameBeside(c.name, out);
        EXPECT_STREQ(out, c.expect) << c.name;
    }
    put("tempfile.qn", "a text kept from an earlier save");
    // With tempfile.qn present the last letter moves on by one, to tempfile.qo.
    tempNameBeside("A.TXT", out);
    EXPECT_STREQ(out, "tempfile.qo") << "a kept text is never overwritten";
    pc::dos::faults::configure("getAttributes=5");
    tempNameBeside("A.TXT", out);
    EXPECT_STREQ(out, "") << "a name that cannot be looked at is not taken as free";
    pc::dos::faults::configure("");
    // The temporary name would need 3 + 70 + 1 + 11 = 85 characters; the result is empty and not a
    // shortened path.
    tempNameBeside(("C:\\" + std::string(70, 'D') + "\\A.TXT").c_str(), out);
    EXPECT_STREQ(out, "");
}

TEST_F(Save, SaveBackGoesThroughTempfileQn) {
    int16_t id;
    const std::string text = changed("DOC.TXT", lines(2000, "\r\n"), id);
    // The new text cannot take the name: it is left complete in tempfile.qn,
    // the old file is back, and the text stays open in the editor.
    pc::dos::faults::configure("rename#2=5");
    EXPECT_EQ(closeFile(id, closeSaveBack), -1);
    EXPECT_TRUE(reported(TextFault::renameFailed, "DOC.TXT"));
    EXPECT_TRUE(reported(TextFault::textKept, "tempfile.qn"));
    EXPECT_TRUE(Same(slurp("tempfile.qn"), text));
    EXPECT_TRUE(Same(slurp("DOC.TXT"), lines(2000, "\r\n")));
    EXPECT_EQ(fileTable[id].useCount, 1);
    EXPECT_TRUE(Same(forwardSpans(id), text));
    // Once it can, the save-back replaces the file and the kept text stays.
    pc::dos::faults::configure("");
    clearReports();
    EXPECT_EQ(closeFile(id, closeSaveBack), 0);
    EXPECT_TRUE(Same(slurp("DOC.TXT"), text));
    EXPECT_EQ(fileTable[id].handle, -1);
    EXPECT_TRUE(reported(TextFault::writing, "C:\\DOC.TXT"));
    EXPECT_TRUE(reported(TextFault::written, "C:\\DOC.TXT"));
    EXPECT_TRUE(Same(slurp("tempfile.qn"), text));
    EXPECT_EQ(leftovers(), std::vector<std::string>{"tempfile.qn"});
}

TEST_F(Save, CloseAsksAndAnswersAreKept) {
    struct Case {
        CloseMode mode;
        TextAnswer answer;
        int result;
        bool written;
    } cases[] = {
        {closeAsk, kAnswerYes, 0, true},         {closeAsk, kAnswerNo, 0, false},
        {closeAsk, kAnswerCancel, -1, false},    {closeSaveBack, kAnswerCancel, 0, true},
        {closeDiscard, kAnswerYes, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " answer " << c.answer);
        int16_t id;
        const std::string text = changed("A.TXT", "abcdef", id);
        nextAnswer = c.answer;
        clearReports();
        EXPECT_EQ(closeFile(id, c.mode), c.result);
        EXPECT_TRUE(Same(slurp("A.TXT"), c.written ? text : "abcdef"));
        EXPECT_EQ(fileTable[id].handle == -1, c.result == 0);
        EXPECT_EQ(reported(TextFault::closeCancelled), c.result == -1);
        if (c.result == -1) {
            EXPECT_EQ(closeFile(id, closeDiscard), 0);
        }
    }
    // An unchanged text and an unnamed one are never written nor asked about.
    put("B.TXT", "bbb");
    int16_t id = openFile("B.TXT");
    nextAnswer = kAnswerCancel;
    EXPECT_EQ(closeFile(id, closeAsk), 0);
    id = openFile(nullptr);
    setPieces(id, {{1, spill("typed"), 5}});
    EXPECT_EQ(closeFile(id, closeAsk), 0);
    EXPECT_TRUE(leftovers().empty());
}

// D: is the same host directory as C: under another letter.
class SaveOwnFiles : public Save {
protected:
    void configure(pc::Profile& p) override { p.drives.push_back({'D', tmp.string()}); }
};

// The editor's work file and its last-state file are never a save's target,
// however the name is spelt; the text stays, the files keep their bytes.
TEST_F(SaveOwnFiles, TheWorkFileAndTheLastStateFileAreRefused) {
    fs::create_directories(tmp / "SUB");
    fs::create_symlink(tmp / "qntemp.add", tmp / "link.add");
    put("mvqn.las", " C:\\OLD.TXT \r\n");
    setProtectedFile("C:\\mvqn.las");
    struct Case {
        const char* name;
        long which;  // 0 the work file, 1 the last-state file, -1 neither (saved)
    } cases[] = {
        {"qntemp.add", 0},       {"QNTEMP.ADD", 0},        {"C:\\qntemp.add", 0}, {"SUB\\..\\qntemp.add", 0},
        {".\\Qntemp.Add", 0},    {"D:\\QNTEMP.ADD", 0},    {"link.add", 0},       {"C:/qntemp.add", 0},
        {"mvqn.las", 1},         {"D:\\SUB\\..\\MVQN.LAS", 1}, {"C:\\Mvqn.Las", 1},
        {"qntemp.ade", -1},      {"SUB\\mvqn.las", -1},
    };
    int16_t id;
    const std::string text = changed("DOC.TXT", lines(50, "\r\n"), id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearReports();
        const int ok = saveTo(id, c.name, 0);
        if (c.which < 0) {
            EXPECT_EQ(ok, 1);
            EXPECT_FALSE(reported(TextFault::ownFile));
            continue;
        }
        EXPECT_EQ(ok, 0);
        ASSERT_TRUE(reported(TextFault::ownFile)) << dump();
        EXPECT_EQ(reports.back().number, c.which);
        EXPECT_EQ(reportNames.back(), c.which ? "C:\\mvqn.las" : "C:\\qntemp.add");
        // Spill blocks may go to disk meanwhile, but never the saved text.
        EXPECT_EQ(slurp("qntemp.add").find("line 0 of"), std::string::npos);
        EXPECT_EQ(slurp("mvqn.las"), " C:\\OLD.TXT \r\n");
        EXPECT_TRUE(Same(forwardSpans(id), text));
        EXPECT_TRUE(leftovers().empty());
    }
    // Also when the last-state file is not there yet.
    fs::remove(tmp / "mvqn.las");
    clearReports();
    EXPECT_EQ(saveTo(id, "MVQN.LAS", 0), 0);
    EXPECT_TRUE(reported(TextFault::ownFile));
    EXPECT_FALSE(fs::exists(tmp / "mvqn.las"));
    // Nor is the work file opened as a text, by any name.
    clearReports();
    EXPECT_EQ(openFile("D:\\link.add"), -1);
    EXPECT_TRUE(reported(TextFault::workFile));
    setProtectedFile(nullptr);
}

// Every failing call of a save, in turn: the target is its old bytes or the
// complete new text, never anything else; a failure is said and the text
// stays in the editor; nothing but a said-to-be-kept file is left behind.
TEST_F(Save, EveryFailingCallLeavesOldOrNew) {
    const char* ops[] = {"getAttributes", "create", "open", "seek", "write", "read", "close", "remove", "rename"};
    const std::string old = lines(1500, "\r\n");
    int runs = 0;
    for (Way way : {over, append, fresh, back, goOn}) {
        for (const char* op : ops) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE(testing::Message() << "way " << way << " " << op << "#" << n);
                const SaveCase c = prepare(way, old);
                const int16_t id = c.id, entry = c.entry;
                const std::string &text = c.text, &before = c.before, &after = c.after, &target = c.target;
                clearReports();
                pc::dos::faults::configure(std::string(op) + "#" + std::to_string(n) + "=5");
                const bool ok = runSave(way, c);
                pc::dos::faults::configure("");
                if (way == goOn) {
                    EXPECT_TRUE(historyReads(id, entry, old)) << "undo and paste read what they held";
                    if (ok) {
                        EXPECT_TRUE(isTheFile(id, target));
                    } else {
                        EXPECT_EQ(isModified(id), 1);
                    }
                }
                ++runs;
                const bool exists = fs::exists(tmp / target);
                const std::string now = exists ? slurp(target) : "";
                if (ok) {
                    EXPECT_TRUE(Same(now, after));
                } else {
                    EXPECT_FALSE(reports.empty()) << "a failure is said";
                    EXPECT_TRUE(now == before || now == after) << "half of each";
                    if (way == fresh) {
                        EXPECT_TRUE(!exists || now == after);
                    }
                    EXPECT_TRUE(isFileOpen(id));
                    EXPECT_TRUE(Same(forwardSpans(id), text)) << "the text stays in the editor";
                }
                for (const std::string& left : leftovers()) {
                    EXPECT_TRUE(reported(TextFault::textKept, left) || reported(TextFault::deleteFailed, left))
                        << left << " left unsaid" << dump();
                    if (reported(TextFault::textKept, left)) {
                        EXPECT_TRUE(Same(slurp(left), after)) << "a kept file holds the new text";
                    } else {
                        EXPECT_TRUE(Same(slurp(left), before)) << "an undeleted file is the old one";
                    }
                }
                if (isFileOpen(id)) closeFile(id, closeDiscard);
                if (ok) break;  // the n-th call was never made
            }
        }
    }
    EXPECT_GT(runs, 80);
}

// Any two failures in one save (each pair of failing calls, and each
// failing call with a full disk): the target is its old bytes or the
// complete new text, or else the messages name every file left with the old
// bytes or the new text, and rightly; a cut-off file is never left unnamed,
// and a save said to be done is done.
TEST_F(Save, EveryPairOfFailuresLeavesOldOrNewOrSaysWhere) {
    using pc::dos::faults::Op;
    const struct {
        const char* name;
        Op op;
    } ops[] = {{"create", Op::create}, {"open", Op::open},     {"write", Op::write},  {"read", Op::read},
               {"close", Op::close},   {"remove", Op::remove}, {"rename", Op::rename}};
    // Large enough for several reads and writes of the write buffer.
    const std::string old = lines(5000, "\r\n");
    struct {
        long runs = 0, oldBytes = 0, newText = 0, announced = 0, wrong = 0;
    } count;
    std::array<long, std::size(ops)> calls{};
    // One save under rules, checked; calls: how often each operation was called.
    auto run = [&](Way way, const std::string& rules) {
        SCOPED_TRACE(testing::Message() << "way " << way << " " << rules);
        const SaveCase c = prepare(way, old);
        const int16_t id = c.id, entry = c.entry;
        const std::string &text = c.text, &before = c.before, &after = c.after, &target = c.target;
        clearReports();
        pc::dos::faults::configure(rules);
        const bool ok = runSave(way, c);
        for (size_t i = 0; i < std::size(ops); ++i) calls[i] = pc::dos::faults::calls(ops[i].op);
        pc::dos::faults::configure("");
        // The files as the program leaves them: an old entry the PC kept
        // while it was renamed aside goes at the next path call.
        dosGetAttributes("C:\\");
        ++count.runs;
        const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        // What each file holds, and what the messages say it holds.
        enum Holds { none, oldBytes, newText, partial };
        auto holds = [&](const std::string& name) {
            if (!fs::exists(tmp / name)) return name == target && way == fresh ? oldBytes : none;
            const std::string bytes = slurp(name);
            if (bytes == after) return newText;
            if (bytes == before && !(name == target && way == fresh)) return oldBytes;
            return partial;
        };
        std::map<std::string, Holds> said;
        for (size_t i = 0; i < reports.size(); ++i) {
            std::string n = reportNames[i];
            if (n.rfind("C:\\", 0) == 0) n = n.substr(3);
            switch (reports[i].fault) {
            case TextFault::textKept: said[n] = newText; break;
            case TextFault::oldKept: said[n] = oldBytes; break;
            case TextFault::partialLeft: said[n] = partial; break;
            case TextFault::deleteFailed:
                if (n != target) said[n] = oldBytes;
                break;
            default: break;
            }
        }
        // A copy said to be cut off may be anything: it is only not to be trusted.
        for (const auto& [name, claim] : said)
            EXPECT_TRUE(holds(name) == claim || (claim == partial && fs::exists(tmp / name)))
                << name << " is said to hold what it does not" << dump();
        std::vector<std::string> left = leftovers();
        for (const std::string& name : left)
            EXPECT_TRUE(said.count(name)) << name << " left unsaid" << dump();
        const Holds now = holds(target);
        if (way == goOn) {
            EXPECT_TRUE(historyReads(id, entry, old)) << "undo and paste read what they held" << dump();
            if (ok) {
                EXPECT_TRUE(isTheFile(id, target)) << dump();
            }
        }
        if (ok) {
            EXPECT_EQ(now, newText) << "said to be saved" << dump();
        } else {
            EXPECT_FALSE(reports.empty()) << "a failure is said";
            EXPECT_TRUE(isFileOpen(id));
            EXPECT_TRUE(Same(forwardSpans(id), text)) << "the text stays in the editor";
        }
        if (now == partial) {
            EXPECT_EQ(said.count(target) ? said[target] : none, partial) << dump();
        }
        if (now == oldBytes) {
            ++count.oldBytes;
        } else if (now == newText) {
            ++count.newText;
        } else {
            ++count.announced;
            // The target is gone or cut off (and said to be): the old file's
            // bytes are in a file named for them.
            bool kept = way == fresh;
            for (const auto& [name, claim] : said) kept = kept || (claim == oldBytes && holds(name) == oldBytes);
            EXPECT_TRUE(kept) << "the old bytes are nowhere said" << dump();
        }
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != failuresBefore)
            ++count.wrong;
        if (isFileOpen(id)) closeFile(id, closeDiscard);
        letGoOfHandles();
    };
    for (Way way : {over, append, fresh, back, goOn}) {
        run(way, "");
        const auto clean = calls;
        for (size_t a = 0; a < std::size(ops); ++a) {
            for (long n = 1; n <= clean[a]; ++n) {
                const std::string first = std::string(ops[a].name) + "#" + std::to_string(n) + "=5";
                run(way, first);
                const auto under = calls;
                for (size_t b = a; b < std::size(ops); ++b)
                    for (long m = b == a ? n + 1 : 1; m <= under[b]; ++m)
                        run(way, first + "," + ops[b].name + "#" + std::to_string(m) + "=5");
                const long size = long(old.size());
                for (long room : {0L, 3L, size / 2, size - 1, size + 5})
                    run(way, first + ",diskfull=" + std::to_string(room));
            }
        }
    }
    std::printf("pairs of failures in a save: %ld runs; target old %ld, new %ld, announced %ld; wrong %ld\n",
                count.runs, count.oldBytes, count.newText, count.announced, count.wrong);
    EXPECT_EQ(count.wrong, 0);
    EXPECT_GT(count.runs, 300);
}

// A file changed on disk by another program while its text is open: the
// change is said, naming the file; no save or rescue passes off its new
// bytes as the text or says it saved the text whole: what can still be read
// (the typed text, the blocks read before) goes to a new file beside it and
// the message says how much is missing. The file itself is left as the
// other program made it.
TEST_F(Save, AFileChangedOnDiskIsSaidAndNeverSavedAsIfWhole) {
    struct Case {
        const char* what;
        std::string now;  // what the other program leaves in the file
    } cases[] = {
        {"truncated and rewritten", "x\n"},
        {"rewritten in place, the same size", std::string(lines(5000, "\r\n").size(), 'z')},
        {"appended to", lines(5000, "\r\n") + "more\r\n"},
    };
    const std::string old = lines(5000, "\r\n");  // far more than the 25 blocks cached
    // The test rewrites the file itself: told before, it would wait for itself.
    setFileWatching(false);
    struct Restore {
        ~Restore() { setFileWatching(true); }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& e : fs::directory_iterator(tmp))
            if (e.path().filename() != "qntemp.add") fs::remove(e.path());
        put("DOC.TXT", old);
        const int16_t id = openFile("DOC.TXT");
        ASSERT_GE(id, 0);
        // The start is read (as a window shows it), then typed into.
        uint8_t *first, *last;
        ASSERT_EQ(getSpan(id, 0, first, last, 0), 0);
        const int32_t at = spill("<typed>");
        setPieces(id, {{1, at, 7}, {0, 0, int32_t(old.size())}});
        const std::string text = "<typed>" + old;
        const auto stamp = fs::last_write_time(tmp / "DOC.TXT");
        put("DOC.TXT", c.now);
        fs::last_write_time(tmp / "DOC.TXT", stamp + std::chrono::seconds(5));
        clearReports();
        EXPECT_EQ(saveTo(id, "DOC.TXT", 0), 0) << "never saved as if whole";
        EXPECT_TRUE(reported(TextFault::changedOnDisk, "DOC.TXT")) << dump();
        ASSERT_TRUE(reported(TextFault::textIncomplete, "DOC.SAV")) << dump();
        const long missing = reports.back().number;
        EXPECT_GT(missing, 0);
        const std::string kept = slurp("DOC.SAV");
        EXPECT_EQ(long(kept.size()), long(text.size()) - missing);
        EXPECT_TRUE(Same(kept, text.substr(0, 7 + size_t(kBlockSize))))
            << "the typed text and the block read before the change, nothing else";
        EXPECT_EQ(kept.find("zzz"), std::string::npos) << "no byte of the new file";
        EXPECT_EQ(slurp("DOC.TXT"), c.now) << "the other program's file stays";
        EXPECT_TRUE(leftovers().empty());
        // Reading on: what was not read before reads as failed, not as the new bytes.
        const int32_t failures = blockFailures;
        EXPECT_EQ(getChar(id, int32_t(text.size()) - 10), 0);
        EXPECT_GT(blockFailures, failures);
        // Told to end now: the rescue is a new file and says what it lacks.
        EXPECT_EQ(rescueChangedTexts(), 1);
        int count = 0;
        const RescueNote* notes = rescueNotes(count);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(std::string(notes[0].kept), "C:\\DOC.S01");
        EXPECT_EQ(long(notes[0].missing), missing);
        EXPECT_TRUE(notes[0].changed);
        EXPECT_EQ(slurp("DOC.S01"), kept);
        closeFile(id, closeDiscard);
    }
}

// Where the host says before another program changes the file, the text,
// the change log and the cut buffer copy what they read of it to the spill
// file; the other program waits until then, and the save writes it all.
TEST_F(Save, AFileAboutToBeChangedOnDiskIsKeptWholeAndSavedInFull) {
    const std::string old = lines(5000, "\r\n");  // far more than the 25 blocks cached
    put("DOC.TXT", old);
    const int16_t id = openFile("DOC.TXT");
    ASSERT_GE(id, 0);
    if (!fileWatched(id)) {
        closeFile(id, closeDiscard);
        GTEST_SKIP() << "the host gives no read lease here (not the owner, or a file system without them)";
    }
    uint8_t *first, *last;
    ASSERT_EQ(getSpan(id, 0, first, last, 0), 0);
    const int32_t at = spill("<typed>");
    const int32_t n = int32_t(old.size());
    setPieces(id, {{0, n / 2, n - n / 2}, {1, at, 7}, {0, 0, n / 2}});
    const std::string text = old.substr(size_t(n / 2)) + "<typed>" + old.substr(0, size_t(n / 2));
    // A deletion that undo would put back and a cut, both of the file's bytes.
    Piece* removed = newPiece();
    *removed = Piece{PieceSource::file, 1000, 300, nullptr, nullptr};
    logChange(ChangeKind::deleted, id, 5, 300, removed);
    const int16_t logged = logIndex;
    Piece* cut = newPiece();
    *cut = Piece{PieceSource::file, 40000, 2000, nullptr, nullptr};
    fillCutBuffer(id, cut, 2000, 0, -1);
    freePieceList(cut);
    clearReports();

    const std::string path = (tmp / "DOC.TXT").string();
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0 || ::write(fd, "x\n", 2) != 2) _exit(1);
        _exit(0);
    }
    // The poll at each wait for input.
    while (!pc::dos::anyChangeComing() && std::chrono::steady_clock::now() - started < std::chrono::seconds(5))
        usleep(100);
    const auto told = std::chrono::steady_clock::now();
    keepTextsOfChangingFiles();
    const auto kept = std::chrono::steady_clock::now();
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const auto done = std::chrono::steady_clock::now();
    EXPECT_EQ(status, 0);
    auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("told after %.2f ms, kept %lld bytes in %.2f ms, the other program waited %.2f ms\n",
                ms(told - started), (long long)(n + 2300), ms(kept - told), ms(done - started));
    EXPECT_LT(told - started, std::chrono::seconds(5)) << "the break was said";
    EXPECT_EQ(slurp("DOC.TXT"), "x\n") << "the other program went on";
    EXPECT_TRUE(reported(TextFault::changedOnDisk, "DOC.TXT")) << "said once" << dump();
    EXPECT_FALSE(fileWatched(id));
    for (const Piece* p = fileTable[id].firstPiece; p; p = p->next) EXPECT_EQ(p->source, PieceSource::spill);
    EXPECT_TRUE(isModified(id)) << "the file no longer holds the text";
    auto spilled = [](const Piece* list) {
        std::string s;
        for (const Piece* p = list; p; p = p->next)
            for (int32_t i = 0; i < p->length; ++i) {
                EXPECT_EQ(p->source, PieceSource::spill);
                const int32_t pos = p->srcPos + i;
                s += char(getBlock(spillHandle, pos / kBlockSize, pos % kBlockSize)->data[pos % kBlockSize]);
            }
        return s;
    };
    EXPECT_TRUE(Same(spilled(changeLog[logged].pieces), old.substr(1000, 300)));
    EXPECT_EQ(cutBuffer.detached, 1);
    EXPECT_TRUE(Same(spilled(cutBuffer.pieces), old.substr(40000, 2000)));

    clearReports();
    EXPECT_FALSE(fileChangedOnDisk(id)) << "the text is whole: the change does not matter";
    EXPECT_EQ(saveTo(id, "DOC.TXT", 0), 1) << dump();
    EXPECT_FALSE(reported(TextFault::changedOnDisk)) << "told once only";
    EXPECT_TRUE(Same(slurp("DOC.TXT"), text));
    EXPECT_FALSE(fs::exists(tmp / "DOC.SAV"));
    closeFile(id, closeDiscard);
}

// The editor's own saves over a file it reads (renamed aside, linked,
// deleted) are no change by another program.
TEST_F(Save, OwnSavesAreNoChangeOnDisk) {
    int16_t id;
    const std::string text = changed("DOC.TXT", lines(3000, "\r\n"), id);
    for (int round = 0; round < 2; ++round) {
        clearReports();
        EXPECT_EQ(saveTo(id, "DOC.TXT", 0), 1);
        EXPECT_FALSE(reported(TextFault::changedOnDisk)) << dump();
        EXPECT_TRUE(Same(slurp("DOC.TXT"), text));
    }
    EXPECT_FALSE(fileChangedOnDisk(id));
    EXPECT_TRUE(Same(forwardSpans(id), text));
    EXPECT_EQ(rescueChangedTexts(), 0);
}

// Saves and going on, one after another, over texts cut from their file in
// every way (bytes held twice, overlapping, left out, in the spill file):
// each save writes the text, and every list the change log and the cut
// buffer hold still reads the bytes it read when it was made.
TEST_F(Save, GoingOnEveryListKeepsItsBytes) {
    std::mt19937 random(7);
    auto below = [&](int32_t n) { return n > 0 ? int32_t(random() % uint32_t(n)) : 0; };
    put("DOC.TXT", lines(3000, "\r\n"));
    const int16_t id = openFile("DOC.TXT");
    ASSERT_GE(id, 0);
    struct Held {
        int16_t entry;
        std::string bytes;
    };
    std::vector<Held> held;
    std::string cutBytes;
    // A list of count pieces, from the file as it is now or new spill text.
    auto randomList = [&](int count, int32_t& length) {
        const int32_t n = fileLength(id) > 0 ? int32_t(slurp("DOC.TXT").size()) : 0;
        Piece* head = nullptr;
        Piece* tail = nullptr;
        length = 0;
        for (int i = 0; i < count; ++i) {
            Piece* p = newPiece();
            if (n > 0 && below(4) != 0) {
                const int32_t a = below(n);
                *p = Piece{PieceSource::file, a, below(std::min<int32_t>(6000, n - a) + 1), nullptr, nullptr};
            } else {
                const std::string typed = "<" + std::to_string(random() % 1000) + ">";
                *p = Piece{PieceSource::spill, spill(typed), int32_t(typed.size()), nullptr, nullptr};
            }
            length += p->length;
            p->prev = tail;
            (tail ? tail->next : head) = p;
            tail = p;
        }
        return head;
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // The text: pieces of the file as it is now, some twice, some not at all.
        int32_t length = 0;
        Piece* list = randomList(1 + below(12), length);
        FileDesc& f = fileTable[id];
        freePieceList(f.firstPiece);
        f.firstPiece = f.cachedPiece = list;
        f.length = length;
        f.pieceStart = 0;
        f.pieceEnd = list->length - 1;
        f.spanEnd = -1;
        const std::string text = forwardSpans(id);
        // A logged deletion and the cut buffer, of the same file.
        Piece* removed = randomList(1 + below(5), length);
        logChange(ChangeKind::deleted, id, 0, length, removed);
        held.push_back({logIndex, bytesOf(removed, f.handle)});
        Piece* cut = randomList(1 + below(5), length);
        cutBytes = bytesOf(cut, f.handle);
        fillCutBuffer(id, cut, length, 0, -1);
        freePieceList(cut);
        clearReports();
        ASSERT_EQ(saveAndGoOn(id), 1) << dump();
        ASSERT_TRUE(Same(slurp("DOC.TXT"), text));
        ASSERT_TRUE(isTheFile(id, "DOC.TXT"));
        for (const Held& h : held) EXPECT_TRUE(Same(bytesOf(changeLog[h.entry].pieces, f.handle), h.bytes)) << h.entry;
        EXPECT_TRUE(Same(bytesOf(cutBuffer.pieces, cutBuffer.detached ? spillHandle : cutBuffer.handle), cutBytes));
        EXPECT_TRUE(cutBuffer.detached || cutBuffer.handle == f.handle);
    }
    EXPECT_TRUE(leftovers().empty());
    closeFile(id, closeDiscard);
}

TEST_F(Save, EveryShortWriteLeavesOldOrNew) {
    const std::string old = lines(300, "\r\n");
    for (Way way : {over, append, goOn}) {
        bool done = false;
        for (int room = 0; !done; room += 97) {
            SCOPED_TRACE(testing::Message() << "way " << way << " diskfull=" << room);
            const SaveCase c = prepare(way, old);
            clearReports();
            pc::dos::faults::configure("diskfull=" + std::to_string(room));
            const bool ok = runSave(way, c);
            pc::dos::faults::configure("");
            const std::string now = slurp(c.target);
            if (ok) {
                EXPECT_TRUE(Same(now, c.after));
                done = true;
            } else {
                EXPECT_TRUE(reported(TextFault::writeShort));
                EXPECT_EQ(saveError, 39);
                EXPECT_EQ(now, c.before);
                EXPECT_TRUE(leftovers().empty());
            }
            EXPECT_TRUE(Same(forwardSpans(c.id), c.text));
            if (way == goOn) {
                EXPECT_TRUE(historyReads(c.id, c.entry, old));
                if (ok) {
                    EXPECT_TRUE(isTheFile(c.id, c.target));
                }
            }
            closeFile(c.id, closeDiscard);
        }
    }
}

}  // namespace
}  // namespace mvqn
