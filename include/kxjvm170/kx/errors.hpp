// The exceptions of the kx face, and how bridge failures and pending Java
// exceptions become them.
//
// kx::Error carries the HRESULT of the step that failed and the bridge's
// error code (GetLastErrorCode: 0, or -1001 for a Java exception met by a
// call, field or array method). kx::JavaError is an Error with the code
// -1001; its text is the bridge's last error text, normally the exception's
// toString() (cut to 511 UTF-16 units), in UTF-8. When the face reaches Java
// through the thread's JNIEnv (for the results the bridge has no slot for) it
// makes that text by the same steps as the bridge: the exception is printed
// to the JVM's error output (the module's log), its toString() is read, and
// it is cleared; when toString throws or gives null, the text is the
// exception's class name. No Java exception is left pending after either.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "kxjvm170/ikx_javavm.h"
#include "kxjvm170/kx/text.hpp"

namespace kx {

class Error : public std::runtime_error {
 public:
  Error(const std::string& what, HRESULT hresult, std::int32_t code = 0)
      : std::runtime_error(what), hresult_(hresult), code_(code) {}

  // The HRESULT of the step that failed (0x80004005 for a Java exception).
  HRESULT hresult() const noexcept { return hresult_; }
  // The bridge's error code: -1001 for a Java exception, otherwise 0.
  std::int32_t code() const noexcept { return code_; }

 private:
  HRESULT hresult_;
  std::int32_t code_;
};

class JavaError : public Error {
 public:
  explicit JavaError(const std::string& what, HRESULT hresult = static_cast<HRESULT>(0x80004005u))
      : Error(what, hresult, KX_JAVA_ERROR_CODE) {}
};

namespace detail {

constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT kNullPointer = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT kOutOfMemory = static_cast<HRESULT>(0x8007000Eu);

inline bool failed(HRESULT result) { return result < 0; }

#if defined(__GNUC__)
#define KX_FACE_COLD __attribute__((noinline, cold))
#else
#define KX_FACE_COLD
#endif

inline std::string hresult_text(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
  return text;
}

// The text of a bridge string in UTF-8; releases the string.
inline std::string take_text(IKX_String* text) {
  if (text == nullptr) return std::string();
  const char16_t* units = nullptr;
  std::string out;
  if (text->GetText(&units) >= 0 && units != nullptr) {
    std::size_t count = 0;
    while (units[count] != 0) ++count;
    out = utf16_to_utf8(units, count);
  }
  text->Release();
  return out;
}

[[noreturn]] KX_FACE_COLD inline void throw_error(const std::string& what, HRESULT result) {
  throw Error("kx: " + what, result);
}

// Throws what the bridge recorded for its failed call (result).
[[noreturn]] KX_FACE_COLD inline void throw_bridge_error(IKX_JavaVM* bridge, HRESULT result) {
  std::int32_t code = 0;
  IKX_String* text = nullptr;
  if (bridge->GetLastErrorCode(&code) < 0 || bridge->GetLastErrorText(&text) < 0) {
    throw Error("kx: the bridge call failed with " + hresult_text(result), result);
  }
  std::string what = take_text(text);
  if (code == KX_JAVA_ERROR_CODE) throw JavaError(what, result);
  throw Error(what, result, code);
}

inline void check(IKX_JavaVM* bridge, HRESULT result) {
  if (failed(result)) throw_bridge_error(bridge, result);
}

// Throws the bridge's failed FindClass as the Java error it is (the bridge
// records NoClassDefFoundError and the like with code 0).
[[noreturn]] KX_FACE_COLD inline void throw_class_not_found(IKX_JavaVM* bridge, HRESULT result) {
  IKX_String* text = nullptr;
  if (bridge->GetLastErrorText(&text) < 0) {
    throw JavaError("kx: the class was not found (" + hresult_text(result) + ")", result);
  }
  throw JavaError(take_text(text), result);
}

// Class.getName() of ref's class ("java.lang.Integer", "[C"); empty when it
// cannot be read. Leaves no exception pending.
inline std::string class_name(JNIEnv* env, jobject ref) {
  std::string name;
  jclass cls = env->GetObjectClass(ref);
  jclass class_class = cls != nullptr ? env->GetObjectClass(cls) : nullptr;
  jmethodID get_name =
      class_class != nullptr ? env->GetMethodID(class_class, "getName", "()Ljava/lang/String;")
                             : nullptr;
  auto text = get_name != nullptr && !env->ExceptionCheck()
                  ? static_cast<jstring>(env->CallObjectMethod(cls, get_name))
                  : nullptr;
  if (text != nullptr && !env->ExceptionCheck()) {
    const jsize count = env->GetStringLength(text);
    std::u16string units(static_cast<std::size_t>(count), u'\0');
    env->GetStringRegion(text, 0, count, reinterpret_cast<jchar*>(units.data()));
    name = utf16_to_utf8(units.data(), units.size());
  }
  env->ExceptionClear();
  for (jobject made : {static_cast<jobject>(text), static_cast<jobject>(class_class),
                       static_cast<jobject>(cls)}) {
    if (made != nullptr) env->DeleteLocalRef(made);
  }
  return name;
}

// Stores the bridge's text for the pending exception, which is cleared; the
// same steps as the bridge's own exception check. False when none is pending.
inline bool take_pending_exception(JNIEnv* env, std::string* out) {
  jthrowable exception = env->ExceptionOccurred();
  if (exception == nullptr) return false;
  env->ExceptionDescribe();
  // It clears the exception, as JNI says, but not in every JVM; the calls
  // below must not meet it pending.
  env->ExceptionClear();
  constexpr jsize kMaxUnits = 511;  // the bridge's record holds 511 units
  char16_t units[kMaxUnits];
  jsize count = -1;
  if (jclass throwable = env->FindClass("java/lang/Throwable")) {
    jmethodID to_string = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
    if (to_string != nullptr) {
      auto text = static_cast<jstring>(env->CallObjectMethod(exception, to_string));
      if (text != nullptr && !env->ExceptionCheck()) {
        const jsize length = env->GetStringLength(text);
        const jsize copied = length < kMaxUnits ? length : kMaxUnits;
        env->GetStringRegion(text, 0, copied, reinterpret_cast<jchar*>(units));
        if (!env->ExceptionCheck()) {
          // The record's text ends at the first U+0000.
          for (count = 0; count < copied && units[count] != 0;) ++count;
        }
      }
      if (text != nullptr) env->DeleteLocalRef(text);
    }
    env->DeleteLocalRef(throwable);
  }
  env->ExceptionClear();
  if (count >= 0) {
    *out = utf16_to_utf8(units, static_cast<std::size_t>(count));
  } else {
    // toString threw or gave null: the class still says what went wrong.
    *out = class_name(env, exception);
    if (out->empty()) *out = "KXJava Unknown Exception";
  }
  env->DeleteLocalRef(exception);
  return true;
}

// Throws the pending Java exception as a JavaError, or what as an Error when
// none is pending.
[[noreturn]] KX_FACE_COLD inline void throw_pending(JNIEnv* env, const char* what) {
  std::string text;
  if (!take_pending_exception(env, &text)) throw_error(what, kFail);
  throw JavaError(text);
}

}  // namespace detail
}  // namespace kx
