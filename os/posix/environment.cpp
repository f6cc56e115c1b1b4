// Process environment (see os/environment.h).
#include "os/environment.h"

#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <string>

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

bool GetEnvUtf8(const char* name, std::string* value) {
  EnvironmentLock lock;
  const char* found = std::getenv(name);
  if (found == nullptr) return false;
  value->assign(found);
  return true;
}

}  // namespace kx_os

DWORD GetEnvironmentVariableW(const char16_t* name, char16_t* buffer, DWORD capacity) {
  if (buffer == nullptr) capacity = 0;
  std::u16string value;
  if (name != nullptr && name[0] != 0) {
    std::string narrow;
    if (kx_os::GetEnvUtf8(kx_os::ToUtf8(name).c_str(), &narrow)) value = kx_os::ToUtf16(narrow.c_str());
  }
  if (value.empty()) {
    if (capacity > 0) buffer[0] = 0;
    return 0;
  }
  if (value.size() >= capacity) return static_cast<DWORD>(value.size() + 1);
  value.copy(buffer, value.size());
  buffer[value.size()] = 0;
  return static_cast<DWORD>(value.size());
}

BOOL SetEnvironmentVariableW(const char16_t* name, const char16_t* value) {
  if (name == nullptr || name[0] == 0) return FALSE;
  std::string narrow_name = kx_os::ToUtf8(name);
  if (narrow_name.find('=') != std::string::npos) return FALSE;
  EnvironmentLock lock;
  if (value == nullptr) return unsetenv(narrow_name.c_str()) == 0 ? TRUE : FALSE;
  return setenv(narrow_name.c_str(), kx_os::ToUtf8(value).c_str(), 1) == 0 ? TRUE : FALSE;
}
