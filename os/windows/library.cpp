// Loading libraries and finding modules (see os/library.h): kernel32's own
// loader, with GetModuleFileNameW's result made what the contract says.
#include "os/library.h"

#include "os/windows/wide_cast.h"

HMODULE LoadLibraryW(const char16_t* name) {
  if (name == nullptr || name[0] == 0) return nullptr;
  return ::LoadLibraryW(kx_os::Wide(name));
}

HMODULE GetModuleHandleW(const char16_t* name) {
  if (name != nullptr && name[0] == 0) return nullptr;
  return ::GetModuleHandleW(kx_os::Wide(name));
}

DWORD GetModuleFileNameW(HMODULE module, char16_t* buffer, DWORD capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  DWORD stored = ::GetModuleFileNameW(module, kx_os::Wide(buffer), capacity);
  if (stored == 0) {
    buffer[0] = 0;
    return 0;
  }
  // A path that did not fit is cut: Windows XP (and Wine) leave it without
  // a terminator, later systems terminate it. Either way the caller gets
  // capacity - 1 characters, a terminator and capacity.
  if (stored >= capacity) {
    buffer[capacity - 1] = 0;
    return capacity;
  }
  return stored;
}

HMODULE OsModuleFromAddress(const void* address) {
  if (address == nullptr) return nullptr;
  HMODULE module = nullptr;
  // No reference of its own, as GetModuleHandleW.
  const DWORD flags =
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (!::GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &module)) return nullptr;
  return module;
}
