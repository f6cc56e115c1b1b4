#include "tests/module/module_test_support.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/kxshr.h"

extern char** environ;

namespace kx_module_test {

HostModule LoadHostModule() {
  // Kept for the life of the process. A failed load leaves it null, so the next call tries again
  // and reports again.
  static void* module = nullptr;
  HostModule found;
  if (module == nullptr) {
    std::string path = kx_test::RequiredEnv("KX_TEST_OUT_DIR") + "/libkxjvm170.so";
    // RTLD_NOW makes an unresolved symbol fail here, with a dlerror text, instead of at some later
    // call. RTLD_LOCAL keeps the module's symbols out of global lookup, so they are reached
    // through dlsym.
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      ADD_FAILURE() << dlerror();
      // Both pointers are still null here. The failure above does not stop the test, so callers
      // check Create before using it.
      return found;
    }
  }
  found.Create = reinterpret_cast<decltype(found.Create)>(dlsym(module, "KX_CreateJavaVM"));
  found.SetDebugMode =
      reinterpret_cast<decltype(found.SetDebugMode)>(dlsym(module, "KX_SetJavaVMDebugMode"));
  EXPECT_TRUE(found.Create != nullptr && found.SetDebugMode != nullptr);
  return found;
}

int64_t LiveBlocks() { return SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0); }

void FailAllocation(int64_t n) { SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, n); }

// Zero also means that no failure was set, so true says something only after a FailAllocation with
// n above 0.
bool AllocationFailed() { return SharedDiagnostic(KX_DIAG_FAIL_PENDING, 0) == 0; }

std::string TestHome::RealJavaHome() { return kx_test::RequiredEnv("KX_TEST_JAVA_HOME"); }

// The variables belong to the whole process, so the object has to exist before the JVM or the
// child that should read them is started.
TestHome::TestHome(const std::string& java_home) {
  kx_test::MakeDirs(ConfigDir());
  kx_test::MakeDirs(dir_ / "data");
  kx_test::SetEnv("KX170_CONFIG_DIR", ConfigDir().c_str());
  kx_test::SetEnv("XDG_DATA_HOME", (dir_ / "data").c_str());
  kx_test::SetEnv("JAVA_HOME", java_home.empty() ? nullptr : java_home.c_str());
}

void TestHome::WriteSystemRegistry(
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>&
        keys) const {
  // Names and values go in as given, without escaping. Key "A\B" with Count = 3 becomes an empty
  // line, [HKEY_LOCAL_MACHINE\A\B] and "Count"="3", each line ended by CR LF.
  std::ostringstream text;
  text << "Windows Registry Editor Version 5.00\r\n";
  for (const auto& [key, values] : keys) {
    text << "\r\n[HKEY_LOCAL_MACHINE\\" << key << "]\r\n";
    for (const auto& [name, value] : values) text << '"' << name << "\"=\"" << value << "\"\r\n";
  }
  kx_test::WriteFile(ConfigDir() + "/system.reg", text.str());
}

void TestHome::WriteProductSettings(const std::string& kx_section) const {
  kx_test::WriteFile(ConfigDir() + "/kx170.ini", "[KX]\n" + kx_section + "\n");
}

namespace {

// Inherited entries named in changes are dropped first, then the non-empty changes are added, so a
// changed name appears at most once. With FOO=1 inherited, a change of FOO to "2" leaves just
// FOO=2, and a change to "" leaves no FOO.
std::vector<std::string> BuildEnvironment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (changes.count(text.substr(0, text.find('='))) == 0) result.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (!value.empty()) result.push_back(name + "=" + value);
  }
  return result;
}

// The pointers refer into texts, which must outlive the result and stay unmodified. The closing
// null is the end mark that posix_spawn expects of both arrays.
std::vector<char*> CStrings(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

ProcessResult RunWithDeadline(const std::vector<std::string>& argv,
                              const std::map<std::string, std::string>& environment,
                              std::chrono::seconds deadline) {
  ProcessResult result;
  std::vector<std::string> args = argv;
  std::vector<std::string> env = BuildEnvironment(environment);
  std::vector<char*> arg_pointers = CStrings(args);
  std::vector<char*> env_pointers = CStrings(env);
  std::filesystem::path capture = std::filesystem::temp_directory_path() /
                                  ("kxrun." + std::to_string(getpid()) + "." +
                                   std::to_string(reinterpret_cast<uintptr_t>(&result)));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  auto start = std::chrono::steady_clock::now();
  int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, arg_pointers.data(),
                       env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << args[0];
    return result;
  }
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() - start > deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
  result.output = kx_test::ReadFile(capture.string());
  std::filesystem::remove(capture);
  return result;
}

std::string CopyProgram(const std::string& program, const std::string& directory,
                        const std::string& name) {
  std::filesystem::path target = std::filesystem::path(directory) / name;
  std::filesystem::copy_file(program, target, std::filesystem::copy_options::overwrite_existing);
  // Replaces the mode with read, write and execute for the owner, so the copy can be started
  // whatever mode the source had.
  std::filesystem::permissions(target, std::filesystem::perms::owner_all);
  return target.string();
}

