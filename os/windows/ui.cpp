// String table and message boxes (see os/ui.h): user32's own, reading the
// module's string resources.
#include "os/ui.h"

#include <atomic>

#include "os/windows/message_box_hook.h"
#include "os/windows/wide_cast.h"

namespace {

std::atomic<OsMessageBoxFn> g_message_box_hook{nullptr};

}  // namespace

// The strings are the module's resources (kxjvm170.rc): no table to register.
void OsRegisterStringTable(const OsStringResource* /*table*/, size_t /*count*/) {}

int LoadStringW(HINSTANCE instance, UINT id, char16_t* buffer, int capacity) {
  // user32 takes a capacity of 0 as a request for a pointer to the resource,
  // which it would store in the buffer: never passed on.
  if (buffer == nullptr || capacity <= 0) return 0;
  int stored = ::LoadStringW(instance, id, kx_os::Wide(buffer), capacity);
  if (stored <= 0) {
    buffer[0] = 0;
    return 0;
  }
  if (stored >= capacity) stored = capacity - 1;
  buffer[stored] = 0;
  return stored;
}

int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type) {
  if (OsMessageBoxFn hook = g_message_box_hook.load(std::memory_order_acquire)) {
    return hook(owner, text, caption, type);
  }
  return ::MessageBoxW(owner, kx_os::Wide(text), kx_os::Wide(caption), type);
}

OsMessageBoxFn OsSetMessageBoxHook(OsMessageBoxFn hook) {
  return g_message_box_hook.exchange(hook, std::memory_order_acq_rel);
}
