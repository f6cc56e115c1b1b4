// Helpers for the module's and the bootstrap's suites: the shared heap's
// live-block count, a fresh configuration per test, registry files, child
// processes with a deadline, and a few JNI queries.
#pragma once

#include <jni.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kxjvm170/ikx_javavm.h"
#include "tests/support/test_support.h"

namespace kx_module_test {

// The module's exports as a host finds them: $KX_TEST_OUT_DIR/libkxjvm170.so
// loaded with dlopen (once per process). Fails the test when it does not load.
struct HostModule {
  HRESULT (*Create)(IKX_JavaVM**, const char16_t*) = nullptr;
  void (*SetDebugMode)(unsigned char) = nullptr;
};
HostModule LoadHostModule();

// Blocks from SharedAlloc not yet freed.
int64_t LiveBlocks();
// The n-th SharedAlloc from now fails (0: none).
void FailAllocation(int64_t n);
// Whether the failure set by FailAllocation has happened (or none was set).
bool AllocationFailed();

// A fresh configuration directory (KX170_CONFIG_DIR) and data directory
// (XDG_DATA_HOME) for this process, and JAVA_HOME set to the given home
// (the test JDK by default; an empty text unsets it).
class TestHome {
 public:
  explicit TestHome(const std::string& java_home = RealJavaHome());
  const std::string& path() const { return dir_.path(); }
  std::string ConfigDir() const { return dir_ / "config"; }
  std::string LogFile() const { return dir_ / "data/vm.out"; }
  // system.reg with the given keys below HKEY_LOCAL_MACHINE (name -> value
  // pairs per key path, written in order).
  void WriteSystemRegistry(
      const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>&
          keys) const;
  // kx170.ini, [KX] section.
  void WriteProductSettings(const std::string& kx_section) const;

  static std::string RealJavaHome();

 private:
  kx_test::TempDir dir_;
};

// The runtime options key of the Corvenna product, for WriteSystemRegistry.
constexpr const char* kRuntimeOptionsKey =
    "Software\\Vorlane\\Corvenna\\17.0\\Java\\KXRTConfig\\KXJVMconfig";

struct ProcessResult {
  int status = -1;  // exit status, 128 + signal, or -1
  bool timed_out = false;
  std::chrono::milliseconds elapsed{0};
  std::string output;  // standard output and error
};

// Runs a program with extra environment variables (name -> value; an empty
// value unsets) and kills it when it has not ended within the deadline.
ProcessResult RunWithDeadline(const std::vector<std::string>& argv,
                              const std::map<std::string, std::string>& environment,
                              std::chrono::seconds deadline);

// Copies a program under a new file name into the directory (for tests that
// need a particular host executable name); returns its path.
std::string CopyProgram(const std::string& program, const std::string& directory,
                        const std::string& name);

// JNI queries; each fails the test on a Java exception.
int LiveJavaThreads(JNIEnv* env);
std::string SystemProperty(JNIEnv* env, const char* name);
std::vector<std::string> JvmInputArguments(JNIEnv* env);
// Calls a static native method of a JDK class that has not been linked yet,
// with every argument zero, which makes a JVM started with -verbose:jni
// print one line naming it. Results of types int and object only. Such
// natives on every JDK of the tests: kFirstLazyNative, kSecondLazyNative.
void LinkNativeMethod(JNIEnv* env, const char* class_name, const char* method,
                      const char* signature);
struct LazyNative {
  const char* class_name;
  const char* method;
  const char* signature;
  const char* logged;  // how the JVM's link line names it
};
constexpr LazyNative kFirstLazyNative = {"java/util/zip/Adler32", "update", "(II)I",
                                         "java.util.zip.Adler32.update"};
constexpr LazyNative kSecondLazyNative = {"java/util/TimeZone", "getSystemGMTOffsetID",
                                          "()Ljava/lang/String;",
                                          "java.util.TimeZone.getSystemGMTOffsetID"};
inline void LinkNativeMethod(JNIEnv* env, const LazyNative& native) {
  LinkNativeMethod(env, native.class_name, native.method, native.signature);
}

}  // namespace kx_module_test
