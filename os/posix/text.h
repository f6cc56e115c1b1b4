// Internal to the POSIX platform layer: owned narrow text, whole-string UTF
// conversions and the process-wide environment lock.
//
// The layer is linked into the module, whose operator new and delete are its
// own: std::string would be allocated by libstdc++'s out-of-line code with the
// process's operator new and freed by the module's. Text keeps its characters
// in a std::vector, whose code is instantiated here, so both ends use one heap.
#pragma once

#include <cstring>
#include <vector>

#include "os/utf.h"

namespace kx_os {

// A growable, always terminated narrow text.
class Text {
 public:
  Text() : chars_(1, '\0') {}
  explicit Text(const char* text) : Text() { Append(text); }
  Text(const char* text, size_t length) : Text() { Append(text, length); }

  const char* c_str() const { return chars_.data(); }
  char* data() { return chars_.data(); }
  size_t size() const { return chars_.size() - 1; }
  bool empty() const { return size() == 0; }
  char back() const { return chars_[size() - 1]; }

  Text& Append(const char* text, size_t length) {
    chars_.insert(chars_.end() - 1, text, text + length);
    return *this;
  }
  Text& Append(const char* text) { return text ? Append(text, std::strlen(text)) : *this; }
  Text& Append(const Text& text) { return Append(text.c_str(), text.size()); }
  Text& Append(char c) { return Append(&c, 1); }
  // Sets the length; new characters are zero.
  void Resize(size_t length) {
    chars_.resize(length + 1, '\0');
    chars_[length] = '\0';
  }

 private:
  std::vector<char> chars_;
};

inline Text ToUtf8(const char16_t* text) {
  Text result;
  if (text == nullptr) return result;
  size_t needed = OsUtf16ToUtf8(text, nullptr, 0);
  result.Resize(needed);
  OsUtf16ToUtf8(text, result.data(), needed + 1);
  return result;
}

// Terminated UTF-16 text; size() - 1 is its length.
inline std::vector<char16_t> ToUtf16(const char* text) {
  std::vector<char16_t> result(1, u'\0');
  if (text == nullptr) return result;
  size_t needed = OsUtf8ToUtf16(text, nullptr, 0);
  result.resize(needed + 1);
  OsUtf8ToUtf16(text, result.data(), result.size());
  return result;
}

// The value of an environment variable in UTF-8, read under the same lock
// as GetEnvironmentVariableW and SetEnvironmentVariableW; false when unset.
bool GetEnvUtf8(const char* name, Text* value);

}  // namespace kx_os
