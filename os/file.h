// Files (kernel32 and C runtime subset).
//
// GetFileAttributesW: INVALID_FILE_ATTRIBUTES when the name does not exist (or
// cannot be examined); otherwise FILE_ATTRIBUTE_DIRECTORY for a directory or
// FILE_ATTRIBUTE_NORMAL for anything else. Names are case-sensitive on POSIX,
// and their bytes travel as the environment's do (os/environment.h): a path
// read from a variable or from GetModuleFileNameW names the same file.
// _wfopen: fopen with a UTF-16 path and mode; on POSIX the file descriptor is
// close-on-exec.
// GetCurrentDirectoryW: stores the current directory and returns its length
// without the terminator; when it does not fit, stores nothing and returns
// the size needed, terminator included; 0 on failure. On POSIX its bytes are
// carried as the environment's are (os/environment.h).
// OsResolvePath: the absolute path of an existing file, every symbolic link
// in it resolved (on Windows: its full path name, links left as they are).
// Stores at most capacity - 1 units and a terminator and returns the length
// of the whole result; 0 when the file does not exist or the path cannot be
// resolved. A result >= capacity means it did not fit: nothing is usable.
#pragma once

#include <cstdio>

#include "os/types.h"

DWORD GetFileAttributesW(const char16_t* path);
FILE* _wfopen(const char16_t* path, const char16_t* mode);
DWORD GetCurrentDirectoryW(DWORD capacity, char16_t* buffer);
DWORD OsResolvePath(const char16_t* path, char16_t* out, DWORD capacity);
