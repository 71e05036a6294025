// The message line and the message texts: the catalogue read from mvqn.err,
// the help records of mvqn.msg, the standing message and the message kinds.
#pragma once

#include <cstdint>

#include "editor/display/catfmt.h"

namespace mvqn {

// Entries 0 to 67, plus 68 (the note that a temporary file was kept).
constexpr int kCatalogueEntries = 69;
constexpr int kCatalogueEntrySize = 80;  // 79 characters and the zero
constexpr int kHelpRecordSize = 80;      // 78 characters, CR, LF
constexpr int kHelpTextMax = 78;

// Message kinds (the kind decides colour, standing message and key wait).
enum MessageKind : int16_t {
    kMsgInfo = 0,      // clears the standing message; stays until the next message
    kMsgPassing = 1,   // the next event brings the standing message back
    kMsgInput = 2,     // passing, in the User Input colour
    kMsgError = 3,     // Error Msgs colour, waits for one key (consumed)
    kMsgStanding = 4,  // becomes the standing message
};

extern char messageCatalogue[kCatalogueEntries][kCatalogueEntrySize];
extern char standingMessage[kCatalogueEntrySize];
extern int16_t lastMessageKind;
extern int16_t commandHelpFile;   // fileId of mvqn.msg, or -1
// The message line shows a hover help: set by showHoverHelp, cleared by any
// other message and by dropHoverHelp.
extern int16_t hoverHelpShown;

// Empties the catalogue and the standing message; lastMessageKind 0, no help
// file, no hover help.
void initMessages();
// Opens the help records (path null: there are none).
void openCommandHelp(const char* path);

// Reads mvqn.err from the current directory (no PATH search). A missing or
// short file leaves the remaining entries empty.
void loadMessageCatalogue();

// Entry n of the catalogue; "" for a number outside 0..68.
const char* catalogueMessage(int n);

// The letters that answer yes and no in the yes/no questions: the first
// character of entries 66 and 67, or 'y' and 'n' when an entry is empty (no
// catalogue must not leave a question that no answer can accept).
char yesLetter();
char noLetter();

// The row of the message line: the last row, or the row above it when the
// menu line is at the bottom.
int messageLineRow();

// Shows text on the message line with the given kind (see MessageKind). An
// empty text shows the standing message and counts as kind 4.
void showMessage(const char* text, int kind);
// A passing message that is the help of what the pointer is over.
void showHoverHelp(const char* text);
// What the line shows no longer counts as hover help.
void dropHoverHelp();

// Formats catalogue message n with exactly the arguments given (the safe
// formatter) into out; returns the length.
int formatCatalogueMessage(char* out, size_t capacity, int n, FmtArgs args = {});

// Shortens a message that holds a file name between the guillemets « and »
// (bytes AEh and AFh) and beginning with a drive, so that it fits the screen
// with extra columns to spare: C:\...\ and the name's tail. A text without
// such a name, or one the shortening could not help, stays as it is.
void fitMessage(char* text, int extra);

// Formats catalogue message n with args and shows it with kind.
void showCatalogueMessage(int n, int kind, FmtArgs args = {});

// The help line of a command from mvqn.msg (record command x 80), cut to 78
// characters, without its line end; "" when there is no help file or no record.
// The text lives in a static buffer until the next call.
const char* commandHelpText(int command);

}  // namespace mvqn
