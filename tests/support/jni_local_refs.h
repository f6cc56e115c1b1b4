// Counts the JNI local references that the calling thread holds, as the JVM
// itself sees them (JVMTI's heap roots), so that a test can show that a loop of
// calls leaves none behind on a native thread.
#pragma once

#include <jni.h>

namespace kx_test {

// The number of JNI local references of the calling thread, or -1 (with a
// test failure added) when the JVM gives no JVMTI environment.
int LocalRefCount(JNIEnv* env);

}  // namespace kx_test
