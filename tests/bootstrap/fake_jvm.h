// A stand-in for the Java runtime library, built as lib/server/libjvm.so of a
// fake Java home. Its behaviour is chosen per call by the environment variable
// KX_FAKE_JVM:
//   "ok" (or unset)  no JVM runs until JNI_CreateJavaVM, which succeeds
//   "refuse"         JNI_CreateJavaVM says why through the vfprintf hook (as
//                    a JVM does) and returns JNI_EINVAL
//   "refuse-silently" JNI_CreateJavaVM returns JNI_EINVAL and says nothing
//   "abort"          JNI_CreateJavaVM refuses as HotSpot does during its
//                    initialization: it says why through the vfprintf hook
//                    (kFakeJvmAbortOut for standard output, kFakeJvmAbortErr
//                    for standard error), calls the "abort" hook when it is
//                    the last option, and ends the process with status 1
//   "throw"          JNI_CreateJavaVM throws a C++ exception
//   "running"        a JVM runs already (made by someone else)
//   "null-vm"        JNI_GetCreatedJavaVMs reports one JVM with a null pointer
//   "attach-fails"   a JVM runs, but AttachCurrentThread fails
// DestroyJavaVM ends the JVM for good: none is reported afterwards, and a
// DetachCurrentThread after it aborts the process.
// Built without KX_FAKE_JVM_ENTRY_POINTS it has no JNI entry points at all;
// with KX_FAKE_JVM_NO_DEFAULT_ARGS it lacks JNI_GetDefaultJavaVMInitArgs.
// Every build, once loaded, appends a line to the file named by
// KX_FAKE_JVM_MARK (when set), so that a test sees that a copy ever ran.
#pragma once

struct KxFakeJvmStats {
  int create_calls;
  int attach_calls;
  int detach_calls;
  int destroy_calls;
  int option_count;              // of the last JNI_CreateJavaVM
  int version;                   // of the last JNI_CreateJavaVM
  int ignore_unrecognized;       // of the last JNI_CreateJavaVM
  int hooks_with_extra_info;     // "vfprintf", "exit" and "abort" options with a non-null extraInfo
  int abort_last;                // 1 when "abort" is the last option
  int other_extra_info;          // other options with a non-null extraInfo
  char class_path_option[1024];  // the "-Djava.class.path=" option, cut to fit
};

constexpr const char* kFakeJvmAbortOut = "Error occurred during initialization of fake VM\n";
constexpr const char* kFakeJvmAbortErr = "fake VM: on standard error\n";

// Looked up by name in the loaded fake.
using KxFakeJvmStatsFn = KxFakeJvmStats* (*)();
constexpr const char* kFakeJvmStatsName = "KxFakeJvmGetStats";
