// Process environment (see os/environment.h).
#include "os/environment.h"

#include <mutex>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "os/posix/text.h"

namespace {

// Constant-initialised (std::mutex has a constexpr constructor), so usable
// from any static initialiser.
std::mutex g_environment_lock;

}  // namespace

namespace kx_os {

bool GetEnvUtf8(const char* name, Text* value) {
  std::lock_guard<std::mutex> lock(g_environment_lock);
  const char* found = std::getenv(name);
  if (found == nullptr) return false;
  *value = Text(found);
  return !value->failed();
}

}  // namespace kx_os

// Reads without allocating: the value goes from the environment straight into
// the caller's buffer, under the lock.
DWORD GetEnvironmentVariableW(const char16_t* name, char16_t* buffer, DWORD capacity) {
  if (buffer == nullptr) capacity = 0;
  auto unset = [&]() -> DWORD {
    if (capacity > 0) buffer[0] = 0;
    return 0;
  };
  if (name == nullptr || name[0] == 0) return unset();
  kx_os::Text narrow_name = kx_os::ToUtf8(name);
  if (narrow_name.failed()) return unset();
  std::lock_guard<std::mutex> lock(g_environment_lock);
  const char* found = std::getenv(narrow_name.c_str());
  if (found == nullptr || found[0] == 0) return unset();
  size_t length = OsBytesToUtf16(found, nullptr, 0);
  if (length >= capacity) return static_cast<DWORD>(length + 1);
  OsBytesToUtf16(found, buffer, capacity);
  return static_cast<DWORD>(length);
}

BOOL SetEnvironmentVariableW(const char16_t* name, const char16_t* value) {
  if (name == nullptr || name[0] == 0) return FALSE;
  kx_os::Text narrow_name = kx_os::ToUtf8(name);
  if (narrow_name.failed() || std::strchr(narrow_name.c_str(), '=') != nullptr) return FALSE;
  kx_os::Text narrow_value = kx_os::ToBytes(value);
  if (narrow_value.failed()) return FALSE;
  std::lock_guard<std::mutex> lock(g_environment_lock);
  if (value == nullptr) return unsetenv(narrow_name.c_str()) == 0 ? TRUE : FALSE;
  return setenv(narrow_name.c_str(), narrow_value.c_str(), 1) == 0 ? TRUE : FALSE;
}
