// The per-thread member-id cache behind the call, field and constructor
// slots: which calls are served from it and which look their member up, that
// it never keeps a class alive or answers for another class, and that every
// thread's cache goes when the thread ends or the process detaches.
#include "bridge/member_cache.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "os/dll_entry.h"
#include "os/sync.h"
#include "process/module_registry.h"
#include "process/module_state.h"
#include "tests/bridge/bridge_test_support.h"
#include "tests/support/test_support.h"

namespace kx_bridge_test {
namespace {

// The member lookups that f makes on this thread.
int64_t LookupsOf(const std::function<void()>& f) {
  const int64_t before = MemberLookupsForTest();
  f();
  return MemberLookupsForTest() - before;
}

int32_t IntCall(IKX_JavaVM* vm, jclass cls, jobject obj, const char* name, const char* signature) {
  int32_t out = -1;
  EXPECT_EQ(vm->CallIntMethod(&out, cls, obj, name, signature), S_OK)
      << kx_test::ToUtf8(ErrorText(vm));
  return out;
}

// A thread's own bridge object with the fixture class and an instance, as
// local references of that thread.
struct ThreadBridge {
  IKX_JavaVM* vm = CreateBridge(u"");
  jclass cls = nullptr;
  jobject instance = nullptr;
  ThreadBridge() {
    EXPECT_EQ(vm->FindClass(&cls, "kxtest/Fixture"), S_OK);
    EXPECT_EQ(vm->NewDefaultObject(&instance, cls), S_OK);
  }
  int32_t GetInt() { return IntCall(vm, cls, instance, "getInt", "()I"); }
  // getInt again: a member looked up a second time makes the thread's cache.
  void MakeCache() {
    EXPECT_EQ(GetInt(), 1);
    EXPECT_EQ(GetInt(), 1);
  }
  // Deletes the references and releases the object.
  void Finish() {
    vm->DeleteLocalRef(instance);
    vm->DeleteLocalRef(cls);
    vm->Release();
  }
};

class MemberCacheTest : public BridgeTest {
 protected:
  jclass Find(const char* name) {
    jclass cls = nullptr;
    EXPECT_EQ(vm->FindClass(&cls, name), S_OK) << name;
    return cls;
  }
  int32_t IntCall(jclass cls, jobject obj, const char* name, const char* signature) {
    return kx_bridge_test::IntCall(vm, cls, obj, name, signature);
  }
  // kxload.Fresh from a new throw-away loader: a class of its own.
  jclass LoadFresh() {
    const std::u16string path = kx_test::ToUtf16(kx_test::RequiredEnv("KX_TEST_LOADABLE_JAR"));
    jstring jar = nullptr;
    EXPECT_EQ(vm->NewString(&jar, path.c_str()), S_OK);
    jobject cls = nullptr;
    EXPECT_EQ(vm->CallStaticObjectMethod(&cls, fixture, "loadFresh",
                                         "(Ljava/lang/String;)Ljava/lang/Class;", jar),
              S_OK)
        << kx_test::ToUtf8(ErrorText(vm));
    vm->DeleteLocalRef(jar);
    return static_cast<jclass>(cls);
  }
};

// Each case runs once, then again: the second run must look up exactly as
// often as the case says, and both runs give the member's own result.
TEST_F(MemberCacheTest, HitsAndMisses) {
  jclass other = Find("kxtest/Fixture$Other");
  jobject other_object = nullptr;
  ASSERT_EQ(vm->NewDefaultObject(&other_object, other), S_OK);
  jclass fixture_again = Find("kxtest/Fixture");
  char buffer[32];

  const struct {
    const char* label;
    std::function<int32_t()> call;
    int32_t result;
    int64_t lookups_first;
  } cases[] = {
      {"same class and member", [&] { return IntCall(fixture, object, "getInt", "()I"); }, 1, 0},
      {"another handle of the same class",
       [&] { return IntCall(fixture_again, object, "getInt", "()I"); }, 1, 0},
      {"same name, other signature",
       [&] {
         int32_t out = -1;
         EXPECT_EQ(vm->CallIntMethod(&out, fixture, object, "kxOverload", "(I)I", 5), S_OK);
         return out;
       },
       25, 1},
      {"same name and signature on another class",
       [&] { return IntCall(other, other_object, "getInt", "()I"); }, 100, 1},
      {"a reused buffer with another name",
       [&] {
         std::strcpy(buffer, "getTwo");
         return IntCall(fixture, object, buffer, "()I");
       },
       2, 1},
      {"static method, same name as on Fixture",
       [&] {
         int32_t out = -1;
         EXPECT_EQ(vm->CallStaticBooleanMethod(&out, other, "staticTrue", "()Z"), S_OK);
         return out;
       },
       0, 1},
      {"static field, same name as on Fixture",
       [&] {
         int32_t out = -1;
         EXPECT_EQ(vm->GetStaticIntField(&out, other, "staticInt"), S_OK);
         return out;
       },
       -42, 1},
      {"constructor",
       [&] {
         jobject made = nullptr;
         EXPECT_EQ(vm->NewObject(&made, fixture, "(I)", 6), S_OK);
         const int32_t value = IntCall(fixture, made, "getInt", "()I");
         vm->DeleteLocalRef(made);
         return value;
       },
       7, 1},
  };
  // Fixture's own members first, so that the cases meet entries of the same
  // name wherever they can.
  std::strcpy(buffer, "getInt");
  ASSERT_EQ(IntCall(fixture, object, buffer, "()I"), 1);
  ASSERT_EQ(IntCall(fixture, object, "kxOverload", "()I"), 10);
  int32_t out = 0;
  ASSERT_EQ(vm->CallStaticBooleanMethod(&out, fixture, "staticTrue", "()Z"), S_OK);
  ASSERT_EQ(vm->GetStaticIntField(&out, fixture, "staticInt"), S_OK);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    int32_t first = 0;
    EXPECT_EQ(LookupsOf([&] { first = c.call(); }), c.lookups_first);
    EXPECT_EQ(first, c.result);
    int32_t again = 0;
    EXPECT_EQ(LookupsOf([&] { again = c.call(); }), 0);
    EXPECT_EQ(again, c.result);
  }
  vm->DeleteLocalRef(other_object);
  vm->DeleteLocalRef(other);
  vm->DeleteLocalRef(fixture_again);
}

// A host that writes names into buffers: each call is answered for the text
// it passes now, whatever an earlier call found at that address or for an
// earlier text. Each case writes its second text where the first was (a call
// first served by the addresses of its texts) and into another buffer (a
// call that measures its texts).
TEST_F(MemberCacheTest, ReusedBuffersAnswerForWhatTheyHoldNow) {
  static const char kIntSignature[] = "()I";
  const auto call_int = [&](const char* name) {
    int32_t out = -1;
    const HRESULT result = vm->CallIntMethod(&out, fixture, object, name, kIntSignature);
    return result == S_OK ? out : -1001;
  };
  const auto call_overload = [&](const char* signature) {
    int32_t out = -1;
    const HRESULT result = vm->CallIntMethod(&out, fixture, object, "kxOverload", signature, 5);
    return result == S_OK ? out : -1001;
  };
  const auto call_static = [&](const char* name) {
    int32_t out = -1;
    const HRESULT result = vm->CallStaticBooleanMethod(&out, fixture, name, "()Z");
    return result == S_OK ? out : -1001;
  };
  const struct {
    const char* label;
    std::function<int32_t(const char*)> call;
    const char* before;
    const char* now;
    int32_t result;  // -1001: the member is missing
  } cases[] = {
      {"same length", call_int, "getInt", "getTwo", 2},
      {"shorter", call_int, "kxOverload", "getInt", 1},
      {"longer", call_int, "getInt", "kxOverload", 10},
      {"a prefix of the earlier name", call_int, "getInt", "get", -1001},
      {"the earlier name and more", call_int, "getInt", "getIntX", -1001},
      {"another signature", call_overload, "(I)I", "()I", 10},
      {"a long name that differs inside", call_static, "freshLoaderCollected",
       "freshLoaXerCollected", -1001},
      {"a long name that differs after 16 bytes", call_static, "freshLoaderCollected",
       "freshLoaderCollectes", -1001},
  };
  char first[32];
  char second[32];
  for (const auto& c : cases) {
    for (char* now : {first, second}) {
      SCOPED_TRACE(std::string(c.label) + (now == first ? ", same address" : ", another buffer"));
      std::strcpy(first, c.before);
      ASSERT_NE(c.call(first), -1001) << kx_test::ToUtf8(ErrorText(vm));
      ASSERT_NE(c.call(first), -1001);  // now served from the cache
      std::strcpy(now, c.now);
      EXPECT_EQ(c.call(now), c.result);
      EXPECT_EQ(c.call(now), c.result);
    }
  }
}

// A name at the same address as a longer one before it, where the longer one
// ran into the next page and that page is gone: the call reads nothing there.
TEST_F(MemberCacheTest, ANameBeforeAnUnreadablePageIsReadInsideItsOwnPage) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  char* name = static_cast<char*>(pages) + page - sizeof("getInt");
  static const char kIntSignature[] = "()I";

