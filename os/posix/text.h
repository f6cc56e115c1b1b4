// Internal to the POSIX platform layer: whole-string UTF conversions and the
// process-wide environment lock.
#pragma once

#include <string>

#include "os/utf.h"

namespace kx_os {

inline std::string ToUtf8(const char16_t* text) {
  std::string result;
  if (text == nullptr) return result;
  size_t needed = OsUtf16ToUtf8(text, nullptr, 0);
  result.resize(needed + 1);
  OsUtf16ToUtf8(text, &result[0], result.size());
  result.resize(needed);
  return result;
}

inline std::u16string ToUtf16(const char* text) {
  std::u16string result;
  if (text == nullptr) return result;
  size_t needed = OsUtf8ToUtf16(text, nullptr, 0);
  result.resize(needed + 1);
  OsUtf8ToUtf16(text, &result[0], result.size());
  result.resize(needed);
  return result;
}

// The value of an environment variable in UTF-8, read under the same lock
// as GetEnvironmentVariableW and SetEnvironmentVariableW; false when unset.
bool GetEnvUtf8(const char* name, std::string* value);

}  // namespace kx_os
