// DllMain notifications on POSIX (see os/dll_entry.h).
#include "os/dll_entry.h"

#include <pthread.h>

#include <atomic>

#include "os/library.h"

extern "C" {
// The C++ runtime's per-library exit list: what is registered here runs at
// dlclose (through __cxa_finalize) or at exit, in reverse order of
// registration, so after-registered handlers run before the destructors of
// the static objects constructed earlier.
int __cxa_atexit(void (*function)(void*), void* argument, void* dso_handle);
extern void* __dso_handle;

// Referenced by the link options of kx_os_dll_entry, so that this object is
// taken from the archive although nothing in the library calls into it.
__attribute__((used)) void KxOsDllEntryAnchor() {}
}

namespace {

HINSTANCE g_instance = nullptr;
pthread_once_t g_key_once = PTHREAD_ONCE_INIT;
pthread_key_t g_key;
bool g_key_created = false;
// Read by threads that end while another one runs the process detach.
std::atomic<bool> g_detached{false};

void OnThreadExit(void* /*value*/) {
  if (!g_detached) DllMain(g_instance, DLL_THREAD_DETACH, nullptr);
}

void CreateKey() {
  if (!g_detached && pthread_key_create(&g_key, OnThreadExit) == 0) g_key_created = true;
}

void OnProcessDetach(void* /*unused*/) {
  // No key destructor may run into this library once it is unloaded.
  g_detached = true;
  if (g_key_created) {
    pthread_key_delete(g_key);
    g_key_created = false;
  }
  DllMain(g_instance, DLL_PROCESS_DETACH, nullptr);
}

__attribute__((constructor)) void OnProcessAttach() {
  g_instance = OsModuleFromAddress(reinterpret_cast<const void*>(&g_instance));
  DllMain(g_instance, DLL_PROCESS_ATTACH, nullptr);
  __cxa_atexit(OnProcessDetach, nullptr, &__dso_handle);
}

}  // namespace

void OsArmThreadDetach() {
  pthread_once(&g_key_once, CreateKey);
  if (!g_key_created || g_detached) return;
  if (pthread_getspecific(g_key) == nullptr) pthread_setspecific(g_key, reinterpret_cast<void*>(1));
}

void OsWatchForkChild(void (*child)()) { pthread_atfork(nullptr, nullptr, child); }
