// Special folders: the shell's own, by CSIDL (28 is the local application
// data folder).
#include <shlobj.h>

#include "platform/kxshr.h"

// Non-zero when the folder exists (made first when create is set) and its
// path fits the buffer; otherwise the buffer holds an empty text. The path
// has no trailing backslash.
extern "C" KXSHR_API int GetSpecialFolder(int folder, char16_t* buffer, int capacity,
                                          int /*unused*/, int create) {
  if (buffer == nullptr || capacity <= 0) return 0;
  buffer[0] = 0;
  wchar_t path[MAX_PATH + 1] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, folder, create != 0 ? TRUE : FALSE)) return 0;
  size_t length = 0;
  while (length < MAX_PATH && path[length] != 0) ++length;
  // "C:\" keeps its backslash: without it, it would name the current
  // directory of drive C.
  while (length > 3 && (path[length - 1] == L'\\' || path[length - 1] == L'/')) --length;
  if (length == 0 || length >= static_cast<size_t>(capacity)) return 0;
  path[length] = 0;
  // Without create the shell names the folder whether or not it is there.
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return 0;
  for (size_t i = 0; i < length; ++i) buffer[i] = static_cast<char16_t>(path[i]);
  buffer[length] = 0;
  return 1;
}
