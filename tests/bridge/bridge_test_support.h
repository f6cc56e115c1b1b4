// Helpers for the bridge suites: a test home with the JVM option list, the
// module's export (loaded as a host loads it, or linked in), the fixture
// class, and readers for strings and the last error.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdint>
#include <string>

#include "kxjvm170/ikx_javavm.h"
#include "platform/kxshr.h"

namespace kx_bridge_test {

using CreateJavaVMFn = HRESULT (*)(IKX_JavaVM** out, const char16_t* class_path);

// The export this test program uses: dlsym on out/libkxjvm170.so in host
// suites, the linked function in suites that need the module's internals.
CreateJavaVMFn ModuleCreator();

// The jar with the kxtest classes.
std::string FixtureJar();

// A fresh home for this process (config, data), JAVA_HOME set to the test
// JDK, CLASSPATH unset, and in system.reg the option list -Xmx128m plus
// -Xcheck:jni (unless told otherwise) and the JDK and JRE locations
// kJdkLocation and kJreBinLocation. The first call decides; the home stays
// until the process ends. Returns its path.
const std::string& PrepareHome(bool check_jni = true);
constexpr char16_t kJdkLocation[] = u"/opt/kx-test-jdk";
constexpr char16_t kJreBinLocation[] = u"/opt/kx-test-jdk/jre/bin";
// The JVM log file of that home.
std::string LogFile();

// A new bridge from the export with class_path; fails the test on error.
IKX_JavaVM* CreateBridge(const std::u16string& class_path);

// The fixture class and an instance of the given value (its getInt gives
// value + 1), both local references of the calling thread; false when
// either could not be made.
bool NewFixture(IKX_JavaVM* vm, int32_t value, jclass* cls, jobject* instance);

// The string's text; releases the string.
std::u16string TakeText(IKX_String* text);
std::u16string ErrorText(IKX_JavaVM* vm);  // "<none>" without a record
int32_t ErrorCode(IKX_JavaVM* vm);         // kNoRecord without a record
constexpr int32_t kNoRecord = 0x7EADBEEF;
std::u16string JavaText(JNIEnv* env, jstring text);

// The text of the JVM's own error for a member that a raw JNI lookup does not
// find (its toString, as the bridge reports it); JVMs word it differently.
enum class Member { kMethod, kStaticMethod, kStaticField };
std::u16string MissingMemberText(JNIEnv* env, jclass cls, Member kind, const char* name,
                                 const char* signature);

// Blocks from SharedAlloc not yet freed.
int64_t LiveBlocks();

// A bridge over a JVM that the module created with the fixture jar on the
// class path, the fixture class and one instance (value 0).
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A static method of the fixture returning an object, through raw JNI.
  jobject StaticObject(const char* name, const char* signature, jint argument);

  IKX_JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  jclass fixture = nullptr;
  jobject object = nullptr;
};

}  // namespace kx_bridge_test