  std::strcpy(name, "kxOverload");  // across the two pages
  for (int round = 0; round < 2; ++round)
    EXPECT_EQ(IntCall(fixture, object, name, kIntSignature), 10);
  std::strcpy(name, "getInt");  // ends with the first page
  ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
  for (int round = 0; round < 2; ++round)
    EXPECT_EQ(IntCall(fixture, object, name, kIntSignature), 1);
  munmap(pages, 2 * page);
}

// A member whose entry goes to other classes (the same texts from another
// buffer fill its set) is looked up again by a call from the first address:
// nothing of the old entry, not even its class reference, is used.
TEST_F(MemberCacheTest, AnEntryGivenToAnotherClassIsNotReachedThroughOldAddresses) {
  static const char kName[] = "hashCode";
  static const char kSignature[] = "()I";
  char name[sizeof kName];
  std::strcpy(name, kName);
  const char* const kOthers[] = {"java/util/ArrayList", "java/util/HashMap",
                                 "java/lang/StringBuilder", "java/util/LinkedList",
                                 "java/lang/Object"};
  std::vector<jclass> classes;
  std::vector<jobject> objects;
  for (const char* other : kOthers) {
    classes.push_back(Find(other));
    objects.push_back(nullptr);
    ASSERT_EQ(vm->NewDefaultObject(&objects.back(), classes.back()), S_OK) << other;
  }
  int32_t out = 0;
  ASSERT_EQ(vm->CallIntMethod(&out, fixture, object, kName, kSignature), S_OK);
  ASSERT_EQ(LookupsOf([&] { vm->CallIntMethod(&out, fixture, object, kName, kSignature); }), 0);
  for (size_t i = 0; i < classes.size(); ++i) {
    EXPECT_EQ(vm->CallIntMethod(&out, classes[i], objects[i], name, kSignature), S_OK);
    EXPECT_EQ(out, env->CallIntMethod(objects[i], env->GetMethodID(classes[i], kName, kSignature)))
        << kOthers[i];
  }
  int32_t again = 0;
  EXPECT_EQ(LookupsOf([&] {
              EXPECT_EQ(vm->CallIntMethod(&again, fixture, object, kName, kSignature), S_OK);
            }),
            1);
  jint expected = env->CallIntMethod(object, env->GetMethodID(fixture, kName, kSignature));
  EXPECT_EQ(again, expected);
  for (size_t i = 0; i < classes.size(); ++i) {
    vm->DeleteLocalRef(objects[i]);
    vm->DeleteLocalRef(classes[i]);
  }
}

