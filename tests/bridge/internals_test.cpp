// The internal slots (57 to 60) and fields of the bridge object: the thread
// environment and its per-thread cache, the exception text, the last error's
// life, and the process-wide state the service methods change.
#include <atomic>
#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

#include "bridge/jni_vm_manager.h"
#include "os/sync.h"
#include "process/module_registry.h"
#include "process/module_state.h"
#include "tests/bridge/bridge_test_support.h"
#include "tests/support/test_support.h"

namespace kx_bridge_test {
namespace {

// Reaches the bridge object through its concrete class, so that internal slots and test accessors
// can be compared with what the interface methods report. RegistryEnv looks up the calling
// thread's own id, so its answer depends on the thread it runs on. Throw leaves an exception
// pending in env, and the step after it must be the one that deals with it. Tests with worker
// threads join them before reading what they stored, and the logging flags are process-wide, so
// the test that changes them finishes by switching logging on.
class InternalsTest : public BridgeTest {
 protected:
  CKX_JNIVMManager* Manager() { return static_cast<CKX_JNIVMManager*>(vm); }
  JNIEnv* RegistryEnv() { return ModuleRegistry->FindThreadInitializer(GetCurrentThreadId()); }
  void Throw(const char* text) {
    jclass cls = env->FindClass("java/lang/IllegalStateException");
    env->ThrowNew(cls, text);
    env->DeleteLocalRef(cls);
  }
};

TEST_F(InternalsTest, CheckJavaException) {
  // Any non-null start value serves here: null afterwards proves that the call writes the pointer
  // even when nothing is pending.
  KX_ErrorInfo* record = reinterpret_cast<KX_ErrorInfo*>(this);
  EXPECT_EQ(Manager()->CheckJavaException(&record, env), 0);
  EXPECT_EQ(record, nullptr);

  EXPECT_EQ(Manager()->CheckJavaException(&record, nullptr), 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::u16string(record->Text), u"KXJava Exception JNI Environment not available");
  EXPECT_EQ(record->Code, 0);
  // A record delivered into the caller's own variable belongs to the caller, who frees it on the
  // shared heap.
  SharedFree(record);

  Throw("pending");
  EXPECT_EQ(Manager()->CheckJavaException(&record, env), 1);
  EXPECT_FALSE(env->ExceptionCheck());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::u16string(record->Text), u"java.lang.IllegalStateException: pending");
  EXPECT_EQ(record->Code, 0);
  // Index 511 is the place of the ending zero when a text is cut to 511 characters.
  EXPECT_EQ(record->Text[511], 0);
  SharedFree(record);
}

TEST_F(InternalsTest, CheckJavaExceptionIntoTheOwnFieldReplacesTheRecord) {
  // Twice: reading the exception's text makes the thread's member-id cache
  // the second time, before the count.
  int32_t out = 0;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(vm->CallIntMethod(&out, fixture, object, "failInt", "()I"), E_FAIL);
  }
  const int64_t blocks = LiveBlocks();
  Throw("second");
  EXPECT_EQ(Manager()->CheckJavaException(Manager()->LastErrorFieldForTest(), env), 1);
  EXPECT_EQ(ErrorText(vm), u"java.lang.IllegalStateException: second");
  EXPECT_EQ(LiveBlocks(), blocks) << "the older record was freed";
}

TEST_F(InternalsTest, ClearException) {
  Throw("to clear");
  Manager()->ClearException(env);
  EXPECT_FALSE(env->ExceptionCheck());
  // A null environment must be accepted; the test passes if the call returns.
  Manager()->ClearException(nullptr);
}

TEST_F(InternalsTest, GetJNIEnvClearsAPendingException) {
  Throw("pending");
  JNIEnv* out = nullptr;
  EXPECT_EQ(vm->GetJNIEnv(&out), S_OK);
  EXPECT_EQ(out, env);
  EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(InternalsTest, ThreadEnvironmentMatchesTheRegistry) {
  EXPECT_EQ(Manager()->GetThreadEnv(), env);
  EXPECT_EQ(Manager()->GetThreadEnv(), RegistryEnv());

  // A second thread is attached on its first call, once.
  JNIEnv* first = nullptr;
  JNIEnv* second = nullptr;
  JNIEnv* registered = nullptr;
  DWORD thread_id = 0;
  // The results are stored in variables of the test and compared after join(), which also makes
  // the worker's writes visible here.
  std::thread worker([&] {
    first = Manager()->GetThreadEnv();
    second = Manager()->GetThreadEnv();
    registered = RegistryEnv();
    thread_id = GetCurrentThreadId();
  });
  worker.join();
  EXPECT_NE(first, nullptr);
  // A JNIEnv belongs to one thread, so the worker must not be given the one of the main thread.
  EXPECT_NE(first, env);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, registered);
  // The ended thread was forgotten and detached.
  EXPECT_EQ(ModuleRegistry->FindThreadInitializer(thread_id), nullptr);
}

// Another bridge object on the same thread shares the thread's attachment.
TEST_F(InternalsTest, BridgeObjectsShareTheThreadsEnvironment) {
  IKX_JavaVM* other = CreateBridge(u"");
  JNIEnv* other_env = nullptr;
  EXPECT_EQ(other->GetJNIEnv(&other_env), S_OK);
  EXPECT_EQ(other_env, env);
  other->Release();
}

