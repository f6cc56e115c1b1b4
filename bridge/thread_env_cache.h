// The calling thread's JNIEnv as the module registry last gave it, kept in
// thread-local storage so that a bridge call does not take the registry lock.
//
// The registry drops a thread's initializer only when the thread ends (or the
// registry itself goes). The cache is emptied by a thread-exit hook of its own
// that is set up after the thread's registry record exists, so it runs before
// the registry's thread detach; from then on the thread is served by the
// registry alone. A cached value also counts only for the registry it came
// from.
#pragma once

#include <jni.h>

#include <cstdint>

class CKX_ModuleRegistry;
struct KX_MemberCache;

// Trivial and constant-initialised, so it may be read at any time of the
// thread's life, also while its thread-exit hooks run, and is read without a
// wrapper call on every bridge call.
struct KX_ThreadEnvCache {
  const CKX_ModuleRegistry* registry;
  JNIEnv* env;
  // The thread's member-id cache (bridge/member_cache.h), or null. Emptied
  // with the rest by the thread-exit hook; the cache itself is freed at the
  // thread's detach, which finds it without this slot.
  KX_MemberCache* members;
  bool ending;  // the thread's exit hooks have begun: use the registry only
  // Until the thread has a member-id cache: the hashes of the first members
  // it looked up, so that the cache is made for a member looked up again or
  // after these (see bridge/member_cache.h).
  uint8_t seen_count;
  uint64_t seen[4];
};
// All zero: no registry, no environment, no cache, not ending, nothing seen.
inline thread_local KX_ThreadEnvCache ThreadEnvCacheSlot = {};

// The slot's address, read once: in a shared library each read of a
// thread-local variable is a call, which the compiler would repeat after any
// other call. The empty asm makes the address a plain value it keeps.
inline KX_ThreadEnvCache& ThisThreadEnvCache() {
  KX_ThreadEnvCache* slot = &ThreadEnvCacheSlot;
  asm("" : "+r"(slot));
  return *slot;
}

// The cached environment for the current registry, or null.
inline JNIEnv* CachedThreadEnv(const CKX_ModuleRegistry* registry) {
  const KX_ThreadEnvCache& cache = ThreadEnvCacheSlot;
  return cache.registry == registry ? cache.env : nullptr;
}

// Remembers env, which the registry holds for the calling thread.
void RememberThreadEnv(const CKX_ModuleRegistry* registry, JNIEnv* env);
