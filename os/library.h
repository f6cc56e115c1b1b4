// Loading libraries and finding modules (kernel32 subset).
//
// POSIX behaviour:
// - LoadLibraryA/W with a bare name ("x.so") search the directories of the
//   *current* PATH value, in order, then the system loader; a relative name
//   with a "/" ("client/x.so", "./x.so") is looked for below the directories
//   of PATH only (entry + "/" + name); an absolute name is opened as it
//   stands. The current directory is never searched (empty and relative PATH
//   entries, such as ".", are skipped): a library planted there is not
//   loaded. A library already loaded under the same file name as a bare name
//   is returned as it is. Libraries are opened with RTLD_NODELETE: they stay
//   mapped after FreeLibrary, because the JVM's threads may still run code of
//   a library while the process exits.
// - GetProcAddress returns null for a null module or a missing name.
// - GetModuleHandleW(null) is the executable; otherwise the loaded module
//   whose file name (without directory) equals the name, or null.
// - GetModuleFileNameW(null) is the executable by the path it was started by
//   (a link keeps its own name, as on Windows) when that path still names the
//   running file, else /proc/self/exe; for a module, the file it was mapped
//   from. Returns the number of characters stored
//   without the terminator; when the path does not fit it stores capacity - 1
//   characters and a terminator and returns capacity. Returns 0 on failure.
//   On POSIX the path's bytes are carried as the environment's are
//   (os/environment.h).
#pragma once

#include "os/types.h"

#ifndef _WIN32
HMODULE LoadLibraryA(const char* name);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, const char* name);
#endif
HMODULE LoadLibraryW(const char16_t* name);
HMODULE GetModuleHandleW(const char16_t* name);
DWORD GetModuleFileNameW(HMODULE module, char16_t* buffer, DWORD capacity);

// GetProcAddress with the entry's own function type. (FARPROC differs per
// platform; a cast through void (*)() is the one every compiler accepts.)
template <typename Function>
Function GetProcAddressAs(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The module that contains the given code or data address (null if none).
HMODULE OsModuleFromAddress(const void* address);
