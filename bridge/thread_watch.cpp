// The JVMTI ThreadEnd watch and the fork watch (see bridge/thread_watch.h).
#include "bridge/thread_watch.h"

#include <jvmti.h>

#include <atomic>

#include "bridge/thread_env_cache.h"
#include "os/dll_entry.h"
#include "process/module_state.h"

namespace {

std::atomic<bool> g_watching{false};
thread_local bool t_detached_by_jvm = false;

// On the thread being detached, while it is still attached.
void JNICALL OnThreadEnd(jvmtiEnv* /*jvmti*/, JNIEnv* /*env*/, jthread /*thread*/) {
  ThreadEnvCacheSlot.env = nullptr;
  ThreadEnvCacheSlot.registry = nullptr;
  t_detached_by_jvm = true;
}

// In the child of a fork, on its one thread: the thread that forked.
void OnForkChild() {
  InForkedChild.store(1, std::memory_order_release);
  ThreadEnvCacheSlot.env = nullptr;
  ThreadEnvCacheSlot.registry = nullptr;
}

struct ForkWatch {
  ForkWatch() { OsWatchForkChild(&OnForkChild); }
} g_fork_watch;

}  // namespace

void WatchHostDetaches(JNIEnv* env) {
  if (g_watching.load(std::memory_order_acquire) || g_watching.exchange(true)) return;
  JavaVM* vm = nullptr;
  jvmtiEnv* jvmti = nullptr;
  if (env->GetJavaVM(&vm) != JNI_OK ||
      vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_0) != JNI_OK) {
    return;
  }
  jvmtiEventCallbacks callbacks = {};
  callbacks.ThreadEnd = &OnThreadEnd;
  if (jvmti->SetEventCallbacks(&callbacks, sizeof(callbacks)) != JVMTI_ERROR_NONE ||
      jvmti->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_THREAD_END, nullptr) !=
          JVMTI_ERROR_NONE) {
    jvmti->DisposeEnvironment();
  }
}

bool TakeDetachedByJvm() {
  const bool detached = t_detached_by_jvm;
  t_detached_by_jvm = false;
  return detached;
}
