// UTF-16 <-> UTF-8 conversion for the platform layer and the shared library.
//
// Both convert the whole null-terminated input, replace an invalid sequence
// or a lone surrogate by U+FFFD, store at most capacity - 1 units and a
// terminator (nothing when capacity is 0), and return the number of units the
// whole result needs without the terminator. A result >= capacity means the
// output was cut; a cut output ends after a whole character (a UTF-8 sequence
// or a surrogate pair is never split).
#pragma once

#include <cstddef>

size_t OsUtf16ToUtf8(const char16_t* text, char* out, size_t capacity);
size_t OsUtf8ToUtf16(const char* text, char16_t* out, size_t capacity);

// The same for narrow text that is bytes rather than UTF-8 (environment
// values on POSIX): a byte that starts no valid UTF-8 sequence becomes the
// lone surrogate U+DC00 + byte, and such a lone surrogate (U+DC80 .. U+DCFF)
// becomes its byte again, so that any byte string read and written back is
// unchanged. Valid UTF-8, U+FFFD spelled out included, converts as above.
size_t OsBytesToUtf16(const char* text, char16_t* out, size_t capacity);
size_t OsUtf16ToBytes(const char16_t* text, char* out, size_t capacity);
