// KXJVM170.dll with a real JVM, loaded as a host loads it: the runtime found
// through JAVA_HOME, the JavaSoft key and beside the module; a machine
// without one; the JVM log; the last error after a Java exception; joining a
// JVM that the host made, with the class-loader fallback; and the host's
// threads, attached on first use and detached by the system's thread
// detach. Cases that need a process of their own (another executable, a
// fresh JVM) run this program's *Child cases in one.
#include <gtest/gtest.h>
#include <jni.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "kxjvm170/ikx_javavm.h"
#include "platform/kxshr.h"
#include "tests/support/test_support.h"
#include "tests/windows/jvm/jvm_machine.h"
#include "tests/windows/support/win_registry.h"
#include "tests/windows/support/win_test_util.h"

namespace {

using CreateFn = HRESULT (*)(IKX_JavaVM**, const char16_t*);
using kx_win_jvm::DefaultLogFile;
using kx_win_jvm::JavaHome;
using kx_win_jvm::kSystemPath;
using kx_win_jvm::RuntimeLibrary;
using kx_win_test::RegistryKey;

std::string Environment(const char* name) {
  char value[8192] = {};
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n == 0 || n >= sizeof value ? std::string() : std::string(value);
}

std::string Text(IKX_String* text) {
  if (text == nullptr) return "<null>";
  const char16_t* chars = nullptr;
  std::string result = text->GetText(&chars) == S_OK ? kx_test::ToUtf8(chars) : "<no text>";
  text->Release();
  return result;
}

std::string Hex(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(result));
  return text;
}

class WinJvm : public testing::Test {
 protected:
  // A child takes the machine its parent made.
  void SetUp() override {
    if (!IsChild()) kx_win_jvm::ResetMachine();
  }

  static bool IsChild() { return !Environment("KX_WIN_CHILD").empty(); }

  CreateFn Create() {
    if (module_ == nullptr) module_ = LoadLibraryW(L"KXJVM170.dll");
    EXPECT_NE(nullptr, module_);
    if (module_ == nullptr) return nullptr;
    return reinterpret_cast<CreateFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, MAKEINTRESOURCEA(1))));
  }

  IKX_JavaVM* Bridge(const char16_t* class_path, HRESULT expected = S_OK) {
    IKX_JavaVM* vm = nullptr;
    CreateFn create = Create();
    if (create == nullptr) return nullptr;
    EXPECT_EQ(Hex(expected), Hex(create(&vm, class_path)));
    return vm;
  }

  // The class of the loader that kxwin.Probe came from, found through vm.
  static std::string ProbeLoader(IKX_JavaVM* vm) {
    jclass probe = nullptr;
    if (vm->FindClass(&probe, "kxwin/Probe") != S_OK) return "<not found>";
    jobject loader = nullptr;
    IKX_String* text = nullptr;
    const bool told = vm->CallStaticObjectMethod(&loader, probe, "describeLoader",
                                                 "()Ljava/lang/String;") == S_OK &&
                      vm->GetString(&text, static_cast<jstring>(loader)) == S_OK;
    vm->DeleteLocalRef(loader);
    vm->DeleteLocalRef(probe);
    return told ? Text(text) : "<no answer>";
  }

  // Runs the case child of this program, copied with the DLLs to
  // directory\name, with KX_WIN_CHILD set; returns its output.
  std::string RunChild(const std::string& directory, const std::string& name,
                       const std::string& child, int* status = nullptr) {
    char16_t self[1024] = {};
    GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(self), 1024);
    std::string host = kx_win_test::InstallHost(kx_test::ToUtf8(self), directory, name);
    kx_test::SetEnv("KX_WIN_CHILD", "1");
    int child_status = -1;
    std::string output = kx_win_test::Run(host, {"--gtest_filter=WinJvm." + child}, &child_status);
    kx_test::SetEnv("KX_WIN_CHILD", nullptr);
    if (status != nullptr) *status = child_status;
    EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test")) << output;
    return output;
  }

  kx_test::TempDir home_;
  HMODULE module_ = nullptr;
};

// ---- the runtime ------------------------------------------------------------

