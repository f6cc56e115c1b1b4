// Process environment (kernel32 subset), on UTF-16 text.
//
// GetEnvironmentVariableW: for an unset variable, or one whose value is empty,
// returns 0 (and stores an empty text when capacity > 0). When the value and
// its terminator fit, stores them and returns the length without the
// terminator. Otherwise stores nothing and returns the size needed, terminator
// included.
// SetEnvironmentVariableW: a null value removes the variable. Returns non-zero
// on success. On POSIX both serialise with each other, so a reader never sees
// a half-written value, and convert between UTF-16 and the environment's
// bytes: UTF-8 is decoded, and a byte that is not UTF-8 travels as a lone
// surrogate (OsBytesToUtf16), so a value read and written back keeps its
// bytes whatever their encoding.
#pragma once

#include "os/types.h"

DWORD GetEnvironmentVariableW(const char16_t* name, char16_t* buffer, DWORD capacity);
BOOL SetEnvironmentVariableW(const char16_t* name, const char16_t* value);
