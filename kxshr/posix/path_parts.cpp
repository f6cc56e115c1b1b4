// Splitting a file path into its directory and its file name ("/" separated).
//
// The directory has no trailing separator except the root itself: the
// directory of "/x" is "/". Both functions store an empty text and return 0
// when the part does not fit the buffer; they never write past capacity.
#include <string_view>

#include "platform/kxshr.h"

namespace {

constexpr char16_t kSeparator = u'/';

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
  size_t last = text.rfind(kSeparator);
  if (last == std::u16string_view::npos) {
    buffer[0] = 0;
    return 0;
  }
  size_t end = text.find_last_not_of(kSeparator, last);  // "/a//b" -> "/a"
  return StorePart(end == std::u16string_view::npos ? text.substr(0, 1) : text.substr(0, end + 1),
                   buffer, capacity);
}

// A path without a separator is a file name as it stands; 0 when the path
// ends in a separator (it names no file).
extern "C" KXSHR_API int GetPathFileName(const char16_t* path, char16_t* buffer, int capacity) {
  if (!ValidArguments(path, buffer, capacity)) return 0;
  std::u16string_view text(path);
  size_t last = text.rfind(kSeparator);
  std::u16string_view name = last == std::u16string_view::npos ? text : text.substr(last + 1);
  if (name.empty()) {
    buffer[0] = 0;
    return 0;
  }
  return StorePart(name, buffer, capacity);
}
