// What is known about the lines of each open text, so that line numbers and
// long lines cost no full scan once they have been scanned:
// - line-number checkpoints: the positions of every N-th line start (and of
//   the first line start after every B bytes), laid down by the first count
//   from the start and extended by later counts beyond it;
// - long runs without a line feed, noted by the line scans that crossed them,
//   so that the end and the start of a long line are found at once.
// Line counts read the file's own bytes in place from the disk cache where a
// piece lies in the file, spans elsewhere.
#pragma once

#include <cstdint>

namespace mvqn {

// All knowledge dropped, for every file.
void initLineMarks();

// ---- The hook for edit primitives -------------------------------------------------
// Every operation that changes a text calls one of these, after the change
// and before anything reads the text again (the primitives of edits.h do;
// a new way of changing a piece list must too):
// - lineMarksEdited: the characters pos .. pos+removed-1 of the old text,
//   holding removedLineFeeds line feeds, were replaced by `inserted`
//   characters holding insertedLineFeeds. What lies before pos stays, what
//   lies after the replaced range moves with the text, the rest is dropped.
// - dropLineMarksFrom: the text changed somewhere at or after pos in a way
//   not described; everything known from pos on is dropped.
// A text whose length or first piece changed without either call loses all
// of its marks at the next query (a safety net, not a substitute).
void lineMarksEdited(int16_t fileId, int32_t pos, int32_t removed, int32_t removedLineFeeds,
                     int32_t inserted, int32_t insertedLineFeeds);
void dropLineMarksFrom(int16_t fileId, int32_t pos);
// Opening or closing an entry: nothing is known about it.
void dropLineMarks(int16_t fileId);

// ---- Line numbers ---------------------------------------------------------------
// Line feeds in positions 0 .. pos-1 (pos is clamped to the text), so the
// line number of pos is this plus 1. Beyond the counted part, the count
// lays down checkpoints as it goes.
int32_t lineFeedsBefore(int16_t fileId, int32_t pos);
// The position just after the k-th line feed (0 for k <= 0); when the text
// holds fewer, the position after its last one, and k is lowered to their
// number.
int32_t afterLineFeed(int16_t fileId, int32_t& k);
// Checkpoint spacing from the next drop on: every `every` lines, or after
// `bytes` bytes (tests make it small; start-up sets 1024 lines, 64 KiB).
void setLineMarkSpacing(int32_t every, int32_t bytes);
// How far the counted part reaches (for tests and benchmarks).
int32_t lineMarksCounted(int16_t fileId);
int32_t lineMarkCount(int16_t fileId);

// Line feeds in from .. to-1 of the text, without laying down checkpoints
// (from them, where the range lies in the counted part).
int32_t lineFeedsBetween(int16_t fileId, int32_t from, int32_t to);
// The same when it comes cheap: the range lies in the counted part or is at
// most `longest` characters; else -1 (unknown).
int32_t knownLineFeeds(int16_t fileId, int32_t from, int32_t to, int32_t longest);

// ---- Reading ------------------------------------------------------------------
// The characters from pos on that lie one after the other in memory: the
// file's own bytes in place in the disk cache (up to a whole cache block)
// where a piece lies in the file, else the span. False at the end of the
// text. Valid until the next DOS call or cache operation.
bool textRunAt(int16_t fileId, int32_t pos, const uint8_t*& p, int32_t& n);

// ---- Long lines ------------------------------------------------------------------
// Runs of at least kLongRun characters known to hold no line feed.
constexpr int32_t kLongRun = 16 * 1024;
// Positions a .. b-1 hold no line feed (noted only when long).
void noteNoLineFeed(int16_t fileId, int32_t a, int32_t b);
// The known run without line feed that holds pos: its bounds in first and
// end (end excluded); false when none is known.
bool runWithoutLineFeed(int16_t fileId, int32_t pos, int32_t& first, int32_t& end);

}  // namespace mvqn
