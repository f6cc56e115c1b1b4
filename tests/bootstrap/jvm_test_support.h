// Small helpers for the suites that run the real JVM inside the test process.
#pragma once

#include <jni.h>

#include <string>

#include "tests/module/module_test_support.h"

namespace kx_bootstrap_test {

// The calling thread's environment as the module registry holds it.
JNIEnv* RegisteredEnv();

// Options of the runtime branch for a test JVM: the defaults plus JNI checks.
void WriteCheckedOptions(const kx_module_test::TestHome& home);

// A JVM made by the host itself, before the module is asked: the test JDK's
// runtime library loaded by its full path.
JavaVM* StartHostJvm();

// Thread.currentThread() of the calling thread, as a global reference.
jobject CurrentJavaThread(JNIEnv* env);
bool IsAlive(JNIEnv* env, jobject thread);

}  // namespace kx_bootstrap_test
