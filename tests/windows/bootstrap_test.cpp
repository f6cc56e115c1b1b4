// The bootstrap of KXJVM170.dll, loaded as a host loads it and entered by
// ordinal 1, against fixture runtimes (tests/bootstrap/fake_jvm.cpp built as
// jvm.dll): the runtime found through JAVA_HOME and PATH, the "client\"
// fallback, the three entry points, creating versus joining, a creation that
// is refused or throws, and the system's thread detach reaching the module.
// The fixture's behaviour is chosen by KX_FAKE_JVM (see fake_jvm.h).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "kxjvm170/ikx_javavm.h"
#include "tests/bootstrap/fake_jvm.h"
#include "tests/support/test_support.h"
#include "tests/windows/support/win_test_util.h"

namespace {

using CreateFn = HRESULT (*)(IKX_JavaVM**, const char16_t*);

std::string Environment(const char* name) {
  char value[8192] = {};
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n == 0 || n >= sizeof value ? std::string() : std::string(value);
}

std::string FakeRuntime(const char* kind) {
  return kx_win_test::FixtureDir() + "\\" + kind + "\\jvm.dll";
}

class WinBootstrap : public testing::Test {
 protected:
  void SetUp() override {
    kx_test::SetEnv("KX_FAKE_JVM", "ok");
    kx_test::SetEnv("CLASSPATH", nullptr);
    kx_test::SetEnv("PATH", "C:\\windows\\system32");
    kx_test::SetEnv("JAVA_HOME", home_.path().c_str());
  }

  // The fixture runtime of the kind given as <home>\BIN\CLIENT\jvm.dll.
  void InstallRuntime(const char* kind) {
    kx_win_test::CopyFileTo(FakeRuntime(kind), home_ / "BIN\\CLIENT\\jvm.dll");
  }

  CreateFn Create() {
    if (module_ == nullptr) module_ = LoadLibraryW(L"KXJVM170.dll");
    EXPECT_NE(nullptr, module_);
    // Ordinal 1, as the export definition gives it.
    return reinterpret_cast<CreateFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, MAKEINTRESOURCEA(1))));
  }

  HRESULT CreateAndRelease(const char16_t* class_path) {
    IKX_JavaVM* vm = nullptr;
    HRESULT result = Create()(&vm, class_path);
    if (result >= 0) {
      EXPECT_NE(nullptr, vm);
      if (vm != nullptr) {
        EXPECT_EQ(0u, vm->Release());
      }
    }
    return result;
  }

  KxFakeJvmStats* Stats() {
    HMODULE runtime = GetModuleHandleW(L"jvm.dll");
    if (runtime == nullptr) return nullptr;
    auto get = reinterpret_cast<KxFakeJvmStatsFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(runtime, kFakeJvmStatsName)));
    return get == nullptr ? nullptr : get();
  }

  kx_test::TempDir home_;
  HMODULE module_ = nullptr;
};

TEST_F(WinBootstrap, ExportsByOrdinalAndName) {
  Create();
  ASSERT_NE(nullptr, module_);
  const char* names[] = {"KX_CreateJavaVM", "DllRegisterServer", "DllUnregisterServer",
                         "KX_SetJavaVMDebugMode"};
  for (WORD ordinal = 1; ordinal <= 4; ++ordinal) {
    FARPROC entry = GetProcAddress(module_, MAKEINTRESOURCEA(ordinal));
    EXPECT_NE(nullptr, entry) << ordinal;
    EXPECT_EQ(entry, GetProcAddress(module_, names[ordinal - 1])) << ordinal;
  }
  using ServerFn = HRESULT (*)();
  for (WORD ordinal : {WORD{2}, WORD{3}}) {
    auto server = reinterpret_cast<ServerFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal))));
    EXPECT_EQ(S_OK, server()) << ordinal;
  }
  auto debug_mode = reinterpret_cast<void (*)(unsigned char)>(
      reinterpret_cast<void (*)()>(GetProcAddress(module_, MAKEINTRESOURCEA(4))));
  debug_mode(0);
  debug_mode(2);
  EXPECT_EQ(nullptr, GetProcAddress(module_, MAKEINTRESOURCEA(5)));
  EXPECT_EQ(nullptr, GetProcAddress(module_, "DllMain")) << "nothing else is exported";
}

