// The per-thread member-id cache (see bridge/member_cache.h).
//
// A thread's cache is reached through its environment slot on every lookup
// and through the process-wide list when it is made or freed. Only its own
// thread reads or changes its entries, and only its own thread frees it while
// the thread runs; process detach merely marks the caches of other threads as
// retired. A thread that ends detached from the JVM (a JVM thread, or one the
// host detached) cannot delete its weak references itself: its cache is
// handed to the orphan list, and the next thread that misses deletes them
// with its own environment.
#include "bridge/member_cache.h"

#include <atomic>
#include <cstring>
#include <iterator>
#include <new>

#include "bootstrap/vm_exit.h"
#include "bridge/thread_env_cache.h"
#include "os/dll_entry.h"
#include "os/sync.h"
#include "process/module_state.h"

namespace {

enum class MemberKind : uint8_t { kMethod, kStaticMethod, kStaticField };

constexpr uint32_t kSetBits = 4;
constexpr uint32_t kSets = 1u << kSetBits;
constexpr uint32_t kWays = 4;
// Longer names or signatures are looked up every time.
constexpr size_t kMaxTextLength = 4096;
// Hints from the addresses of name and signature to the member last found
// for them (see MemberHint).
constexpr uint32_t kHintBits = 5;
constexpr uint32_t kHints = 1u << kHintBits;

// A text of up to kWholeText bytes is given whole by its two words (see
// TextWords); a longer one is compared in full as well.
constexpr size_t kWholeText = 16;

struct MemberKey {
  MemberKind kind;
  const char* name;
  const char* signature;
  size_t name_length;
  size_t signature_length;
  uint64_t shape;     // kind and both lengths (see ShapeOf)
  uint64_t words[4];  // name's two words, then signature's
  uint64_t hash;
};

// 64 bytes: a hit reads one entry's words only.
struct MemberEntry {
  uint64_t shape;
  uint64_t words[4];
  jweak cls;   // null: the entry is empty
  void* id;    // jmethodID or jfieldID
  char* text;  // name, 0, signature, 0; module heap
};

// Where a call with these addresses of name and signature found its member
// last, with all that a call needs to take it from there: a host mostly
// passes the same literals, so such a call neither measures nor hashes its
// texts. The texts are still compared with the entry's own copy (a host may
// reuse a buffer), by strcmp, which reads no byte past either text's 0. Once
// they differ the hint only says so: a host that rewrote a buffer mostly
// goes on rewriting it, and its calls are measured from then on without a
// comparison that fails each time. A hint is cleared when its entry is given
// to another member.
struct MemberHint {
  const char* name;
  const char* signature;
  jweak cls;
  void* id;
  const MemberEntry* entry;  // null (and name null): the hint is empty
  uint32_t name_bytes;        // with the 0: where the entry's signature begins
  MemberKind kind;
  bool rewritten;  // other texts came from these addresses
};

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kSecondMultiplier = 0xC2B2AE3D27D4EB4Full;

// The n < 8 bytes at p as one number, from whole loads of registers (byte
// stores and a wide reload would stall on every call). n >= 4: two
// overlapping 4-byte loads; n <= 3: the first, middle and last byte, which
// are all of them. With n known, different texts give different numbers.
inline uint64_t LoadShort(const char* p, size_t n) {
  if (n >= 4) {
    uint32_t first;
    uint32_t last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    return (static_cast<uint64_t>(first) << 32) | last;
  }
  if (n == 0) return 0;
  const auto byte = [p](size_t i) {
    return static_cast<uint64_t>(static_cast<unsigned char>(p[i]));
  };
  return (byte(0) << 16) | (byte(n / 2) << 8) | byte(n - 1);
}

// The first and the last 8 bytes of a text (a shorter one as one number and
// 0). With n known, they are all of a text of up to kWholeText bytes, so a
// hit on such texts compares these words only.
inline void TextWords(const char* p, size_t n, uint64_t* words) {
  if (n < 8) {
    words[0] = LoadShort(p, n);
    words[1] = 0;
    return;
  }
  std::memcpy(&words[0], p, 8);
  std::memcpy(&words[1], p + n - 8, 8);
}

// memcmp(a, b, n) == 0 without a call, for the short texts of member names;
// it reads the n bytes of each and no more.
inline bool SameBytes(const char* a, const char* b, size_t n) {
  if (n < 8) return LoadShort(a, n) == LoadShort(b, n);
  for (; n > 8; a += 8, b += 8, n -= 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
  }
  uint64_t x;
  uint64_t y;
  std::memcpy(&x, a + n - 8, 8);
  std::memcpy(&y, b + n - 8, 8);
  return x == y;
}

// Unique for lengths up to kMaxTextLength, the longest ever cached.
inline uint64_t ShapeOf(MemberKind kind, size_t name_length, size_t signature_length) {
  return (static_cast<uint64_t>(name_length) << 32) |
         (static_cast<uint64_t>(signature_length) << 8) | static_cast<uint64_t>(kind);
}

inline uint64_t Rotate(uint64_t x) { return (x << 29) | (x >> 35); }

inline MemberKey MakeKey(MemberKind kind, const char* name, const char* signature) {
  // Every field is set below: no zeroing first (a block clear on every call).
  MemberKey key;
  key.kind = kind;
  key.name = name;
  key.signature = signature;
  key.name_length = std::strlen(name);
  key.signature_length = std::strlen(signature);
  key.shape = ShapeOf(kind, key.name_length, key.signature_length);
  TextWords(name, key.name_length, &key.words[0]);
  TextWords(signature, key.signature_length, &key.words[2]);
  const uint64_t lengths = (static_cast<uint64_t>(key.name_length) << 40) ^
                           (static_cast<uint64_t>(key.signature_length) << 16) ^
                           static_cast<uint64_t>(kind);
  const uint64_t hash = ((key.words[0] ^ Rotate(key.words[1])) * kMultiplier) ^
                        ((key.words[2] ^ Rotate(key.words[3])) * kSecondMultiplier) ^ lengths;
  key.hash = (hash ^ (hash >> 31)) * kMultiplier;
  return key;
}

inline uint32_t HintOf(MemberKind kind, const char* name, const char* signature) {
  const uint64_t hash =
      (reinterpret_cast<uintptr_t>(name) ^ Rotate(reinterpret_cast<uintptr_t>(signature)) ^
       static_cast<uint64_t>(kind)) *
      kMultiplier;
  return static_cast<uint32_t>(hash >> (64 - kHintBits));
}

// Whether the texts at name and signature, which are at the hint's addresses,
// are still the entry's.
inline bool HasHintTexts(const MemberHint& hint, const char* name, const char* signature) {
  const char* stored = hint.entry->text;
  return std::strcmp(stored, name) == 0 && std::strcmp(stored + hint.name_bytes, signature) == 0;
}

inline uint32_t SetOf(uint64_t hash) { return static_cast<uint32_t>(hash >> (64 - kSetBits)); }

inline bool SameKey(const MemberEntry& entry, const MemberKey& key) {
  if (entry.shape != key.shape || entry.words[0] != key.words[0] ||
      entry.words[1] != key.words[1] || entry.words[2] != key.words[2] ||
      entry.words[3] != key.words[3]) {
    return false;
  }
  if (key.name_length > kWholeText && !SameBytes(entry.text, key.name, key.name_length)) {
    return false;
  }
  return key.signature_length <= kWholeText ||
         SameBytes(entry.text + key.name_length + 1, key.signature, key.signature_length);
}

}  // namespace