namespace {

// Clearing matters as much as reporting: most JNI functions must not be called while an exception
// is pending.
void ExpectNoException(JNIEnv* env, const char* what) {
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << "Java exception in " << what;
  }
}

// The getter is a static method without arguments, and type is its full JNI signature. Returns a
// local reference that the caller deletes, or null after a reported failure.
jobject RuntimeBean(JNIEnv* env, const char* getter, const char* type) {
  jclass factory = env->FindClass("java/lang/management/ManagementFactory");
  ExpectNoException(env, "FindClass ManagementFactory");
  if (factory == nullptr) return nullptr;
  jmethodID method = env->GetStaticMethodID(factory, getter, type);
  // A missing method leaves NoSuchMethodError pending, which the check below reports under the
  // getter's name.
  jobject bean = method ? env->CallStaticObjectMethod(factory, method) : nullptr;
  ExpectNoException(env, getter);
  env->DeleteLocalRef(factory);
  return bean;
}

}  // namespace

int LiveJavaThreads(JNIEnv* env) {
  jobject bean = RuntimeBean(env, "getThreadMXBean", "()Ljava/lang/management/ThreadMXBean;");
  if (bean == nullptr) return -1;
  // The method is looked up on the public interface, so the bean's implementing class does not
  // matter.
  jclass type = env->FindClass("java/lang/management/ThreadMXBean");
  jint count = env->CallIntMethod(bean, env->GetMethodID(type, "getThreadCount", "()I"));
  ExpectNoException(env, "getThreadCount");
  env->DeleteLocalRef(type);
  env->DeleteLocalRef(bean);
  return count;
}

namespace {

// The bytes are JNI's modified UTF-8, which equals plain ASCII for ASCII text except for the NUL
// character.
std::string ToStdString(JNIEnv* env, jstring text) {
  if (text == nullptr) return std::string();
  const char* chars = env->GetStringUTFChars(text, nullptr);
  std::string result = chars ? chars : "";
  env->ReleaseStringUTFChars(text, chars);
  return result;
}

}  // namespace

std::string SystemProperty(JNIEnv* env, const char* name) {
  jclass system = env->FindClass("java/lang/System");
  jmethodID get =
      env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
  jstring key = env->NewStringUTF(name);
  jstring value = static_cast<jstring>(env->CallStaticObjectMethod(system, get, key));
  ExpectNoException(env, "System.getProperty");
  // An unset property comes back as null and so reads the same as an empty one.
  std::string result = ToStdString(env, value);
  env->DeleteLocalRef(value);
  env->DeleteLocalRef(key);
  env->DeleteLocalRef(system);
  return result;
}

std::vector<std::string> JvmInputArguments(JNIEnv* env) {
  std::vector<std::string> result;
  jobject bean = RuntimeBean(env, "getRuntimeMXBean", "()Ljava/lang/management/RuntimeMXBean;");
  if (bean == nullptr) return result;
  jclass type = env->FindClass("java/lang/management/RuntimeMXBean");
  jobject list = env->CallObjectMethod(
      bean, env->GetMethodID(type, "getInputArguments", "()Ljava/util/List;"));
  ExpectNoException(env, "getInputArguments");
  jclass list_type = env->FindClass("java/util/List");
  jmethodID size = env->GetMethodID(list_type, "size", "()I");
  jmethodID get = env->GetMethodID(list_type, "get", "(I)Ljava/lang/Object;");
  for (jint i = 0, n = env->CallIntMethod(list, size); i < n; ++i) {
    jstring item = static_cast<jstring>(env->CallObjectMethod(list, get, i));
    result.push_back(ToStdString(env, item));
    // Released on each pass, so a long argument list does not pile up local references.
    env->DeleteLocalRef(item);
  }
  ExpectNoException(env, "List access");
  env->DeleteLocalRef(list_type);
  env->DeleteLocalRef(list);
  env->DeleteLocalRef(type);
  env->DeleteLocalRef(bean);
  return result;
}

void LinkNativeMethod(JNIEnv* env, const char* class_name, const char* method,
                      const char* signature) {
  jclass type = env->FindClass(class_name);
  ExpectNoException(env, class_name);
  if (type == nullptr) return;
  jmethodID id = env->GetStaticMethodID(type, method, signature);
  ExpectNoException(env, method);
  // Every argument zero (or null); an object result is dropped.
  const jvalue arguments[8] = {};
  const char result = std::strchr(signature, ')')[1];
  if (id != nullptr && result == 'I') env->CallStaticIntMethodA(type, id, arguments);
  if (id != nullptr && result == 'L') {
    env->DeleteLocalRef(env->CallStaticObjectMethodA(type, id, arguments));
  }
  ExpectNoException(env, method);
  env->DeleteLocalRef(type);
}

}  // namespace kx_module_test