// Calls made while the thread is ending, after the registry may have dropped
// its records, still get the registry's answer and a usable environment.
TEST_F(InternalsTest, CallsDuringThreadExitFollowTheRegistry) {
  // The check sits in the destructor, which runs when the thread's thread_local objects are
  // destroyed. The result goes out through the atomic counter, which outlives the joined worker.
  struct LateCaller {
    CKX_JNIVMManager* bridge;
    std::atomic<int>* checked;
    ~LateCaller() {
      JNIEnv* late = bridge->GetThreadEnv();
      JNIEnv* registered = ModuleRegistry->FindThreadInitializer(GetCurrentThreadId());
      if (late == registered && late != nullptr && late->GetVersion() >= JNI_VERSION_1_2) {
        checked->fetch_add(1);
      }
    }
  };
  std::atomic<int> checked{0};
  std::thread worker([&] {
    // Made before the thread's first bridge call, so it is destroyed after
    // the bridge's and the module's thread-exit hooks.
    thread_local LateCaller late{nullptr, nullptr};
    // Filled in only now, because the object had to be constructed before the first bridge call:
    // thread_local objects are destroyed in reverse order of construction.
    late.bridge = Manager();
    late.checked = &checked;
    EXPECT_NE(Manager()->GetThreadEnv(), nullptr);
  });
  worker.join();
  // One means that the destructor ran and that all of its conditions held.
  EXPECT_EQ(checked.load(), 1);
}

TEST_F(InternalsTest, ManyThreadsCallAtOnce) {
  constexpr int kThreads = 8;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      IKX_JavaVM* own = CreateBridge(u"");
      jclass cls = nullptr;
      jobject instance = nullptr;
      if (!NewFixture(own, t, &cls, &instance)) failures++;
      for (int i = 0; i < 20000; ++i) {
        int32_t out = 0;
        if (own->CallIntMethod(&out, cls, instance, "getInt", "()I") != S_OK || out != t + 1) {
          failures++;
        }
      }
      own->DeleteLocalRef(instance);
      own->DeleteLocalRef(cls);
      own->Release();
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST_F(InternalsTest, LastErrorLife) {
  int32_t out = 0;
  ASSERT_EQ(vm->CallIntMethod(&out, fixture, object, "failInt", "()I"), E_FAIL);
  ASSERT_NE(Manager()->LastErrorForTest(), nullptr);
  // Untouched by methods outside slots 12 and 20 to 47.
  jstring text = nullptr;
  ASSERT_EQ(vm->NewString(&text, u"keep"), S_OK);
  int32_t length = 0;
  ASSERT_EQ(vm->GetStringLength(&length, text), S_OK);
  EXPECT_EQ(ErrorText(vm), u"java.lang.IllegalStateException: boom int");
  // Discarded at the start of an array method.
  jbyteArray bytes = nullptr;
  // Succeeds, so the missing record below comes from the discard at the start and not from a new
  // error.
  ASSERT_EQ(vm->NewByteArray(&bytes, 2), S_OK);
  EXPECT_EQ(Manager()->LastErrorForTest(), nullptr);
  vm->DeleteLocalRef(bytes);
  vm->DeleteLocalRef(text);
}

TEST_F(InternalsTest, LoggingSwitches) {
  EXPECT_EQ(vm->SetLogging(0), S_OK);
  EXPECT_EQ(LoggingEnabled.load(), 0);
  // Set by hand, so that the reset to 0 by SetLogFileName can be seen.
  LogStarted.store(1);
  const std::u16string name = kx_test::ToUtf16(PrepareHome() + "/data/switched.out");
  EXPECT_EQ(vm->SetLogFileName(name.c_str()), S_OK);
  EXPECT_EQ(LoggingEnabled.load(), 1);
  EXPECT_EQ(LogStarted.load(), 0);
  EXPECT_EQ(vm->SetLogging(1), S_OK);
}

#if defined(__GNUC__) && !defined(_WIN32)
// The slot of a virtual member under the Itanium C++ ABI: a pointer to a
// virtual member holds 1 + its byte offset in the table.
template <typename Member>
ptrdiff_t SlotOf(Member member) {
  struct Raw {
    ptrdiff_t pointer;
    ptrdiff_t adjustment;
  };
  static_assert(sizeof(Member) == sizeof(Raw), "Itanium member pointer");
  Raw raw;
  std::memcpy(&raw, &member, sizeof raw);
  // With 8-byte pointers, slot 20 is stored as 1 + 20 * 8 = 161, and (161 - 1) / 8 gives 20 back.
  return (raw.pointer - 1) / static_cast<ptrdiff_t>(sizeof(void*));
}

// Callers reach these methods by table position, so a virtual method added or moved in between
// shifts the slots behind it and fails here.
TEST(SlotLayoutTest, MembersSitInTheirSlots) {
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::QueryInterface), 0);
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::Release), 2);
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::ReleaseInstance), 4);
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::GetLastErrorCode), 6);
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::DeleteLocalRef3), 10);
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::NewDefaultObject), 19);
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::CallIntMethod), 20);
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::CallLongMethod2), 37);
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::CallStaticVoidMethod), 40);
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::WriteByteArray), 47);
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::GetJavaVersion), 56);
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::Destroy), 57);
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::ClearException), 58);
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::CheckJavaException), 59);
  EXPECT_EQ(SlotOf(&CKX_JNIVMManager::GetThreadEnv), 60);
}
#endif

TEST_F(InternalsTest, NoClassLoaderInACreatedJvm) {
  jclass cls = nullptr;
  EXPECT_EQ(vm->FindClass(&cls, "kxtest/Missing"), E_FAIL);
  // The same miss builds a loader in a joined JVM; here the JVM already runs with the configured
  // class path.
  EXPECT_EQ(Manager()->ClassLoaderForTest(), nullptr);
}

}  // namespace
}  // namespace kx_bridge_test
