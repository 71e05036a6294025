// The file browser: a full-screen listing of the current directory in
// columns, walked with the cursor keys or the mouse. Picking a directory
// changes into it, picking a file returns its name; a name can be typed.
#pragma once

#include <cstdint>

namespace mvqn {

// A listing entry, kBrowserEntrySize bytes: the kind letter ('D' directory,
// 'H' read-only file, 'Z' other file, so that sorting puts directories
// first), with fileSort 2 the extension in 3 blank-padded characters, then
// the directory part of the pattern that found it and the name (without the
// extension under fileSort 2), a zero, zeros to the end. The last byte is a
// flag: 1 when the name kept its extension because it has more than 3
// characters (cutting it would name another file). Nothing is ever stored
// that does not fit.
constexpr int kBrowserEntrySize = 64;
constexpr int kBrowserMaxEntries = 512;   // asked for first, halved while memory is short
constexpr int kBrowserMinEntries = 18;    // below this the name is only asked for
constexpr int kBrowserFieldSize = 81;     // answers and patterns: 80 characters and the zero

extern uint8_t* listingStore;     // the store while browsing (DOS memory), else null
extern int16_t storeEntries;      // entries the store holds
extern int16_t listingCount;      // entries read
extern int16_t listingFull;       // 1 when an entry found no room
extern int16_t listingSort;       // fileSort as the listing was read
extern int16_t entryWidth;        // column width of the listing
extern int16_t pageStart;         // first entry shown

// Nothing read, no store.
void initBrowser();

// The whole interaction: a file name, or null when the user gave up. The
// name lives in a static buffer until the next call. The browser takes the
// whole screen; the caller draws its windows again afterwards (the browser
// sits below the window list, which asks it for names).
const char* browseFiles(const char* prompt);

// The steps of browsing, for the tests: take the store (512 entries halved
// down to 18; false when even that fails), read the current directory with
// the pattern list (defaultPattern), give the store back.
bool takeListingStore();
void readListing();
void freeListingStore();
// Entry i's text as the listing shows it (lower case, "\" after a
// directory, "*" after a read-only file); "" beyond the listing.
const char* shownEntry(int i);
// The number of listing columns a page has for the current entryWidth.
int pageColumns();

}  // namespace mvqn