struct KX_MemberCache {
  KX_MemberCache* next = nullptr;  // in the list or the orphans, under g_list_lock
  DWORD thread_id = 0;
  JavaVM* vm = nullptr;
  // Set by process detach for a cache of another thread; its owner then
  // frees it without JNI calls.
  std::atomic<bool> retired{false};
  uint8_t next_way[kSets] = {};
  MemberEntry entries[kSets][kWays] = {};
  MemberHint hints[kHints] = {};
};

namespace {

CRITICAL_SECTION g_list_lock;
struct ListLockInit {
  ListLockInit() { InitializeCriticalSection(&g_list_lock); }
};
ListLockInit g_list_lock_init __attribute__((init_priority(104)));

// Guarded by g_list_lock.
KX_MemberCache* g_caches = nullptr;   // one per thread that has a cache
KX_MemberCache* g_orphans = nullptr;  // caches whose weak references await deletion
bool g_retired = false;               // process detach has happened
// Read without the lock on a miss, so a miss looks at the orphans only when
// there are some.
std::atomic<bool> g_have_orphans{false};

std::atomic<int64_t> g_live_caches{0};
thread_local int64_t t_lookups = 0;

// Frees the cache; with env, deletes its weak references first.
void FreeCache(KX_MemberCache* cache, JNIEnv* env) {
  for (auto& set : cache->entries) {
    for (MemberEntry& entry : set) {
      if (entry.cls != nullptr && env != nullptr) env->DeleteWeakGlobalRef(entry.cls);
      delete[] entry.text;
    }
  }
  delete cache;
  g_live_caches.fetch_sub(1, std::memory_order_relaxed);
}

// Whether a JNI call may be made: the JVM has neither begun to exit nor been
// destroyed, and this is not a forked child (which lacks the JVM's threads).
bool JvmCallable(JavaVM* vm) {
  return !JvmExiting() && InForkedChild.load(std::memory_order_acquire) == 0 && JvmStillRuns(vm);
}

// The calling thread's environment, when a JNI call may be made and the
// thread is attached.
JNIEnv* AttachedEnv(JavaVM* vm) {
  if (!JvmCallable(vm)) return nullptr;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2) != JNI_OK) return nullptr;
  return env;
}