// Started in a process of its own: the JVM from wherever the module finds
// it, PATH as the module left it, and one call into Java.
TEST_F(WinJvm, StartChild) {
  if (!IsChild()) GTEST_SKIP() << "run by other cases";
  IKX_JavaVM* vm = Bridge(nullptr);
  ASSERT_NE(nullptr, vm);
  kx_test::PrintValue("path", Environment("PATH"));
  JNIEnv* env = nullptr;
  ASSERT_EQ(S_OK, vm->GetJNIEnv(&env));
  jclass math = nullptr;
  ASSERT_EQ(S_OK, vm->FindClass(&math, "java/lang/Math"));
  jmethodID max = env->GetStaticMethodID(math, "max", "(II)I");
  kx_test::PrintValue("max", std::to_string(env->CallStaticIntMethod(math, max, 3, 7)));
  vm->DeleteLocalRef(math);
  vm->Release();
}

struct Machine {
  const char* label;
  bool java_home;        // JAVA_HOME names the runtime's home
  const char* javasoft;  // the JavaSoft key's home holds these folders
  bool beside;           // jre\bin\server\jvm.dll beside the module
  const char* found;     // the folder put in front of PATH, below its root
};

// In the order of the search: each machine has the runtime at one place only.
TEST_F(WinJvm, RuntimeIsFoundWhereTheMachineHasIt) {
  const Machine machines[] = {
      {"JAVA_HOME", true, nullptr, false, "java-home\\BIN\\SERVER"},
      {"JavaSoft key, client and server", false, "client server", false, "javasoft\\BIN\\CLIENT"},
      {"JavaSoft key, server only", false, "server", false, "javasoft\\BIN\\SERVER"},
      {"beside the module", false, nullptr, true, "host\\JRE\\BIN\\SERVER"},
  };
  for (const Machine& machine : machines) {
    SCOPED_TRACE(machine.label);
    kx_test::TempDir root;
    kx_win_test::CopyFileTo(RuntimeLibrary(), root / "java-home\\bin\\server\\jvm.dll");
    kx_test::SetEnv("JAVA_HOME", machine.java_home ? (root / "java-home").c_str() : nullptr);
    std::vector<RegistryKey> keys;
    if (machine.javasoft != nullptr) {
      keys = kx_win_test::JavaSoftKeys(root / "javasoft");
      for (const char* kind : {"client", "server"}) {
        if (std::string(machine.javasoft).find(kind) == std::string::npos) continue;
        kx_win_test::CopyFileTo(RuntimeLibrary(),
                                root / ("javasoft\\bin\\" + std::string(kind) + "\\jvm.dll"));
      }
    }
    kx_win_test::ReplaceModuleRegistry(keys);
    if (machine.beside)
      kx_win_test::CopyFileTo(RuntimeLibrary(), root / "host\\jre\\bin\\server\\jvm.dll");
    std::string output = RunChild(root / "host", "app.exe", "StartChild");
    EXPECT_EQ(root / machine.found + ";" + kSystemPath, kx_win_test::LineValue(output, "path"))
        << "the runtime's folder in front of PATH, the rest as it was";
    EXPECT_EQ("7", kx_win_test::LineValue(output, "max")) << output;
  }
}

// As on Linux: E_FAIL, the output untouched, a retry leaves nothing behind,
// and a runtime that appears later is not used.
TEST_F(WinJvm, NoRuntimeFails) {
  kx_test::SetEnv("JAVA_HOME", home_.path().c_str());
  IKX_JavaVM* untouched = reinterpret_cast<IKX_JavaVM*>(0x1234);
  IKX_JavaVM* vm = untouched;
  ASSERT_NE(nullptr, Create());
  EXPECT_EQ(Hex(E_FAIL), Hex(Create()(&vm, u"C:\\host\\classes")));
  EXPECT_EQ(untouched, vm);
  EXPECT_EQ(Hex(E_FAIL), Hex(Create()(&vm, nullptr)));
  const int64_t after_retry = SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0);
  EXPECT_EQ(Hex(E_FAIL), Hex(Create()(&vm, nullptr)));
  EXPECT_EQ(after_retry, SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0)) << "a retry leaves nothing";
  kx_test::SetEnv("JAVA_HOME", JavaHome().c_str());
  EXPECT_EQ(Hex(E_FAIL), Hex(Create()(&vm, nullptr)));
  EXPECT_EQ(untouched, vm);
  EXPECT_EQ(nullptr, GetModuleHandleW(L"jvm.dll"));
}

// ---- the created JVM ----------------------------------------------------------

