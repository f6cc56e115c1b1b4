// Splitting a file path into its directory and its file name.
//
// The directory has no trailing separator, except when the path's only
// separator is its first character: the directory of "/x" is "/" (of "\x" on
// Windows "\"), of "C:\x" it is "C:", to which callers append "\..." again.
// Both functions store an empty text and return 0 when the part does not fit
// the buffer; they never write past capacity.
#include <string_view>

#include "platform/kxshr.h"

namespace {

// Windows takes "\" and "/" alike.
#ifdef _WIN32
constexpr char16_t kSeparators[] = u"\\/";
#else
constexpr char16_t kSeparators[] = u"/";
#endif

// Stores part and a terminator when they fit; non-zero on success.
int StorePart(std::u16string_view part, char16_t* buffer, int capacity) {
  if (part.size() >= static_cast<size_t>(capacity)) {
    buffer[0] = 0;
    return 0;
  }
  part.copy(buffer, part.size());
  buffer[part.size()] = 0;
  return 1;
}

bool ValidArguments(const char16_t* path, const char16_t* buffer, int capacity) {
  return path != nullptr && buffer != nullptr && capacity > 0;
}

}  // namespace

// 0 for a path without a separator: it names no directory.
extern "C" KXSHR_API int GetPathDirectory(const char16_t* path, char16_t* buffer, int capacity) {
  if (!ValidArguments(path, buffer, capacity)) return 0;
  std::u16string_view text(path);
  size_t last = text.find_last_of(kSeparators);
  if (last == std::u16string_view::npos) {
    buffer[0] = 0;
    return 0;
  }
  size_t end = text.find_last_not_of(kSeparators, last);  // "/a//b" -> "/a"
  return StorePart(end == std::u16string_view::npos ? text.substr(0, 1) : text.substr(0, end + 1),
                   buffer, capacity);
}

// A path without a separator is a file name as it stands; 0 when the path
// ends in a separator (it names no file).
extern "C" KXSHR_API int GetPathFileName(const char16_t* path, char16_t* buffer, int capacity) {
  if (!ValidArguments(path, buffer, capacity)) return 0;
  std::u16string_view text(path);
  size_t last = text.find_last_of(kSeparators);
  std::u16string_view name = last == std::u16string_view::npos ? text : text.substr(last + 1);
  if (name.empty()) {
    buffer[0] = 0;
    return 0;
  }
  return StorePart(name, buffer, capacity);
}