TEST_F(WinBootstrap, CreatesTheJvmOnceThroughJavaHome) {
  InstallRuntime("full");
  EXPECT_EQ(S_OK, CreateAndRelease(u"C:\\host\\classes"));
  KxFakeJvmStats* stats = Stats();
  ASSERT_NE(nullptr, stats);
  EXPECT_EQ(1, stats->create_calls);
  EXPECT_EQ(7, stats->option_count);  // no deployment jars in this home
  EXPECT_EQ(3, stats->hooks_with_extra_info);
  EXPECT_EQ(1, stats->abort_last);
  EXPECT_EQ(0, stats->other_extra_info);
  EXPECT_EQ(0u, std::string(stats->class_path_option).find("-Djava.class.path=C:\\host\\classes;"))
      << stats->class_path_option;
  EXPECT_EQ(home_.path() + "\\BIN\\CLIENT;C:\\windows\\system32", Environment("PATH"));

  EXPECT_EQ(8, CreateAndRelease(u"")) << "the class path came too late";
  EXPECT_EQ(S_OK, CreateAndRelease(nullptr));
  EXPECT_EQ(1, stats->create_calls);
  EXPECT_EQ(home_.path() + "\\BIN\\CLIENT;C:\\windows\\system32", Environment("PATH"))
      << "the runtime is not searched again";
}

TEST_F(WinBootstrap, JoinsARunningJvm) {
  InstallRuntime("full");
  kx_test::SetEnv("KX_FAKE_JVM", "running");
  EXPECT_EQ(S_OK, CreateAndRelease(u"C:\\host\\classes"));
  KxFakeJvmStats* stats = Stats();
  ASSERT_NE(nullptr, stats);
  EXPECT_EQ(0, stats->create_calls);
  EXPECT_EQ(1, stats->attach_calls);
  EXPECT_EQ(S_OK, CreateAndRelease(u"C:\\later")) << "not 8: the JVM was joined, not created";
}

TEST_F(WinBootstrap, FallsBackToTheClientFolder) {
  // No jvm.dll on any path of the search; client\jvm.dll below the current
  // directory, which the system's search takes relative names against.
  kx_test::TempDir work;
  kx_win_test::CopyFileTo(FakeRuntime("full"), work / "client\\jvm.dll");
  ASSERT_TRUE(SetCurrentDirectoryW(kx_win_test::Wide(work.path()).c_str()));
  EXPECT_EQ(S_OK, CreateAndRelease(nullptr));
  ASSERT_NE(nullptr, Stats());
  EXPECT_EQ(1, Stats()->create_calls);
  SetCurrentDirectoryW(L"C:\\");
}

TEST_F(WinBootstrap, NoRuntimeFails) {
  EXPECT_EQ(E_FAIL, CreateAndRelease(nullptr));
  EXPECT_EQ(nullptr, GetModuleHandleW(L"jvm.dll"));
  IKX_JavaVM* untouched = reinterpret_cast<IKX_JavaVM*>(0x1234);
  EXPECT_EQ(E_FAIL, Create()(&untouched, u"C:\\x"));
  EXPECT_EQ(reinterpret_cast<IKX_JavaVM*>(0x1234), untouched) << "E_FAIL leaves the output alone";
  EXPECT_EQ(E_INVALIDARG, Create()(nullptr, nullptr));
}

TEST_F(WinBootstrap, RuntimeWithoutEntryPointsFailsForGood) {
  InstallRuntime("bare");
  EXPECT_EQ(E_FAIL, CreateAndRelease(nullptr));
  EXPECT_EQ(E_FAIL, CreateAndRelease(nullptr));
}

TEST_F(WinBootstrap, MissingDefaultArgsEntryPointFails) {
  InstallRuntime("partial");
  EXPECT_EQ(E_FAIL, CreateAndRelease(nullptr));
  ASSERT_NE(nullptr, Stats());
  EXPECT_EQ(0, Stats()->create_calls);
}

TEST_F(WinBootstrap, RefusedOrThrowingCreationIsTriedAgain) {
  InstallRuntime("full");
  kx_test::SetEnv("KX_FAKE_JVM", "refuse");
  EXPECT_EQ(E_FAIL, CreateAndRelease(u"C:\\first"));
  kx_test::SetEnv("KX_FAKE_JVM", "throw");
  EXPECT_EQ(E_FAIL, CreateAndRelease(u"C:\\second")) << "a C++ exception from the runtime is caught";
  kx_test::SetEnv("KX_FAKE_JVM", "ok");
  EXPECT_EQ(S_OK, CreateAndRelease(u"C:\\third"));
  ASSERT_NE(nullptr, Stats());
  EXPECT_EQ(3, Stats()->create_calls);
  EXPECT_EQ(0u, std::string(Stats()->class_path_option).find("-Djava.class.path=C:\\first;"))
      << "the first attempt's class path stays recorded: " << Stats()->class_path_option;
}

