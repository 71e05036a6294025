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
int32_t countLineFeeds(const uint8_t* buffer, int32_t length);
// The number of bytes after the first line feed, or -1 when there is none.
int32_t findLineFeed(const uint8_t* buffer, int32_t length);

// scanTwo and scanTwoBack that also count the line feeds passed: forward
// those up to and including the hit, backward those from the hit to the
// end; all of them when there is no hit.
int32_t scanTwoCounting(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2, int32_t& lineFeeds);
int32_t scanTwoBackCounting(const uint8_t* buffer, int32_t length, uint8_t c1, uint8_t c2, int32_t& lineFeeds);

}  // namespace mvqn
