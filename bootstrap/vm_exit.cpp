// The "JVM is exiting" flag and the "JVM still runs" question (see
// bootstrap/vm_exit.h).
#include "bootstrap/vm_exit.h"

#include <atomic>

#include "process/module_state.h"

namespace {

std::atomic<bool> g_jvm_exiting{false};
constexpr jsize kJvmBufferLength = 3;

}  // namespace

// The release store pairs with the acquire load in JvmExiting.
void MarkJvmExiting() { g_jvm_exiting.store(true, std::memory_order_release); }

bool JvmExiting() { return g_jvm_exiting.load(std::memory_order_acquire); }

bool JvmStillRuns(JavaVM* vm) {
  KX_GetCreatedJavaVMsFn get_created = JniGetCreatedJavaVMs.load(std::memory_order_acquire);
  if (get_created == nullptr) return false;
  JavaVM* vms[kJvmBufferLength] = {};
  jsize count = 0;
  if (get_created(vms, kJvmBufferLength, &count) != JNI_OK) return false;
  // count tells how many JVMs exist, not how many were stored: with 5, only 3 entries are filled.
  for (jsize i = 0; i < count && i < kJvmBufferLength; ++i) {
    // Only the pointer is compared; vm is never dereferenced, so it may belong to a destroyed JVM.
    if (vms[i] == vm) return true;
  }
  return false;
}
