// Byte scanners over one span: the fast loops that line navigation, the
// line counts and search are built on.
#pragma once

#include <cstdint>

namespace mvqn {

// Forward: the index just past the nearest byte equal to c1 or c2, or -1.
int32_t scanTwo(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2);
// Backward from buffer[length - 1] down to buffer[0]: the index of the
// nearest byte equal to c1 or c2, or -1.
int32_t scanTwoBack(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2);
// A plain loop the compiler turns into vector compares (no call per line feed).
int32_t countLineFeeds(const uint8_t* buffer, int32_t length);
// The number of bytes after the first line feed, or -1 when there is none.
int32_t findLineFeed(const uint8_t* buffer, int32_t length);

// scanTwo and scanTwoBack that also count the line feeds passed: forward
// those up to and including the hit, backward those from the hit to the
// end; all of them when there is no hit.
int32_t scanTwoCounting(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2, int32_t& lineFeeds);
int32_t scanTwoBackCounting(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2, int32_t& lineFeeds);

// Two bytes of a search key at their offsets in it, which every match has
// there: the filter a search sweeps with before it compares a whole key.
// A small letter of a folded key is compared with bit 5 of the text's byte
// set, which takes the letter in both cases and nothing else.
struct KeyPair {
    int32_t at1, at2;      // the rarest byte's offset, the next rarest's (both 0 for one byte)
    uint8_t byte1, byte2;
    uint8_t fold1, fold2;  // 0x20 for a folded letter, else 0
};

// A search key, its pair and how its sweep goes. fold 1: the key is folded
// (its letters small) and the text's capitals count as small. A sweep
// looks for the rarest byte alone while that seldom fails, for both bytes
// of the pair at once from then on.
struct SweptKey {
    const uint8_t* bytes;
    int32_t length;
    int fold;
    KeyPair pair;
    int32_t reach;        // the larger offset of the pair
    bool bothBytes;       // the sweep compares both bytes of the pair
    int64_t swept;        // bytes swept on the rarest byte alone
    int64_t turnedDown;   // starts found there that did not match
};

// The key with its two rarest bytes as the pair, by a table of how common
// each byte is in texts.
SweptKey sweptKey(const uint8_t* key, int32_t length, int fold);

// The key against the text at text[0..n) (n no more than its length).
bool keyBytesMatch(const SweptKey& key, const uint8_t* text, int32_t n);

// The first start s in first..last of buffer (length bytes) where the whole
// key lies in the buffer and matches, or where the pair matches and the key
// runs on past the buffer's end (the caller compares the rest); -1 when
// there is none. The pair's bytes of last must lie in the buffer (last +
// key.reach < length). lineFeeds receives the line feeds in buffer[first ..
// s] (through last when there is no such start).
int32_t findKeyCounting(const uint8_t* buffer, int32_t length, int32_t first, int32_t last, SweptKey& key,
                        int32_t& lineFeeds);

// Tests: false makes the sweeps use 16-byte compares where the processor
// has wider ones; returns the setting before.
bool useWideCompares(bool on);

}  // namespace mvqn