// A missing member fails the same way every time and is looked up every time.
TEST_F(MemberCacheTest, MissingMembersAreNeverCached) {
  // Reading an exception's text looks members up too: done twice before, so
  // that they are cached.
  int32_t out = 0;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(vm->CallIntMethod(&out, fixture, object, "failInt", "()I"), E_FAIL);
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    out = 77;
    EXPECT_EQ(LookupsOf([&] {
                EXPECT_EQ(vm->CallIntMethod(&out, fixture, object, "kxMissing", "()I"), E_FAIL);
              }),
              1);
    EXPECT_EQ(out, 77);
    EXPECT_EQ(ErrorText(vm), u"java.lang.NoSuchMethodError: kxMissing");
    EXPECT_EQ(ErrorCode(vm), -1001);
    EXPECT_FALSE(env->ExceptionCheck());

    EXPECT_EQ(
        LookupsOf([&] { EXPECT_EQ(vm->GetStaticIntField(&out, fixture, "kxMissing"), E_FAIL); }),
        1);
    EXPECT_EQ(out, 77);
    EXPECT_EQ(ErrorText(vm), u"java.lang.NoSuchFieldError: kxMissing");
    EXPECT_EQ(ErrorCode(vm), -1001);

    jobject made = object;
    EXPECT_EQ(LookupsOf([&] { EXPECT_EQ(vm->NewObject(&made, fixture, "(J)"), E_FAIL); }), 1);
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(env->ExceptionCheck()) << "a missing constructor leaves its error pending";
    env->ExceptionClear();
  }
}

