// The four exports, seen as a host sees them: the module loaded by its path,
// the JVM made by KX_CreateJavaVM, everything else through the bridge.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kxjvm170/ikx_javavm.h"
#include "tests/module/module_test_support.h"
#include "tests/support/system_java.h"

namespace {

using kx_module_test::LiveBlocks;
using kx_module_test::TestHome;

constexpr HRESULT kOk = 0;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT kOutOfMemory = static_cast<HRESULT>(0x8007000Eu);

std::string ModulePath() { return kx_test::RequiredEnv("KX_TEST_OUT_DIR") + "/libkxjvm170.so"; }

// The module as a host loads it.
class Module {
 public:
  Module() : handle_(dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL)) {
    EXPECT_NE(handle_, nullptr) << dlerror();
    Create = Find<decltype(Create)>("KX_CreateJavaVM");
    Register = Find<decltype(Register)>("DllRegisterServer");
    Unregister = Find<decltype(Unregister)>("DllUnregisterServer");
    SetDebugMode = Find<decltype(SetDebugMode)>("KX_SetJavaVMDebugMode");
  }
  void* handle() const { return handle_; }
  int Close() { return dlclose(handle_); }

  HRESULT (*Create)(IKX_JavaVM**, const char16_t*) = nullptr;
  HRESULT (*Register)() = nullptr;
  HRESULT (*Unregister)() = nullptr;
  void (*SetDebugMode)(unsigned char) = nullptr;

 private:
  template <typename Function>
  Function Find(const char* name) {
    void* symbol = handle_ ? dlsym(handle_, name) : nullptr;
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<Function>(symbol);
  }
  void* handle_;
};

IKX_JavaVM* const kUntouched = reinterpret_cast<IKX_JavaVM*>(0x5a5a5a5a);

TEST(Exports, OnlyTheFourNamesAreExported) {
  Module module;
  for (const char* hidden :
       {"_Z7DllMainP8OsModulejPv", "_Z15BootstrapJavaVMPKcPKDs", "_Z13MakeErrorInfoPKDsi",
        "_Z10ConfigInfov", "ModuleRegistry", "_Z15JvmVfprintfHookP8_IO_FILEPKcP13__va_list_tag"}) {
    EXPECT_EQ(dlsym(module.handle(), hidden), nullptr) << hidden;
  }
  // The module's own operator new stays inside it: the host's is not replaced.
  Dl_info info{};
  void* host_new = dlsym(RTLD_DEFAULT, "_Znwm");
  ASSERT_NE(host_new, nullptr);
  ASSERT_NE(dladdr(host_new, &info), 0);
  EXPECT_EQ(std::string(info.dli_fname).find("libkxjvm170"), std::string::npos) << info.dli_fname;
}

TEST(Exports, RegisterServerCallsOnlySucceed) {
  TestHome home;
  Module module;
  EXPECT_EQ(module.Register(), kOk);
  EXPECT_EQ(module.Unregister(), kOk);
  EXPECT_TRUE(std::filesystem::is_empty(home.ConfigDir()));
}

