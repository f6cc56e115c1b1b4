// Process environment (see os/environment.h).
#include "os/environment.h"

#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "os/posix/text.h"

namespace {

// Constant-initialised, so usable from any static initialiser.
pthread_mutex_t g_environment_lock = PTHREAD_MUTEX_INITIALIZER;

class EnvironmentLock {
 public:
  EnvironmentLock() { pthread_mutex_lock(&g_environment_lock); }
  ~EnvironmentLock() { pthread_mutex_unlock(&g_environment_lock); }
  EnvironmentLock(const EnvironmentLock&) = delete;
  EnvironmentLock& operator=(const EnvironmentLock&) = delete;
};

}  // namespace

namespace kx_os {

bool GetEnvUtf8(const char* name, Text* value) {
  EnvironmentLock lock;
  const char* found = std::getenv(name);
  if (found == nullptr) return false;
  *value = Text(found);
  return true;
}

}  // namespace kx_os

DWORD GetEnvironmentVariableW(const char16_t* name, char16_t* buffer, DWORD capacity) {
  if (buffer == nullptr) capacity = 0;
  std::vector<char16_t> value(1, u'\0');
  if (name != nullptr && name[0] != 0) {
    kx_os::Text narrow;
    if (kx_os::GetEnvUtf8(kx_os::ToUtf8(name).c_str(), &narrow)) value = kx_os::ToUtf16(narrow.c_str());
  }
  size_t length = value.size() - 1;
  if (length == 0) {
    if (capacity > 0) buffer[0] = 0;
    return 0;
  }
  if (length >= capacity) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, value.data(), (length + 1) * sizeof(char16_t));
  return static_cast<DWORD>(length);
}

BOOL SetEnvironmentVariableW(const char16_t* name, const char16_t* value) {
  if (name == nullptr || name[0] == 0) return FALSE;
  kx_os::Text narrow_name = kx_os::ToUtf8(name);
  if (std::strchr(narrow_name.c_str(), '=') != nullptr) return FALSE;
  EnvironmentLock lock;
  if (value == nullptr) return unsetenv(narrow_name.c_str()) == 0 ? TRUE : FALSE;
  return setenv(narrow_name.c_str(), kx_os::ToUtf8(value).c_str(), 1) == 0 ? TRUE : FALSE;
}