// An exception left pending (here by a constructor, as NewObject may) is
// what the next call reports, and the call does the same whether its id was
// looked up or came from the cache.
TEST_F(MemberCacheTest, AnExceptionLeftPendingMeetsTheSameCallCachedOrNot) {
  jclass throwing = Find("kxtest/Fixture$ThrowingConstructor");
  // Reading an exception's text looks members up too: done twice before, so
  // that they are cached.
  int32_t out = 0;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(vm->CallIntMethod(&out, fixture, object, "failInt", "()I"), E_FAIL);
  }
  int32_t runs[2] = {};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "looked up" : "cached");
    int32_t before = 0;
    ASSERT_EQ(vm->GetStaticIntField(&before, fixture, "staticVoidCalls"), S_OK);
    jobject none = nullptr;
    ASSERT_EQ(vm->NewObject(&none, throwing, "()"), S_OK);
    ASSERT_TRUE(env->ExceptionCheck());
    EXPECT_EQ(LookupsOf([&] {
                EXPECT_EQ(vm->CallStaticVoidMethod(fixture, "staticVoid", "()V"), E_FAIL);
              }),
              round == 0 ? 1 : 0);
    EXPECT_EQ(ErrorText(vm), u"java.lang.IllegalStateException: no construction");
    EXPECT_EQ(ErrorCode(vm), -1001);
    EXPECT_FALSE(env->ExceptionCheck());
    int32_t after = 0;
    ASSERT_EQ(vm->GetStaticIntField(&after, fixture, "staticVoidCalls"), S_OK);
    runs[round] = after - before;
  }
  EXPECT_EQ(runs[0], runs[1]);
  vm->DeleteLocalRef(throwing);
}

// A handle that was freed and now names another class must not reach the
// first class's id: the handles of a local frame are reused by the next one.
TEST_F(MemberCacheTest, AReusedHandleNamingAnotherClassMisses) {
  ASSERT_EQ(env->PushLocalFrame(8), JNI_OK);
  jclass first = env->FindClass("kxtest/Fixture");
  EXPECT_EQ(IntCall(first, object, "getInt", "()I"), 1);
  env->PopLocalFrame(nullptr);

  ASSERT_EQ(env->PushLocalFrame(8), JNI_OK);
  jclass second = env->FindClass("kxtest/Fixture$Other");
  ASSERT_EQ(second, first) << "the JVM did not reuse the handle: the case is not shown";
  jobject other_object = env->AllocObject(second);
  int32_t value = 0;
  EXPECT_EQ(LookupsOf([&] { value = IntCall(second, other_object, "getInt", "()I"); }), 1);
  EXPECT_EQ(value, 100);
  env->PopLocalFrame(nullptr);
}

