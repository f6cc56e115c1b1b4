// Files (see os/file.h).
#include "os/file.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "os/posix/text.h"

DWORD GetFileAttributesW(const char16_t* path) {
  if (path == nullptr || path[0] == 0) return INVALID_FILE_ATTRIBUTES;
  struct stat status;
  kx_os::Text narrow_path = kx_os::ToBytes(path);
  if (narrow_path.failed() || stat(narrow_path.c_str(), &status) != 0) return INVALID_FILE_ATTRIBUTES;
  return S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

FILE* _wfopen(const char16_t* path, const char16_t* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  // The mode is ASCII. Windows' text-mode letter "t" and the ",ccs=" encoding
  // suffix have no POSIX meaning; "e" makes the descriptor close-on-exec.
  kx_os::Text narrow_mode;
  for (const char16_t* p = mode; *p != 0 && *p != u','; ++p) {
    if (*p == u't' || *p == u' ') continue;
    if (*p > 0x7F) return nullptr;
    narrow_mode.Append(static_cast<char>(*p));
  }
  if (narrow_mode.empty()) return nullptr;
  narrow_mode.Append('e');
  kx_os::Text narrow_path = kx_os::ToBytes(path);
  if (narrow_path.failed() || narrow_mode.failed()) return nullptr;
  return std::fopen(narrow_path.c_str(), narrow_mode.c_str());
}

DWORD GetCurrentDirectoryW(DWORD capacity, char16_t* buffer) {
  if (buffer == nullptr) capacity = 0;
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof(directory)) == nullptr) return 0;
  size_t length = OsBytesToUtf16(directory, nullptr, 0);
  if (length >= capacity) return static_cast<DWORD>(length + 1);
  OsBytesToUtf16(directory, buffer, capacity);
  return static_cast<DWORD>(length);
}

DWORD OsResolvePath(const char16_t* path, char16_t* out, DWORD capacity) {
  if (path == nullptr || path[0] == 0) return 0;
  kx_os::Text narrow_path = kx_os::ToBytes(path);
  char resolved[PATH_MAX];
  if (narrow_path.failed() || realpath(narrow_path.c_str(), resolved) == nullptr) return 0;
  size_t length = OsBytesToUtf16(resolved, out, capacity);
  return length >= 0xFFFFFFFFu ? 0 : static_cast<DWORD>(length);
}