TEST_F(WinJvm, CreatedHereWithTheHostsClassPath) {
  const std::u16string jar = kx_test::ToUtf16(kx_test::RequiredEnv("KX_TEST_JVM_JAR"));
  IKX_JavaVM* vm = Bridge(jar.c_str());
  ASSERT_NE(nullptr, vm);
  int32_t created = -1;
  EXPECT_EQ(S_OK, vm->IsJVMCreatedHere(&created));
  EXPECT_EQ(1, created);
  IKX_String* class_path = nullptr;
  ASSERT_EQ(S_OK, vm->GetClassPath(&class_path));
  EXPECT_EQ(0u, Text(class_path).find(kx_test::ToUtf8(jar) + ";")) << "the host's entry first";
  EXPECT_NE("bootstrap", ProbeLoader(vm)) << "found by the JVM's own class path";
  vm->Release();

  IKX_JavaVM* later = Bridge(u"C:\\too\\late", 8);
  ASSERT_NE(nullptr, later) << "8: the class path came too late, the bridge is still made";
  later->Release();
  IKX_JavaVM* plain = Bridge(nullptr);
  ASSERT_NE(nullptr, plain);
  plain->Release();
}

// What the JVM prints reaches the log through the module's vfprintf hook,
// after the banner; the built-in defaults have -verbose:jni.
TEST_F(WinJvm, JvmOutputGoesToTheLog) {
  DeleteFileW(kx_win_test::Wide(DefaultLogFile()).c_str());
  const std::u16string jar = kx_test::ToUtf16(kx_test::RequiredEnv("KX_TEST_JVM_JAR"));
  IKX_JavaVM* vm = Bridge(jar.c_str());
  ASSERT_NE(nullptr, vm);
  jclass probe = nullptr;
  ASSERT_EQ(S_OK, vm->FindClass(&probe, "kxwin/Probe"));
  jstring path = nullptr;
  ASSERT_EQ(S_OK, vm->NewString(&path, u"C:\\"));
  int32_t exists = 0;
  ASSERT_EQ(S_OK, vm->CallStaticBooleanMethod(&exists, probe, "fileExists", "(Ljava/lang/String;)Z",
                                              path));
  EXPECT_EQ(1, exists);
  const std::string log = kx_test::ReadFile(DefaultLogFile());
  EXPECT_EQ(0u, log.find("*** Starting JVM Logging ***")) << log;
  EXPECT_NE(std::string::npos, log.find("[Dynamic-linking native method ")) << log;

  // Logging off: a native method linked now (File.isDirectory) is not written.
  ASSERT_EQ(S_OK, vm->SetLogging(0));
  ASSERT_EQ(S_OK, vm->CallStaticBooleanMethod(&exists, probe, "fileExists", "(Ljava/lang/String;)Z",
                                              path));
  jclass file = nullptr;
  ASSERT_EQ(S_OK, vm->FindClass(&file, "java/io/File"));
  jobject object = nullptr;
  ASSERT_EQ(S_OK, vm->NewObject(&object, file, "(Ljava/lang/String;)", path));
  ASSERT_EQ(S_OK, vm->CallBooleanMethod(&exists, file, object, "isDirectory", "()Z"));
  EXPECT_EQ(log, kx_test::ReadFile(DefaultLogFile()));
  vm->DeleteLocalRef(object);
  vm->DeleteLocalRef(file);
  vm->DeleteLocalRef(path);
  vm->DeleteLocalRef(probe);
  vm->Release();
}

// The host made the JVM (without the fixture jar): the module joins it, and
// a class that only the configured class path has (CLASSPATH) comes through
// the fallback class loader.
TEST_F(WinJvm, JoinsAJvmTheHostMadeAndLoadsThroughTheFallback) {
  kx_test::SetEnv("CLASSPATH", kx_test::RequiredEnv("KX_TEST_JVM_JAR").c_str());
  HMODULE runtime = LoadLibraryW(kx_win_test::Wide(RuntimeLibrary()).c_str());
  ASSERT_NE(nullptr, runtime);
  using CreateJvmFn = jint(JNICALL*)(JavaVM**, void**, void*);
  auto create_jvm = reinterpret_cast<CreateJvmFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(runtime, "JNI_CreateJavaVM")));
  ASSERT_NE(nullptr, create_jvm);
  JavaVMInitArgs args{JNI_VERSION_1_6, 0, nullptr, JNI_TRUE};
  JavaVM* jvm = nullptr;
  JNIEnv* host_env = nullptr;
  ASSERT_EQ(JNI_OK, create_jvm(&jvm, reinterpret_cast<void**>(&host_env), &args));

  IKX_JavaVM* vm = Bridge(u"C:\\host\\classes");
  ASSERT_NE(nullptr, vm);
  EXPECT_EQ("java.net.URLClassLoader", ProbeLoader(vm));
  jclass missing = reinterpret_cast<jclass>(0x1234);
  EXPECT_EQ(E_FAIL, vm->FindClass(&missing, "kxwin/NotThere"));
  IKX_String* error = nullptr;
  ASSERT_EQ(S_OK, vm->GetLastErrorText(&error));
  const std::string told = Text(error);
  EXPECT_NE(std::string::npos, told.find("NotThere")) << told;
  vm->Release();
  IKX_JavaVM* later = Bridge(u"C:\\later", S_OK);
  ASSERT_NE(nullptr, later) << "joined, so no 8";
  later->Release();
}

