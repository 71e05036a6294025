// Writing a text out. A file that exists is never written in place: the
// text goes to a temporary file beside it, and only when that is complete on
// disk does it take the file's name, so a failure at any step leaves the old
// file as it was and the text in the editor.
#pragma once

#include <cstdint>

namespace mvqn {

// The text of fileId into name; append adds it after the file's bytes.
// 1 written completely, 0 failed (reported, and saveError says why).
int saveTo(int16_t fileId, const char* name, int append);

// saveTo over a file whose text goes on being edited from the bytes
// written: once they are complete (in the temporary file beside it, or in a
// file made new) they are opened for reading and ready is asked whether to
// go on, before anything is replaced; once they stand under the name,
// taken gets the handle (its own from then on), before any report goes out.
// 1 saved; 0 failed (reported), nothing replaced and taken not called.
struct SaveFollow {
    bool (*ready)(void* context);  // false: nothing is replaced (the refusal reported)
    void (*taken)(void* context, int16_t reader);
    void* context;
};
int saveFollowing(int16_t fileId, const char* name, const SaveFollow& follow);

// The editor's last-state file, which no save may write any more than the
// spill file (its next line would replace the text); null: none.
void setProtectedFile(const char* name);
// Whether name leads to the spill file or the protected file, whatever its
// spelling: reported (ownFile) and true when it does.
bool refuseOwnFile(const char* name);

// The DOS error of the last failed saveTo, 0 after a success or a failure
// that had none (no write buffer).
extern int16_t saveError;

// A name in the directory of name (up to its last backslash, slash or
// colon) that no file has yet: "tempfile.qn", its last letter bumped while
// that exists. Empty when it would not fit kNameSize.
void tempNameBeside(const char* name, char* out);

// When the editor is told to end from outside: every changed text goes to a
// new file beside its own, never over an existing file: NAME.SAV (the name's
// extension replaced), else NAME.S01 to NAME.S99; an unnamed text becomes
// NONAME.SAV in the current directory. Nothing is reported and nothing waits.
// What cannot be read any more (a block that fails, a file changed on disk
// by another program) is left out. Returns the number of changed texts that
// could not be written whole; each has a note.
int rescueChangedTexts();
struct RescueNote {
    char file[80];    // the text's file
    char kept[80];    // the file that holds what could be read; empty: none
    int32_t missing;  // bytes of the text left out
    bool changed;     // the file was changed on disk by another program
};
const RescueNote* rescueNotes(int& count);  // those of the last rescueChangedTexts

// The name a rescued text of name would get now (out holds kNameSize); empty
// when every candidate exists or the name would not fit.
void rescueNameFor(const char* name, char* out);

}  // namespace mvqn