TEST(Exports, NullOutputIsRefusedAndChangesNothing) {
  TestHome home;
  Module module;
  EXPECT_EQ(module.Create(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(module.Create(nullptr, u"/host/classes"), kInvalidArg);
  // Still the first creation: a class path does not earn the notice.
  IKX_JavaVM* vm = nullptr;
  EXPECT_EQ(module.Create(&vm, u"/host/classes"), kOk);
  ASSERT_NE(vm, nullptr);
  EXPECT_EQ(vm->Release(), 0u);
}

TEST(Exports, LaterCallsHandOutNewObjects) {
  TestHome home;
  Module module;
  IKX_JavaVM* first = nullptr;
  IKX_JavaVM* second = nullptr;
  IKX_JavaVM* third = nullptr;
  ASSERT_EQ(module.Create(&first, u"/host/classes"), kOk);
  EXPECT_EQ(module.Create(&second, u""), KX_CLASS_PATH_NOT_USED);
  EXPECT_EQ(module.Create(&third, nullptr), kOk);
  ASSERT_TRUE(first && second && third);
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);
  for (IKX_JavaVM* vm : {first, second, third}) {
    EXPECT_EQ(vm->AddRef(), 2u);
    EXPECT_EQ(vm->Release(), 1u);
  }
  // The object of the call that got the notice works.
  JNIEnv* env = nullptr;
  int32_t created_here = 0;
  EXPECT_EQ(second->GetJNIEnv(&env), kOk);
  EXPECT_NE(env, nullptr);
  EXPECT_EQ(second->IsJVMCreatedHere(&created_here), kOk);
  EXPECT_EQ(created_here, 1);
  for (IKX_JavaVM* vm : {first, second, third}) EXPECT_EQ(vm->Release(), 0u);
}

TEST(Exports, ShortMemoryForTheBridgeObject) {
  TestHome home;
  Module module;
  IKX_JavaVM* vm = nullptr;
  ASSERT_EQ(module.Create(&vm, nullptr), kOk);
  vm->Release();
  IKX_JavaVM* refused = kUntouched;
  module.SetDebugMode(0);  // no JVM message may take the failing allocation
  kx_module_test::FailAllocation(1);
  EXPECT_EQ(module.Create(&refused, nullptr), kOutOfMemory);
  kx_module_test::FailAllocation(0);
  module.SetDebugMode(1);
  EXPECT_EQ(refused, nullptr);
  // The JVM is as the bootstrap left it.
  ASSERT_EQ(module.Create(&vm, nullptr), kOk);
  vm->Release();
}

// No Java runtime anywhere: E_FAIL, the output untouched, and a retry adds
// nothing. Both names stay cached as failed, so a runtime that appears later
// is not used.
TEST(Exports, NoRuntimeFails) {
  KX_SET_SYSTEM_DEFAULT_JAVA_OR_SKIP(nullptr);
  TestHome home("");
  kx_test::SetEnv("PATH", kx_test::kPathWithoutJava);
  Module module;
  IKX_JavaVM* vm = kUntouched;
  EXPECT_EQ(module.Create(&vm, u"/host/classes"), kFail);
  EXPECT_EQ(vm, kUntouched);
  EXPECT_EQ(module.Create(&vm, nullptr), kFail);
  int64_t after_retry = LiveBlocks();
  EXPECT_EQ(module.Create(&vm, nullptr), kFail);
  EXPECT_EQ(LiveBlocks(), after_retry) << "a retry leaves nothing behind";
  kx_test::SetEnv("JAVA_HOME", TestHome::RealJavaHome().c_str());
  EXPECT_EQ(module.Create(&vm, nullptr), kFail);
  EXPECT_EQ(vm, kUntouched);
}

// The JVM keeps the module's output hook for the rest of the process, so the
// module stays mapped when the host lets go of it.
TEST(Exports, ModuleOutlivesTheHostsHandle) {
  TestHome home;
  {
    Module module;
    IKX_JavaVM* vm = nullptr;
    ASSERT_EQ(module.Create(&vm, nullptr), kOk);
    vm->Release();
    EXPECT_EQ(module.Close(), 0);
  }
  std::string jvm_path = TestHome::RealJavaHome() + "/lib/server/libjvm.so";
  void* jvm = dlopen(jvm_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(jvm, nullptr);
  auto created = reinterpret_cast<jint(JNICALL*)(JavaVM**, jsize, jsize*)>(
      dlsym(jvm, "JNI_GetCreatedJavaVMs"));
  JavaVM* java_vm = nullptr;
  jsize count = 0;
  ASSERT_EQ(created(&java_vm, 1, &count), JNI_OK);
  ASSERT_EQ(count, 1);
  JNIEnv* env = nullptr;
  ASSERT_EQ(java_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2), JNI_OK);
  kx_module_test::LinkNativeMethod(env, kx_module_test::kFirstLazyNative);
  EXPECT_NE(kx_test::ReadFile(home.LogFile()).find(kx_module_test::kFirstLazyNative.logged),
            std::string::npos);

  Module again;  // the same module, with its state
  IKX_JavaVM* vm = nullptr;
  EXPECT_EQ(again.Create(&vm, u"/host/classes"), KX_CLASS_PATH_NOT_USED);
  if (vm != nullptr) vm->Release();
}

// 64 threads start at once, each with a class path of its own, every fourth
// with none. Only the call whose start created the JVM had its class path
// used: it gets 0 and its path leads the JVM's class path. Every other call
// with a class path gets 8; a call without one gets 0.
TEST(Exports, RacingCreatorsLearnWhetherTheirClassPathWasUsed) {
  TestHome home;
  Module module;
  constexpr int kThreads = 64;
  std::vector<std::u16string> paths(kThreads);
  std::atomic<int> ready{0};
  HRESULT results[kThreads];
  IKX_JavaVM* objects[kThreads] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    paths[i] = u"/race/" + kx_test::ToUtf16(std::to_string(i));
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      results[i] = module.Create(&objects[i], i % 4 == 3 ? nullptr : paths[i].c_str());
    });
  }
  for (std::thread& thread : threads) thread.join();
  JNIEnv* env = nullptr;
  ASSERT_NE(objects[0], nullptr);
  ASSERT_EQ(objects[0]->GetJNIEnv(&env), kOk);
  const std::string jvm_class_path = kx_module_test::SystemProperty(env, "java.class.path") + ":";
  int used = 0;
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(objects[i], nullptr);
    EXPECT_EQ(objects[i]->Release(), 0u);
    const std::string path = kx_test::ToUtf8(paths[i]) + ":";
    const bool in_jvm = jvm_class_path.find(path) != std::string::npos;
    if (i % 4 == 3) {
      EXPECT_EQ(results[i], kOk);
    } else if (results[i] == kOk) {
      ++used;
      EXPECT_EQ(jvm_class_path.rfind(path, 0), 0u) << jvm_class_path;
    } else {
      EXPECT_EQ(results[i], KX_CLASS_PATH_NOT_USED);
      EXPECT_FALSE(in_jvm) << jvm_class_path;
    }
  }
  EXPECT_LE(used, 1);
  if (used == 0) {
    EXPECT_EQ(jvm_class_path.find("/race/"), std::string::npos) << jvm_class_path;
  }
}

}  // namespace
