// The thread-exit hook of the per-thread environment cache.
#include "bridge/thread_env_cache.h"

namespace {

// Its destructor is the cache's thread-exit hook. It is constructed when the
// first value is remembered, which is after the thread's registry record was
// made, so it runs before the registry forgets the thread.
struct ThreadEnvCacheClearer {
  ThreadEnvCacheClearer() = default;
  ThreadEnvCacheClearer(const ThreadEnvCacheClearer&) = delete;
  ThreadEnvCacheClearer& operator=(const ThreadEnvCacheClearer&) = delete;
  ~ThreadEnvCacheClearer() {
    ThreadEnvCacheSlot = {};
    ThreadEnvCacheSlot.ending = true;
  }
  void Arm() {}
};

}  // namespace

void RememberThreadEnv(const CKX_ModuleRegistry* registry, JNIEnv* env) {
  if (ThreadEnvCacheSlot.ending) return;
  thread_local ThreadEnvCacheClearer clearer;
  clearer.Arm();
  ThreadEnvCacheSlot.registry = registry;
  ThreadEnvCacheSlot.env = env;
}
