// Small steps of the host's Java work, each through the bridge: class lookup,
// the last error's text, the text of a Java object, static method lookup.
// Failures come back as one-line texts for the caller to print.
#pragma once

#include <string>

#include "kxjvm170/ikx_javavm.h"
#include "tools/kxhost/bridge_refs.h"

namespace kxhost {

// "a.b.C" and "a/b/C" both give "a/b/C", the form FindClass takes.
std::string SlashedClassName(const std::string& name);

// The text of the bridge's last error record, or a note that there is none.
std::string LastErrorText(IKX_JavaVM* vm);

// The class through JNI's FindClass (which initialises it); a failure
// leaves no exception pending and gives its text in *error.
bool FindJavaClass(IKX_JavaVM* vm, const std::string& name, LocalRef<jclass>* out,
                   std::string* error);

// The calling thread's environment from the bridge (GetJNIEnv).
JNIEnv* ThreadEnv(IKX_JavaVM* vm, std::string* error);

// The static method, looked up quietly: a missing method (or a class whose
// initialisation fails) gives *error and leaves no exception pending.
bool FindStaticMethod(IKX_JavaVM* vm, JNIEnv* env, jclass cls, const std::string& name,
                      const std::string& signature, jmethodID* out, std::string* error);

// The text of a Java string through the bridge's GetString.
bool JavaStringText(IKX_JavaVM* vm, jstring text, std::string* out);

// "null" for null, the text of a String, else what toString() gives (called
// through the bridge's CallObjectMethod on java/lang/Object).
bool JavaObjectText(IKX_JavaVM* vm, jobject object, std::string* out, std::string* error);

// The pending exception's toString() text, after printing its stack trace
// when describe is set (as the bridge does for its own calls); clears it.
// Empty when no exception is pending.
std::string TakeJavaException(IKX_JavaVM* vm, JNIEnv* env, bool describe);

}  // namespace kxhost