void DeleteOrphans(JNIEnv* env) {
  KX_MemberCache* orphans;
  {
    ScopedLock lock(&g_list_lock);
    if (g_retired) return;
    orphans = g_orphans;
    g_orphans = nullptr;
    g_have_orphans.store(false, std::memory_order_relaxed);
  }
  while (orphans != nullptr) {
    KX_MemberCache* next = orphans->next;
    FreeCache(orphans, env);
    orphans = next;
  }
}

void* LookUp(JNIEnv* env, jclass cls, const MemberKey& key) {
  ++t_lookups;
  switch (key.kind) {
    case MemberKind::kMethod:
      return env->GetMethodID(cls, key.name, key.signature);
    case MemberKind::kStaticMethod:
      return env->GetStaticMethodID(cls, key.name, key.signature);
    case MemberKind::kStaticField:
      return env->GetStaticFieldID(cls, key.name, key.signature);
  }
  return nullptr;
}

// The first entry of the key's set that holds the key, or null; no JNI call.
inline const MemberEntry* FirstWithKey(const KX_MemberCache* cache, const MemberKey& key) {
  for (const MemberEntry& entry : cache->entries[SetOf(key.hash)]) {
    if (entry.cls != nullptr && SameKey(entry, key)) return &entry;
  }
  return nullptr;
}

// Every entry that holds the key, confirmed against cls.
const MemberEntry* Find(KX_MemberCache* cache, JNIEnv* env, jclass cls, const MemberKey& key) {
  for (const MemberEntry& entry : cache->entries[SetOf(key.hash)]) {
    if (entry.cls != nullptr && SameKey(entry, key) && env->IsSameObject(entry.cls, cls)) {
      return &entry;
    }
  }
  return nullptr;
}

inline bool SameAddresses(const MemberHint& hint, MemberKind kind, const char* name,
                          const char* signature) {
  return hint.name == name && hint.signature == signature && hint.kind == kind;
}

// Makes entry the hint of the call's texts, unless their addresses are known
// to be rewritten; returns its id.
void* Hinted(KX_MemberCache* cache, const MemberKey& key, const MemberEntry* entry) {
  MemberHint& hint = cache->hints[HintOf(key.kind, key.name, key.signature)];
  if (hint.rewritten && SameAddresses(hint, key.kind, key.name, key.signature)) return entry->id;
  hint.rewritten = false;
  hint.name = key.name;
  hint.signature = key.signature;
  hint.cls = entry->cls;
  hint.id = entry->id;
  hint.entry = entry;
  hint.name_bytes = static_cast<uint32_t>(key.name_length + 1);
  hint.kind = key.kind;
  return entry->id;
}

// Clears the hints that lead to entry, which is given to another member.
void ForgetHints(KX_MemberCache* cache, const MemberEntry* entry) {
  for (MemberHint& hint : cache->hints) {
    if (hint.entry == entry) hint = MemberHint{};
  }
}

// The calling thread's new cache in its slot, or null when none may be made.
KX_MemberCache* NewCache(KX_ThreadEnvCache& slot, JNIEnv* env) {
  if (slot.ending || slot.env != env) return nullptr;
  JavaVM* vm = nullptr;
  if (env->GetJavaVM(&vm) != JNI_OK) return nullptr;
  auto* cache = new (std::nothrow) KX_MemberCache();
  if (cache == nullptr) return nullptr;
  cache->thread_id = GetCurrentThreadId();
  cache->vm = vm;
  bool listed = false;
  {
    ScopedLock lock(&g_list_lock);
    if (!g_retired) {
      cache->next = g_caches;
      g_caches = cache;
      listed = true;
    }
  }
  if (!listed) {
    delete cache;
    return nullptr;
  }
  g_live_caches.fetch_add(1, std::memory_order_relaxed);
  OsArmThreadDetach();
  slot.members = cache;
  return cache;
}

