// Helpers for the face suites: a test home whose JVM runs with -Xcheck:jni,
// one kx::Vm per process over the fixture jar, and counters that see leaks
// (the calling thread's JNI local references, the shared heap's blocks).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kxjvm170/kxjvm.hpp"

namespace kx_face_test {

// A fresh home for this process (config with the option list -Xmx128m and
// -Xcheck:jni, data), JAVA_HOME set to the test JDK, CLASSPATH unset. The
// first call decides; returns the home's path.
const std::string& PrepareHome();
std::string LogFile();                  // the JVM log of that home
std::string FixtureJar();               // the jar with kxface.Probe
std::string ModulePath();               // out/libkxjvm170.so of this build
std::string LibraryWithoutTheExport();  // out/libkxrth170.so of this build
// KX_CreateJavaVM of ModulePath(), loaded by the test as a host would.
kx::Vm::CreateFunction OpenModule();

// The process's kx::Vm over the fixture jar, made on first use.
const kx::Vm& TheVm();

// The calling thread's live JNI local references, counted by the JVM
// (JVMTI heap roots of the kind JNI_LOCAL).
int LocalRefCount();
// Whether the JVM offers JVMTI, which LocalRefCount needs.
bool CanCountLocalRefs();
// Whether the JVM's class library has Class.getName, which the face's
// messages take class names from.
bool JvmNamesClasses();

// What a JVM need not have, seen through plain JNI: a class of its class
// library, or a static method of one (by JNI name and signature).
bool ClassLibraryHas(const char* class_name, const char* method = nullptr,
                     const char* signature = nullptr);
// Whether SetObjectArrayElement refuses an element of another class with
// an ArrayStoreException, as JNI has it.
bool JvmChecksArrayStores();

// -Xcheck:jni reports misuse ("WARNING in native method: ...") in the log:
// none must be there (the local reference counter makes some of its own).
void ExpectNoJniWarnings();

// Blocks from the shared library's SharedAlloc not yet freed.
int64_t LiveBlocks();

// A Probe class and instance on the test's thread; no Java exception may be
// pending when a test ends.
class FaceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Probe.seen: what the last echo received, as Java printed it.
  std::string Seen() const { return probe.get_static<std::string>("seen"); }

  kx::Class probe;
  kx::Object object;
};

// Expects statement to throw kx::Error (or a subclass) with that HRESULT
// and bridge code; returns its text.
#define KX_EXPECT_ERROR(statement, type, expected_hresult, expected_code)                        \
  [&]() -> std::string {                                                                         \
    try {                                                                                        \
      statement;                                                                                 \
    } catch (const type& error) {                                                                \
      EXPECT_EQ(static_cast<uint32_t>(error.hresult()), static_cast<uint32_t>(expected_hresult)) \
          << error.what();                                                                       \
      EXPECT_EQ(error.code(), expected_code) << error.what();                                    \
      return error.what();                                                                       \
    } catch (const std::exception& other) {                                                      \
      ADD_FAILURE() << #statement " threw another exception: " << other.what();                  \
      return "<other>";                                                                          \
    }                                                                                            \
    ADD_FAILURE() << #statement " did not throw";                                                \
    return "<none>";                                                                             \
  }()

constexpr uint32_t kFail = 0x80004005u;
constexpr uint32_t kInvalidArgument = 0x80070057u;
constexpr uint32_t kNullPointer = 0x80004003u;

}  // namespace kx_face_test
