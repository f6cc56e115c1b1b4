// Wide text helpers on char16_t (user32 and C runtime subset).
//
// Every helper is bounded by the capacity it is given and never writes past
// it. None of them reads wchar_t: on Linux wchar_t is 32 bits.
#pragma once

#include <cstdarg>

#include "os/types.h"

// Ordinal comparison of UTF-16 code units; <0, 0, >0. (The system's lstrcmpW
// compares by locale; the module only tests for equality.)
int lstrcmpW(const char16_t* a, const char16_t* b);
// Lower-cases the text in place (ASCII and Latin-1 letters) and returns it.
char16_t* CharLowerW(char16_t* text);

// Bounded formatting: %s (UTF-16 text), %d, %u and %% only. Stores at most
// capacity - 1 characters and a terminator; returns the number of characters
// stored, or -1 when the text was cut (the buffer then holds the cut text).
int wnsprintfW(char16_t* buffer, int capacity, const char16_t* format, ...);
int wvnsprintfW(char16_t* buffer, int capacity, const char16_t* format, va_list args);

size_t wcslen(const char16_t* text);
int wcscmp(const char16_t* a, const char16_t* b);
// Copies at most count characters of source and fills the rest of the count
// with zeros; like the C function, the result is not terminated when source
// has count characters or more.
char16_t* wcsncpy(char16_t* destination, const char16_t* source, size_t count);
// Bounded copy and concatenation: 0 on success; when the result does not fit,
// the destination holds an empty text and the result is non-zero.
int wcscpy_s(char16_t* destination, size_t capacity, const char16_t* source);
int wcscat_s(char16_t* destination, size_t capacity, const char16_t* source);
const char16_t* wcsstr(const char16_t* text, const char16_t* part);
char16_t* wcsstr(char16_t* text, const char16_t* part);
// Re-entrant tokeniser (the C11 form): context carries the position between
// calls. Returns the next non-empty token or null.
char16_t* wcstok(char16_t* text, const char16_t* delimiters, char16_t** context);
char16_t* _wcsupr(char16_t* text);

// Leading decimal number after optional white space and sign; 0 when the text
// does not begin with one. Saturates at the int range.
int _wtoi(const char16_t* text);
// Writes value in the radix (2..36) into buffer, which holds at least 33
// characters; returns buffer.
char16_t* _itow(int value, char16_t* buffer, int radix);

// Multibyte text of the current C locale to UTF-16. With a null destination
// returns the number of UTF-16 units needed (without terminator). Otherwise
// stores at most count units, terminated when there is room, and returns the
// number stored without the terminator. (size_t)-1 for an invalid sequence.
size_t mbstowcs(char16_t* destination, const char* source, size_t count);