// The new entry of the key, or null when it cannot be made.
const MemberEntry* Remember(KX_MemberCache* cache, JNIEnv* env, jclass cls, const MemberKey& key,
                            void* id) {
  if (key.name_length > kMaxTextLength || key.signature_length > kMaxTextLength) return nullptr;
  char* text = new (std::nothrow) char[key.name_length + key.signature_length + 2];
  if (text == nullptr) return nullptr;
  // Without memory for it the JVM raises OutOfMemoryError, which the call
  // then reports.
  jweak weak = env->NewWeakGlobalRef(cls);
  if (weak == nullptr) {
    delete[] text;
    return nullptr;
  }
  std::memcpy(text, key.name, key.name_length + 1);
  std::memcpy(text + key.name_length + 1, key.signature, key.signature_length + 1);

  const uint32_t set = SetOf(key.hash);
  MemberEntry& entry = cache->entries[set][cache->next_way[set]];
  cache->next_way[set] = static_cast<uint8_t>((cache->next_way[set] + 1) % kWays);
  if (entry.cls != nullptr) {
    ForgetHints(cache, &entry);
    env->DeleteWeakGlobalRef(entry.cls);
  }
  delete[] entry.text;
  entry = {key.shape, {key.words[0], key.words[1], key.words[2], key.words[3]}, weak, id, text};
  return &entry;
}

// Whether a thread without a cache should make one for this member: it
// looked the member up before, or has looked up as many others as it notes
// (so a thread that cycles through many members is not left without one).
// A hash of 0 stands for 1; two members whose hashes meet only make the
// cache a little early.
bool WantsCache(KX_ThreadEnvCache& slot, uint64_t hash) {
  if (hash == 0) hash = 1;
  for (uint8_t i = 0; i < slot.seen_count; ++i) {
    if (slot.seen[i] == hash) return true;
  }
  if (slot.seen_count == std::size(slot.seen)) return true;
  slot.seen[slot.seen_count++] = hash;
  return false;
}

// The rest of a lookup that neither the hint nor the first entry with the
// key served: frees a retired cache, tries the other entries with the key,
// and otherwise looks the id up in the JVM and remembers it. The key is made
// again here, so that the hit paths keep theirs in registers.
__attribute__((noinline)) void* Miss(KX_ThreadEnvCache& slot, JNIEnv* env, MemberKind kind,
                                     jclass cls, const char* name, const char* signature) {
  const MemberKey key = MakeKey(kind, name, signature);
  KX_MemberCache* cache = slot.members;
  if (cache != nullptr && cache->retired.load(std::memory_order_acquire)) {
    slot.members = nullptr;
    FreeCache(cache, nullptr);
    cache = nullptr;
  }
  if (cache != nullptr && key.name_length <= kMaxTextLength &&
      key.signature_length <= kMaxTextLength) {
    if (const MemberEntry* entry = Find(cache, env, cls, key)) return Hinted(cache, key, entry);
  }
  void* id = LookUp(env, cls, key);
  if (id == nullptr) return nullptr;
  if (g_have_orphans.load(std::memory_order_relaxed)) DeleteOrphans(env);
  if (cache == nullptr) {
    if (!WantsCache(slot, key.hash)) return id;
    cache = NewCache(slot, env);
  }
  if (cache == nullptr) return id;
  const MemberEntry* entry = Remember(cache, env, cls, key, id);
  return entry != nullptr ? Hinted(cache, key, entry) : id;
}

// The measuring path of a hit: the texts' lengths and words give the set.
inline void* MeasuredHit(KX_MemberCache* cache, JNIEnv* env, MemberKind kind, jclass cls,
                         const char* name, const char* signature) {
  const MemberKey key = MakeKey(kind, name, signature);
  // Longer texts are never cached, and only shorter ones have unique shapes.
  if (key.name_length > kMaxTextLength || key.signature_length > kMaxTextLength) return nullptr;
  const MemberEntry* entry = FirstWithKey(cache, key);
  if (entry == nullptr || !env->IsSameObject(entry->cls, cls)) return nullptr;
  return Hinted(cache, key, entry);
}

// A call that its hint did not serve: a hit found by measuring the texts,
// or the miss.
__attribute__((noinline)) void* Unhinted(KX_ThreadEnvCache& slot, JNIEnv* env, MemberKind kind,
                                         jclass cls, const char* name, const char* signature) {
  KX_MemberCache* cache = slot.members;
  if (cache != nullptr && !cache->retired.load(std::memory_order_acquire)) {
    if (void* id = MeasuredHit(cache, env, kind, cls, name, signature)) return id;
  }
  return Miss(slot, env, kind, cls, name, signature);
}