// The cache holds classes weakly: a throw-away loader and its class are
// collected although members of the class were used through the cache, and
// a new class of the same name from a new loader gets ids of its own.
TEST_F(MemberCacheTest, ACollectedClassIsNotKeptAndItsSuccessorMisses) {
  jclass fresh = LoadFresh();
  ASSERT_NE(fresh, nullptr);
  int32_t generation = -1;
  // Twice: the second makes the thread's cache, with this member in it.
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(vm->GetStaticIntField(&generation, fresh, "generation"), S_OK);
  EXPECT_EQ(generation, 0);
  int32_t ready = 0;
  EXPECT_EQ(LookupsOf([&] {
              ASSERT_EQ(vm->GetStaticIntField(&generation, fresh, "generation"), S_OK);
              ASSERT_EQ(vm->CallStaticBooleanMethod(&ready, fresh, "ready", "()Z"), S_OK);
              ASSERT_EQ(vm->CallStaticBooleanMethod(&ready, fresh, "ready", "()Z"), S_OK);
            }),
            1);
  EXPECT_EQ(ready, 1);
  vm->DeleteLocalRef(fresh);

  int32_t collected = 0;
  ASSERT_EQ(vm->CallStaticBooleanMethod(&collected, fixture, "freshLoaderCollected", "()Z"), S_OK);
  EXPECT_EQ(collected, 1) << "the class or its loader was kept alive";

  jclass successor = LoadFresh();
  ASSERT_NE(successor, nullptr);
  EXPECT_EQ(LookupsOf([&] {
              ASSERT_EQ(vm->GetStaticIntField(&generation, successor, "generation"), S_OK);
              ASSERT_EQ(vm->CallStaticBooleanMethod(&ready, successor, "ready", "()Z"), S_OK);
            }),
            2);
  EXPECT_EQ(generation, 1);
  EXPECT_EQ(ready, 1);
  vm->DeleteLocalRef(successor);
}

// Many threads at once, each with its own bridge object and cache; when they
// have ended, their caches, attachments and blocks are gone.
TEST_F(MemberCacheTest, ManyThreadsLeaveNothingBehind) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  std::atomic<int> failures{0};
  std::vector<DWORD> thread_ids(kThreads);
  std::vector<int64_t> lookups(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  // This program's own allocations go to the same heap: counted from here.
  const int64_t caches = LiveMemberCachesForTest();
  const int64_t blocks = LiveBlocks();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      thread_ids[t] = GetCurrentThreadId();
      IKX_JavaVM* own = CreateBridge(u"");
      jclass cls = nullptr;
      jobject instance = nullptr;
      if (!NewFixture(own, t, &cls, &instance)) failures++;
      const int64_t before = MemberLookupsForTest();
      for (int i = 0; i < kRounds; ++i) {
        int32_t out = 0;
        if (own->CallIntMethod(&out, cls, instance, "getInt", "()I") != S_OK || out != t + 1) {
          failures++;
        }
        if (own->GetStaticIntField(&out, cls, "staticInt") != S_OK || out != 42) failures++;
        if (own->CallStaticBooleanMethod(&out, cls, "staticTrue", "()Z") != S_OK || out != 1) {
          failures++;
        }
      }
      lookups[t] = MemberLookupsForTest() - before;
      own->DeleteLocalRef(instance);
      own->DeleteLocalRef(cls);
      own->Release();
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    // Each member twice: noted, then remembered with the thread's new cache.
    EXPECT_EQ(lookups[t], 6) << "thread " << t;
    EXPECT_EQ(ModuleRegistry->FindThreadInitializer(thread_ids[t]), nullptr) << "thread " << t;
  }
  EXPECT_EQ(LiveMemberCachesForTest(), caches);
  EXPECT_EQ(LiveBlocks(), blocks);
}

// A thread makes its cache when it looks a member up a second time, or
// looks up a fifth member: a thread that makes a few calls and ends makes no
// cache and no weak reference.
TEST_F(MemberCacheTest, AThreadMakesItsCacheForAMemberAgainOrAFifth) {
  const int64_t caches = LiveMemberCachesForTest();
  std::thread([&] {
    IKX_JavaVM* own = CreateBridge(u"");
    jclass cls = nullptr;
    ASSERT_EQ(own->FindClass(&cls, "kxtest/Fixture"), S_OK);
    int32_t out = 0;
    auto read = [&] { EXPECT_EQ(own->GetStaticIntField(&out, cls, "staticInt"), S_OK); };
    jobject instance = nullptr;
    EXPECT_EQ(LookupsOf([&] { EXPECT_EQ(own->NewDefaultObject(&instance, cls), S_OK); }), 1);
    EXPECT_EQ(LookupsOf(read), 1);
    EXPECT_EQ(LiveMemberCachesForTest(), caches) << "two members once each, no cache";
    EXPECT_EQ(LookupsOf(read), 1);
    EXPECT_EQ(LiveMemberCachesForTest(), caches + 1);
    EXPECT_EQ(LookupsOf(read), 0);
    EXPECT_EQ(out, 42);
    own->DeleteLocalRef(instance);
    own->DeleteLocalRef(cls);
    own->Release();
  }).join();
  EXPECT_EQ(LiveMemberCachesForTest(), caches);
  // Five different members, each once: the fifth makes the cache.
  std::thread([&] {
    ThreadBridge own;  // <init>, the first
    int32_t out = 0;
    EXPECT_EQ(own.GetInt(), 1);
    EXPECT_EQ(own.vm->GetStaticIntField(&out, own.cls, "staticInt"), S_OK);
    EXPECT_EQ(own.vm->CallStaticBooleanMethod(&out, own.cls, "staticTrue", "()Z"), S_OK);
    EXPECT_EQ(LiveMemberCachesForTest(), caches) << "four members";
    EXPECT_EQ(kx_bridge_test::IntCall(own.vm, own.cls, own.instance, "getTwo", "()I"), 2);
    EXPECT_EQ(LiveMemberCachesForTest(), caches + 1) << "the fifth";
    own.Finish();
  }).join();
  EXPECT_EQ(LiveMemberCachesForTest(), caches);
}