// ---- threads ----------------------------------------------------------------

class WinJvmThreads : public WinJvm {
 protected:
  void SetUp() override {
    WinJvm::SetUp();
    const std::u16string jar = kx_test::ToUtf16(kx_test::RequiredEnv("KX_TEST_JVM_JAR"));
    vm_ = Bridge(jar.c_str());
    ASSERT_NE(nullptr, vm_);
    ASSERT_EQ(S_OK, vm_->FindClass(&probe_, "kxwin/Probe"));
  }
  void TearDown() override {
    if (vm_ == nullptr) return;
    if (probe_ != nullptr) vm_->DeleteLocalRef(probe_);
    vm_->Release();
  }

  // Java's count of its threads, asked on the calling thread through vm.
  static int LiveThreads(IKX_JavaVM* vm, jclass probe) {
    JNIEnv* env = nullptr;
    if (vm->GetJNIEnv(&env) != S_OK) return -1;
    jmethodID count = env->GetStaticMethodID(probe, "liveThreads", "()I");
    return env->CallStaticIntMethod(probe, count);
  }

  // A thread of its own: a bridge object, one call that attaches it, and the
  // count of Java's threads it saw; it ends without detaching itself.
  int ShortLivedThread() {
    int seen = -1;
    CreateFn create = Create();
    jobject global = nullptr;
    EXPECT_EQ(S_OK, vm_->NewGlobalRef(&global, probe_));
    std::thread([&] {
      IKX_JavaVM* own = nullptr;
      if (create(&own, nullptr) != S_OK) return;
      seen = LiveThreads(own, static_cast<jclass>(global));
      own->Release();
    }).join();
    vm_->DeleteGlobalRef(global);
    return seen;
  }

  IKX_JavaVM* vm_ = nullptr;
  jclass probe_ = nullptr;
};

// Attached on its first call, detached by the system's thread detach when it
// ends: the JVM counts it while it runs and no more afterwards.
TEST_F(WinJvmThreads, AttachedOnFirstUseDetachedAtTheEnd) {
  const int before = LiveThreads(vm_, probe_);
  ASSERT_GT(before, 0);
  EXPECT_EQ(before + 1, ShortLivedThread());
  EXPECT_EQ(before, LiveThreads(vm_, probe_));
}

TEST_F(WinJvmThreads, HundredShortLivedThreadsLeaveNothingBehind) {
  const int threads_before = LiveThreads(vm_, probe_);
  ShortLivedThread();  // the first thread's one-time records
  const int64_t blocks_before = SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(threads_before + 1, ShortLivedThread()) << i;
  EXPECT_EQ(threads_before, LiveThreads(vm_, probe_));
  EXPECT_EQ(blocks_before, SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0));
}

// Eight threads at once, each with its own bridge object and its own calls.
TEST_F(WinJvmThreads, ThreadsCallAtOnce) {
  CreateFn create = Create();
  std::atomic<int> right{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      IKX_JavaVM* own = nullptr;
      if (create(&own, nullptr) != S_OK) return;
      jclass string = nullptr;
      bool all = own->FindClass(&string, "java/lang/String") == S_OK;
      for (int i = 0; all && i < 200; ++i) {
        const std::u16string text = u"thread " + kx_test::ToUtf16(std::to_string(t * 1000 + i));
        jstring java = nullptr;
        IKX_String* back = nullptr;
        all = own->NewString(&java, text.c_str()) == S_OK && own->GetString(&back, java) == S_OK;
        const char16_t* chars = nullptr;
        all = all && back->GetText(&chars) == S_OK && text == chars;
        if (back != nullptr) back->Release();
        own->DeleteLocalRef(java);
      }
      own->DeleteLocalRef(string);
      own->Release();
      if (all) right.fetch_add(1);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(8, right.load());
}

}  // namespace
