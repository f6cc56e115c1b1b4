// Threads whose life with the JVM the module does not lead.
//
// A host may call DetachCurrentThread through the JavaVM it reached from the
// bridge's environment; the thread's cached environment is then freed
// memory. The JVM tells of every thread's detach through a JVMTI ThreadEnd
// event on the ending thread: the watch clears that thread's cached
// environment and marks it, and the thread's next bridge call drops the
// stale attachment and attaches it again. The call path itself checks
// nothing more. A JVM that offers no JVMTI environment is not watched.
//
// The child of a fork has none of the JVM's threads, and a call into the JVM
// there would wait for them for good: in the child (POSIX) InForkedChild is
// set and the forking thread's cached environment cleared, so that every
// bridge call that needs the JVM fails (see kForkedChildText).
#pragma once

#include <jni.h>

// Once per process (later calls return at once), from the first thread
// whose environment the bridge looks up.
void WatchHostDetaches(JNIEnv* env);

// Whether the JVM detached the calling thread since its attachment was last
// made or confirmed; clears the mark.
bool TakeDetachedByJvm();

// The last error of a bridge call in a forked child.
constexpr char16_t kForkedChildText[] =
    u"KXJava Exception JNI Environment not available in a forked child process";
