// The bridge's per-thread cache of JNI member ids: a call by name that was
// made before on the same thread costs one IsSameObject instead of a
// GetMethodID, GetStaticMethodID or GetStaticFieldID.
//
// Keys are the kind of member, the class, the name and the signature; name
// and signature are compared by content (a host may reuse a buffer for
// another name). The class is held as a weak global reference, so the cache
// never keeps a class or its loader alive, and a hit is confirmed with
// IsSameObject against the class that the call passes: a class that was
// unloaded, or a handle that now names another class, misses and is looked
// up afresh. Only ids that were found are kept; a missing member is looked up
// (and fails with the JVM's exception pending) on every call.
//
// Each thread has its own cache, made when it looks up its second member,
// with a fixed number of entries (sets of a few ways; a full set replaces its
// ways in turn) and of hints from the addresses of name and signature to the
// member found for them last, so that a call with its texts at the same
// addresses skips measuring and hashing them: it compares them with the
// entry's copy (strcmp) and confirms the hint's class. A hint goes when its
// entry is given to another member. A thread makes its cache when it looks
// a member up a second time, or looks up a fifth member: a host thread that
// makes a few calls and ends (a common pattern) then makes no cache and no
// weak reference, whose making, deleting and the JVM's clean-up of their
// storage cost it more than the lookups; a thread that goes on pays at most
// four lookups more, once. A hit takes no lock and writes
// only its thread's own cache. The process-wide list of caches, under a
// lock, is touched only when a cache is made or freed.
//
// Life of a thread's cache:
// - ReleaseThreadMemberCache, at the thread's detach and before the thread is
//   detached from the JVM: deletes the weak references when the thread is
//   still attached, and frees the cache. When the JVM has begun to exit or
//   was destroyed, no JNI call is made and the references go with the JVM;
//   when only the thread was detached (a JVM thread, or the host detached
//   it), the next thread that misses deletes them.
// - RetireMemberCaches, at process detach: no cache is made from then on;
//   the calling thread's cache is freed at once; every other thread's (on
//   POSIX those threads still run and may be inside a lookup) is freed by
//   that thread on its next lookup, or goes with the process. No JNI call is
//   made for any of them.
#pragma once

#include <jni.h>

#include <cstdint>

struct KX_ThreadEnvCache;

// All three: the id, or null with the JVM's exception pending (exactly as the
// plain JNI lookup leaves it). slot is the calling thread's ThreadEnvCacheSlot
// (passed in so that a call reads its thread-local storage once), env the
// calling thread's environment; cls, name and signature are not null.
jmethodID CachedMethodId(KX_ThreadEnvCache& slot, JNIEnv* env, jclass cls, const char* name,
                         const char* signature);
jmethodID CachedStaticMethodId(KX_ThreadEnvCache& slot, JNIEnv* env, jclass cls, const char* name,
                               const char* signature);
jfieldID CachedStaticFieldId(KX_ThreadEnvCache& slot, JNIEnv* env, jclass cls, const char* name,
                             const char* signature);

// Thread detach of the calling thread (see above). Safe on a thread without a
// cache and after process detach.
void ReleaseThreadMemberCache();
// Process detach (see above). Safe to call more than once.
void RetireMemberCaches();

// Read by tests: the caches not yet freed, and the lookups that the calling
// thread's cache made (a hit makes none).
int64_t LiveMemberCachesForTest();
int64_t MemberLookupsForTest();
