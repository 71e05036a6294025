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

// The DOS error of the last failed saveTo, 0 after a success or a failure
// that had none (no write buffer).
extern int16_t saveError;

// A name in the directory of name (up to its last backslash, slash or
// colon) that no file has yet: "tempfile.qn", its last letter bumped while
// that exists. Empty when it would not fit kNameSize.
void tempNameBeside(const char* name, char* out);

}  // namespace mvqn
