// Strings of the module's string table and message boxes (user32 subset).
//
// LoadStringW copies the string with the given id from the module's string
// table; a text longer than capacity - 1 is cut and terminated. Returns the
// number of characters stored, 0 when there is no such string (then an empty
// text is stored when capacity > 0).
// MessageBoxW on POSIX writes "caption: text" and a line end to standard error
// and returns at once (IDOK): a service must not wait for a dialog no one sees.
#pragma once

#include "os/types.h"

struct OsStringResource {
  UINT id;
  const char16_t* text;
};

// POSIX: the string table that LoadStringW answers from, registered by the
// module at static initialisation. Registering replaces the previous table.
void OsRegisterStringTable(const OsStringResource* table, size_t count);

int LoadStringW(HINSTANCE instance, UINT id, char16_t* buffer, int capacity);
int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type);

constexpr int IDOK_RESULT = 1;