// The hit path: the hint of the texts' addresses, its texts compared, its
// class confirmed. Everything else is out of line, so that this path keeps
// its values in registers.
inline void* CachedId(KX_ThreadEnvCache& slot, JNIEnv* env, MemberKind kind, jclass cls,
                      const char* name, const char* signature) {
  KX_MemberCache* cache = slot.members;
  if (cache == nullptr || cache->retired.load(std::memory_order_acquire)) {
    return Unhinted(slot, env, kind, cls, name, signature);
  }
  MemberHint& hint = cache->hints[HintOf(kind, name, signature)];
  // An empty hint has a null name, which no call passes.
  if (!SameAddresses(hint, kind, name, signature) || hint.rewritten) {
    return Unhinted(slot, env, kind, cls, name, signature);
  }
  if (!HasHintTexts(hint, name, signature)) {
    hint.rewritten = true;
    return Unhinted(slot, env, kind, cls, name, signature);
  }
  if (env->IsSameObject(hint.cls, cls)) return hint.id;
  return Miss(slot, env, kind, cls, name, signature);
}

}  // namespace

jmethodID CachedMethodId(KX_ThreadEnvCache& slot, JNIEnv* env, jclass cls, const char* name,
                         const char* signature) {
  return static_cast<jmethodID>(CachedId(slot, env, MemberKind::kMethod, cls, name, signature));
}

jmethodID CachedStaticMethodId(KX_ThreadEnvCache& slot, JNIEnv* env, jclass cls, const char* name,
                               const char* signature) {
  return static_cast<jmethodID>(
      CachedId(slot, env, MemberKind::kStaticMethod, cls, name, signature));
}

jfieldID CachedStaticFieldId(KX_ThreadEnvCache& slot, JNIEnv* env, jclass cls, const char* name,
                             const char* signature) {
  return static_cast<jfieldID>(CachedId(slot, env, MemberKind::kStaticField, cls, name, signature));
}

void ReleaseThreadMemberCache() {
  const DWORD thread_id = GetCurrentThreadId();
  // Every listed cache of this thread id: the thread's own, and any left by
  // an earlier thread of the same id that ended without its detach.
  KX_MemberCache* released = nullptr;
  {
    ScopedLock lock(&g_list_lock);
    for (KX_MemberCache** link = &g_caches; *link != nullptr;) {
      KX_MemberCache* cache = *link;
      if (cache->thread_id != thread_id) {
        link = &cache->next;
        continue;
      }
      *link = cache->next;
      cache->next = released;
      released = cache;
    }
  }
  while (released != nullptr) {
    KX_MemberCache* next = released->next;
    JNIEnv* env = AttachedEnv(released->vm);
    if (env != nullptr || !JvmCallable(released->vm)) {
      FreeCache(released, env);
    } else {
      // Detached already: another thread deletes the weak references.
      ScopedLock lock(&g_list_lock);
      if (g_retired) {
        FreeCache(released, nullptr);
      } else {
        released->next = g_orphans;
        g_orphans = released;
        g_have_orphans.store(true, std::memory_order_relaxed);
      }
    }
    released = next;
  }
}

void RetireMemberCaches() {
  KX_MemberCache* caches;
  KX_MemberCache* orphans;
  {
    ScopedLock lock(&g_list_lock);
    if (g_retired) return;
    g_retired = true;
    caches = g_caches;
    orphans = g_orphans;
    g_caches = g_orphans = nullptr;
    g_have_orphans.store(false, std::memory_order_relaxed);
  }
  const DWORD self = GetCurrentThreadId();
  KX_ThreadEnvCache& slot = ThreadEnvCacheSlot;
  while (caches != nullptr) {
    KX_MemberCache* next = caches->next;
    if (caches->thread_id == self) {
      if (slot.members == caches) slot.members = nullptr;
      FreeCache(caches, nullptr);
    } else {
      caches->retired.store(true, std::memory_order_release);
    }
    caches = next;
  }
  while (orphans != nullptr) {
    KX_MemberCache* next = orphans->next;
    FreeCache(orphans, nullptr);
    orphans = next;
  }
}

int64_t LiveMemberCachesForTest() { return g_live_caches.load(std::memory_order_relaxed); }

int64_t MemberLookupsForTest() { return t_lookups; }