TEST_F(WinBootstrap, SystemThreadDetachDetachesTheThread) {
  InstallRuntime("full");
  CreateFn create = Create();
  HRESULT result = E_FAIL;
  // The thread that creates the JVM is attached by the creation; the system
  // sends DLL_THREAD_DETACH when it ends, and the module detaches it.
  std::thread worker([&] {
    IKX_JavaVM* vm = nullptr;
    result = create(&vm, nullptr);
    if (vm != nullptr) vm->Release();
  });
  worker.join();
  EXPECT_EQ(S_OK, result);
  KxFakeJvmStats* stats = Stats();
  ASSERT_NE(nullptr, stats);
  EXPECT_EQ(1, stats->create_calls);
  EXPECT_EQ(1, stats->detach_calls);
  EXPECT_EQ(S_OK, CreateAndRelease(nullptr)) << "the JVM stays for the other threads";
  EXPECT_EQ(1, stats->detach_calls) << "a thread that was not attached is not detached";
}

// Run by JavaHostSkipsTheSearch as javaw.exe, a Java host, in a process of
// its own.
TEST_F(WinBootstrap, JavaHostChild) {
  if (Environment("KX_WIN_JAVA_HOST_CHILD").empty()) GTEST_SKIP() << "run by JavaHostSkipsTheSearch";
  kx_test::SetEnv("PATH", Environment("KX_WIN_JAVA_HOST_PATH").c_str());
  kx_test::SetEnv("KX_FAKE_JVM", "running");
  EXPECT_EQ(S_OK, CreateAndRelease(u"C:\\host"));
  EXPECT_EQ(Environment("KX_WIN_JAVA_HOST_PATH"), Environment("PATH")) << "PATH is not edited";
  ASSERT_NE(nullptr, Stats());
  EXPECT_EQ(0, Stats()->create_calls);
  EXPECT_EQ(1, Stats()->attach_calls);
}

TEST_F(WinBootstrap, JavaHostSkipsTheSearch) {
  InstallRuntime("full");  // under JAVA_HOME: a Java host must not look there
  kx_test::TempDir host_dir;
  kx_test::TempDir runtime_dir;
  kx_win_test::CopyFileTo(FakeRuntime("full"), runtime_dir / "jvm.dll");
  char16_t self[1024] = {};
  GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(self), 1024);
  std::string host = kx_win_test::InstallHost(kx_test::ToUtf8(self), host_dir.path(), "javaw.exe");
  kx_test::SetEnv("KX_WIN_JAVA_HOST_CHILD", "1");
  kx_test::SetEnv("KX_WIN_JAVA_HOST_PATH", (runtime_dir.path() + ";C:\\windows\\system32").c_str());
  int status = -1;
  std::string output = kx_win_test::Run(host, {"--gtest_filter=WinBootstrap.JavaHostChild"}, &status);
  EXPECT_EQ(0, status) << output;
  EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test")) << output;
}

// Run by RefusedStartReachesTheConsole in a process of its own: the fixture
// refuses as HotSpot does during its initialization and ends the process.
TEST_F(WinBootstrap, RefusedStartChild) {
  if (Environment("KX_WIN_ABORT_CHILD").empty())
    GTEST_SKIP() << "run by RefusedStartReachesTheConsole";
  InstallRuntime("full");
  kx_test::SetEnv("KX_FAKE_JVM", "abort");
  if (Environment("KX_WIN_ABORT_CHILD") == "log off") {
    auto debug_mode = reinterpret_cast<void (*)(unsigned char)>(reinterpret_cast<void (*)()>(
        GetProcAddress(LoadLibraryW(L"KXJVM170.dll"), MAKEINTRESOURCEA(4))));
    debug_mode(0);
  }
  CreateAndRelease(nullptr);
  ADD_FAILURE() << "the fixture was to end the process";
}

// What a JVM that ends the process during its start said reaches the
// console through the module's abort hook (the real Windows test JVM accepts
// every option, so only the fixture can refuse so), with the log on or off.
TEST_F(WinBootstrap, RefusedStartReachesTheConsole) {
  char16_t self[1024] = {};
  GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(self), 1024);
  for (const char* log : {"log on", "log off"}) {
    SCOPED_TRACE(log);
    kx_test::SetEnv("KX_WIN_ABORT_CHILD", log);
    int status = -1;
    std::string output = kx_win_test::Run(
        kx_test::ToUtf8(self), {"--gtest_filter=WinBootstrap.RefusedStartChild"}, &status);
    kx_test::SetEnv("KX_WIN_ABORT_CHILD", nullptr);
    EXPECT_EQ(1, status) << output;
    EXPECT_NE(std::string::npos, output.find(kFakeJvmAbortOut)) << output;
    EXPECT_NE(std::string::npos, output.find(kFakeJvmAbortErr)) << output;
    EXPECT_EQ(std::string::npos, output.find("the fixture was to end the process")) << output;
  }
}

}  // namespace
