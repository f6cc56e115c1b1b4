// A JVM that the test host starts itself, as a Java host would have, before
// the module joins it. Its own class path does not hold the fixture jar;
// CLASSPATH (and so the module's configured class path) does.
#pragma once

#include <jni.h>

namespace kx_bridge_test {

// Prepares the home, starts the JVM through libjvm.so once per process and
// sets CLASSPATH to the fixture jar followed by an empty entry.
JNIEnv* StartHostJvm();

}  // namespace kx_bridge_test
