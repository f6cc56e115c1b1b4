// Files (see os/file.h).
#include "os/file.h"

#include "os/windows/wide_cast.h"

DWORD GetFileAttributesW(const char16_t* path) {
  if (path == nullptr || path[0] == 0) return INVALID_FILE_ATTRIBUTES;
  DWORD attributes = ::GetFileAttributesW(kx_os::Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return attributes;
  // Callers test for a directory or for existence, nothing finer.
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FILE_ATTRIBUTE_DIRECTORY
                                                      : FILE_ATTRIBUTE_NORMAL;
}

FILE* _wfopen(const char16_t* path, const char16_t* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  // The handle is not inherited by processes the host starts ("N"), as the
  // POSIX layer makes its descriptor close-on-exec. The mode is ASCII and
  // short; the ",ccs=" encoding suffix is not used by the module.
  wchar_t wide_mode[16];
  size_t length = 0;
  for (const char16_t* p = mode; *p != 0 && *p != u','; ++p) {
    if (*p > 0x7F || length + 2 >= sizeof(wide_mode) / sizeof(wide_mode[0])) return nullptr;
    wide_mode[length++] = static_cast<wchar_t>(*p);
  }
  if (length == 0) return nullptr;
  wide_mode[length++] = L'N';
  wide_mode[length] = 0;
  return ::_wfopen(kx_os::Wide(path), wide_mode);
}

DWORD GetCurrentDirectoryW(DWORD capacity, char16_t* buffer) {
  return ::GetCurrentDirectoryW(capacity, kx_os::Wide(buffer));
}

DWORD OsResolvePath(const char16_t* path, char16_t* out, DWORD capacity) {
  if (path == nullptr || path[0] == 0 ||
      ::GetFileAttributesW(kx_os::Wide(path)) == INVALID_FILE_ATTRIBUTES) {
    return 0;
  }
  if (out != nullptr && capacity > 0) out[0] = 0;
  DWORD length = ::GetFullPathNameW(kx_os::Wide(path), capacity, kx_os::Wide(out), nullptr);
  // GetFullPathNameW counts the terminator only when the result did not fit.
  return length;
}
