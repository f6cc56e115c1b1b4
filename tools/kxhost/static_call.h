// Calling a static Java method named on the command line.
//
// The bridge's static call slots cover void, boolean and object results
// (CallStaticVoidMethod, CallStaticBooleanMethod, CallStaticObjectMethod);
// those calls go through the bridge, their variadic arguments built with
// their exact promoted C types. The bridge's other typed slots call instance
// methods only, so for int, long, double, ... results (and for more
// arguments than the variadic forms are built for) the call is made on the
// thread's JNIEnv that the bridge hands out, with CallStatic<Type>MethodA.
#pragma once

#include <string>
#include <vector>

#include "kxjvm170/ikx_javavm.h"
#include "tools/kxhost/call_arguments.h"
#include "tools/kxhost/jni_signature.h"

namespace kxhost {

// Argument lists up to this length go through the bridge's variadic slots.
constexpr size_t kMaxVariadicArguments = 4;

struct StaticCall {
  jclass cls = nullptr;
  jmethodID method = nullptr;  // looked up beforehand (FindStaticMethod)
  std::string name;
  std::string signature_text;  // as given, e.g. "(II)I"
  MethodSignature signature;   // its parsed form
};

// Makes the String arguments, calls, and formats the result as Java would
// print it (*result is empty for void). False with *error holding the Java
// exception's text (its stack trace already printed) or the bridge's error.
bool CallStaticMethod(IKX_JavaVM* vm, JNIEnv* env, const StaticCall& call,
                      std::vector<CallArgument> arguments, std::string* result, std::string* error);

}  // namespace kxhost
