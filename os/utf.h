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
