// Process environment (see os/environment.h): kernel32's own functions, with
// the results made what the contract says where kernel32 leaves them open.
#include "os/environment.h"

#include "os/windows/wide_cast.h"

DWORD GetEnvironmentVariableW(const char16_t* name, char16_t* buffer, DWORD capacity) {
  if (buffer == nullptr) capacity = 0;
  if (name == nullptr || name[0] == 0) {
    if (capacity > 0) buffer[0] = 0;
    return 0;
  }
  DWORD result = ::GetEnvironmentVariableW(kx_os::Wide(name), kx_os::Wide(buffer), capacity);
  // Unset and empty read alike; kernel32 leaves the buffer as it was for an
  // unset variable.
  if (result == 0 && capacity > 0) buffer[0] = 0;
  return result;
}

BOOL SetEnvironmentVariableW(const char16_t* name, const char16_t* value) {
  if (name == nullptr || name[0] == 0) return FALSE;
  return ::SetEnvironmentVariableW(kx_os::Wide(name), kx_os::Wide(value));
}
