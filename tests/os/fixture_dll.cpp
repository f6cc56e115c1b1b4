// A library with DllMain on kx_os_dll_entry. It reports every notification,
// and the construction and destruction of one static object, to the test
// program's KxOsTestRecordDllEvent (the library outlives no record of its own:
// it is unloaded while the test still checks).
#include "os/dll_entry.h"
#include "os/sync.h"

extern "C" void KxOsTestRecordDllEvent(unsigned event, unsigned thread, const void* instance, int static_alive);

namespace {

// Events beyond the DllMain reasons.
constexpr unsigned kStaticConstructed = 100;
constexpr unsigned kStaticDestroyed = 101;

struct Witness {
  bool alive = false;
  Witness() {
    alive = true;
    KxOsTestRecordDllEvent(kStaticConstructed, GetCurrentThreadId(), nullptr, 1);
  }
  ~Witness() {
    KxOsTestRecordDllEvent(kStaticDestroyed, GetCurrentThreadId(), nullptr, 1);
    alive = false;
  }
};

Witness g_witness;  // default priority, linked before kx_os_dll_entry

}  // namespace

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  KxOsTestRecordDllEvent(reason, GetCurrentThreadId(), instance, g_witness.alive ? 1 : 0);
  return TRUE;
}

extern "C" __attribute__((visibility("default"))) void KxOsTestDllArm() { OsArmThreadDetach(); }