// A thread that the host detached from the JVM before it ended cannot delete
// its weak references: the next thread that misses does, and frees the cache.
TEST_F(MemberCacheTest, ACacheOfADetachedThreadIsFreedByTheNextMiss) {
  EXPECT_EQ(IntCall(fixture, object, "getTwo", "()I"), 2);  // this thread's cache is there
  const int64_t caches = LiveMemberCachesForTest();
  std::thread([&] {
    ThreadBridge own;
    JNIEnv* own_env = nullptr;
    ASSERT_EQ(own.vm->GetJNIEnv(&own_env), S_OK);
    own.MakeCache();
    EXPECT_EQ(LiveMemberCachesForTest(), caches + 1);
    own.Finish();
    JavaVM* java_vm = nullptr;
    ASSERT_EQ(own_env->GetJavaVM(&java_vm), JNI_OK);
    ASSERT_EQ(java_vm->DetachCurrentThread(), JNI_OK);
  }).join();
  EXPECT_EQ(LiveMemberCachesForTest(), caches + 1) << "waits for a thread that can delete";
  EXPECT_EQ(IntCall(fixture, object, "kxOverload", "()I"), 10);
  EXPECT_EQ(LiveMemberCachesForTest(), caches);
}

// Process detach while another thread still runs with a cache: the calling
// thread's cache goes at once, the other thread's when it next calls; the
// bridge keeps working there without a cache. (No fixture: process detach
// releases this thread's attachment, so this thread makes no JNI call after.)
TEST(MemberCacheDetachTest, ProcessDetachRetiresEveryCache) {
  IKX_JavaVM* vm = CreateBridge(kx_test::ToUtf16(FixtureJar()));
  ASSERT_NE(vm, nullptr);
  jclass cls = nullptr;
  ASSERT_EQ(vm->FindClass(&cls, "kxtest/Fixture"), S_OK);
  jobject instance = nullptr;
  ASSERT_EQ(vm->NewDefaultObject(&instance, cls), S_OK);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(IntCall(vm, cls, instance, "getInt", "()I"), 1);
  const int64_t caches = LiveMemberCachesForTest();
  ASSERT_EQ(caches, 1) << "this thread's";

  std::atomic<int> stage{0};
  std::thread worker([&] {
    ThreadBridge own;
    own.MakeCache();
    stage = 1;
    while (stage.load() != 2) std::this_thread::yield();
    // After process detach: served without a cache, which the first call
    // frees.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(LookupsOf([&] { EXPECT_EQ(own.GetInt(), 1); }), 1);
    EXPECT_EQ(LiveMemberCachesForTest(), caches - 1);
    own.Finish();
  });
  while (stage.load() != 1) std::this_thread::yield();
  EXPECT_EQ(LiveMemberCachesForTest(), caches + 1);
  EXPECT_EQ(DllMain(ModuleInstance, DLL_PROCESS_DETACH, nullptr), TRUE);
  EXPECT_EQ(LiveMemberCachesForTest(), caches) << "the calling thread's cache is freed at once";
  stage = 2;
  worker.join();
  EXPECT_EQ(LiveMemberCachesForTest(), caches - 1);
}

}  // namespace
}  // namespace kx_bridge_test
