// Internal to the POSIX platform layer: owned narrow text, whole-string UTF
// conversions and the process-wide environment lock.
//
// The layer is linked into the module, whose operator new and delete are its
// own and may fail. Text therefore keeps its characters in a malloc'd block:
// never std::string, whose out-of-line code would allocate with the process's
// operator new while the module's would free, and nothing that throws. A text
// whose allocation failed is "failed": it reads as empty and callers report
// the failure.
#pragma once

#include <cstdlib>
#include <cstring>

#include "os/utf.h"

namespace kx_os {

class Text {
 public:
  Text() = default;
  explicit Text(const char* text) { Append(text); }
  Text(const char* text, size_t length) { Append(text, length); }
  Text(Text&& other) noexcept { Take(other); }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      std::free(data_);
      Take(other);
    }
    return *this;
  }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() { std::free(data_); }

  const char* c_str() const { return data_ != nullptr && !failed_ ? data_ : ""; }
  char* data() { return data_; }
  size_t size() const { return failed_ ? 0 : size_; }
  bool empty() const { return size() == 0; }
  bool failed() const { return failed_; }
  char back() const { return size() == 0 ? '\0' : data_[size_ - 1]; }

  Text& Append(const char* text, size_t length) {
    if (failed_ || !Reserve(size_ + length)) return *this;
    if (length > 0) std::memcpy(data_ + size_, text, length);
    size_ += length;
    data_[size_] = '\0';
    return *this;
  }
  Text& Append(const char* text) { return text ? Append(text, std::strlen(text)) : *this; }
  Text& Append(const Text& text) {
    if (text.failed()) failed_ = true;
    return Append(text.c_str(), text.size());
  }
  Text& Append(char c) { return Append(&c, 1); }
  // Sets the length; new characters are zero. False when memory is short.
  bool Resize(size_t length) {
    if (failed_ || !Reserve(length)) return false;
    if (length > size_) std::memset(data_ + size_, 0, length - size_);
    size_ = length;
    data_[size_] = '\0';
    return true;
  }

 private:
  bool Reserve(size_t length) {
    if (data_ != nullptr && length < capacity_) return true;
    if (length >= (static_cast<size_t>(-1) >> 1)) return Fail();
    size_t capacity = capacity_ * 2 > length + 1 ? capacity_ * 2 : length + 1;
    if (capacity < 32) capacity = 32;
    void* grown = std::realloc(data_, capacity);
    if (grown == nullptr) return Fail();
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
    return true;
  }
  bool Fail() {
    failed_ = true;
    return false;
  }
  void Take(Text& other) {
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    failed_ = other.failed_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
    other.failed_ = false;
  }

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool failed_ = false;
};

// text converted by one of the two measuring converters of os/utf.h.
template <size_t (*Convert)(const char16_t*, char*, size_t)>
Text Converted(const char16_t* text) {
  Text result;
  if (text == nullptr) return result;
  size_t needed = Convert(text, nullptr, 0);
  if (result.Resize(needed)) Convert(text, result.data(), needed + 1);
  return result;
}

inline Text ToUtf8(const char16_t* text) { return Converted<OsUtf16ToUtf8>(text); }

// The bytes that text stands for (see OsUtf16ToBytes).
inline Text ToBytes(const char16_t* text) { return Converted<OsUtf16ToBytes>(text); }

// The value of an environment variable in UTF-8, read under the same lock
// as GetEnvironmentVariableW and SetEnvironmentVariableW; false when unset or
// when memory is short.
bool GetEnvUtf8(const char* name, Text* value);

}  // namespace kx_os
