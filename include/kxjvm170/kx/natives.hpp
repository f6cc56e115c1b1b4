// Java native methods implemented by C++ functions, with their signatures
// deduced from the C++ types:
//
//   int add(int a, int b) { return a + b; }
//   constexpr auto shout = [](std::string text) { return text + "!"; };
//   cls.register_natives({kx::native<&add>("add"), kx::native<+shout>("shout")});
//
// for `static native int add(int a, int b)` and `native String shout(String
// text)` (static or not: the object a native is called on is not passed).
// Parameters and results: the deduced types of calls (primitives, plain C++
// integers and char, text as std::string, std::vector of primitives and of
// std::string). A C++ exception thrown by the function becomes a Java one:
// std::invalid_argument an IllegalArgumentException, std::out_of_range an
// IndexOutOfBoundsException, std::bad_alloc an OutOfMemoryError, a
// kx::Error for a value that does not fit an IllegalArgumentException,
// anything else a RuntimeException, each with what() as its message. A Java string
// that is null arrives as an empty one.
#pragma once

#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace kx {

// One native method for Class::register_natives.
struct NativeMethod {
  const char* name;
  const char* signature;
  void* function;
};

namespace detail {

// The JNI type of a native's parameter or result of C++ type T.
template <typename T, Shape = kShape<T>>
struct NativeType;
template <typename T>
struct NativeType<T, Shape::kPrimitive> {
  using type = typename JavaType<T>::jni_type;
};
template <typename T>
struct NativeType<T, Shape::kText> {
  using type = jstring;
};
template <typename T>
struct NativeType<T, Shape::kPrimitiveArray> {
  using type = typename JavaType<typename JavaType<T>::element>::array_type;
};
template <typename T>
struct NativeType<T, Shape::kTextArray> {
  using type = jobjectArray;
};
template <>
struct NativeType<void, Shape::kVoid> {
  using type = void;
};

template <typename T>
inline constexpr bool kNativeType = kShape<T> == Shape::kPrimitive ||
                                    (kShape<T> == Shape::kText && std::is_same_v<T, std::string>) ||
                                    kShape<T> == Shape::kPrimitiveArray ||
                                    kShape<T> == Shape::kTextArray;

template <typename T>
T from_native(JNIEnv* env, typename NativeType<T>::type value) {
  if constexpr (kShape<T> == Shape::kPrimitive) {
    return from_java<T>(value);
  } else if constexpr (kShape<T> == Shape::kText) {
    return value != nullptr ? read_string(env, value) : std::string();
  } else if constexpr (kShape<T> == Shape::kPrimitiveArray) {
    if (value == nullptr) return T();
    return read_primitive_array<typename JavaType<T>::element>(env, value);
  } else {
    return value != nullptr ? read_string_array(env, value) : T();
  }
}

inline jobjectArray new_native_string_array(JNIEnv* env, const std::vector<std::string>& texts) {
  jclass string_class = env->FindClass("java/lang/String");
  if (string_class == nullptr) throw_pending(env, "java.lang.String was not found");
  OwnedRef class_guard(env, string_class);
  auto array = env->NewObjectArray(array_length(texts.size()), string_class, nullptr);
  if (array == nullptr) throw_pending(env, "no Java array could be made");
  OwnedRef owner(env, array);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    jstring text = new_string(env, std::string_view(texts[i]));
    env->SetObjectArrayElement(array, static_cast<jsize>(i), text);
    env->DeleteLocalRef(text);
  }
  owner.release();
  return array;
}

template <typename T>
typename NativeType<T>::type to_native(JNIEnv* env, const T& value) {
  if constexpr (kShape<T> == Shape::kPrimitive) {
    return to_java<typename JavaType<T>::jni_type>(value);
  } else if constexpr (kShape<T> == Shape::kText) {
    return new_string(env, std::string_view(value));
  } else if constexpr (kShape<T> == Shape::kPrimitiveArray) {
    return static_cast<typename NativeType<T>::type>(new_primitive_array(env, value));
  } else {
    return new_native_string_array(env, value);
  }
}

// Throws the C++ exception in flight as a Java one on env's thread.
inline void throw_into_java(JNIEnv* env) noexcept {
  const char* name = "java/lang/RuntimeException";
  std::string what = "a C++ exception";
  try {
    throw;
  } catch (const std::invalid_argument& e) {
    name = "java/lang/IllegalArgumentException";
    what = e.what();
  } catch (const std::out_of_range& e) {
    name = "java/lang/IndexOutOfBoundsException";
    what = e.what();
  } catch (const std::bad_alloc& e) {
    name = "java/lang/OutOfMemoryError";
    what = e.what();
  } catch (const Error& e) {
    if (e.code() != KX_JAVA_ERROR_CODE && e.hresult() == kInvalidArgument) {
      name = "java/lang/IllegalArgumentException";
    }
    what = e.what();
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  env->ExceptionClear();  // a conversion's exception gives way to the C++ one
  jclass cls = env->FindClass(name);
  if (cls == nullptr) return;  // FindClass left its own error pending
  env->ThrowNew(cls, what.c_str());
  env->DeleteLocalRef(cls);
}

// A function pointer's type without its noexcept.
template <typename F>
struct Plainly {
  using type = F;
};
template <typename R, typename... A>
struct Plainly<R (*)(A...) noexcept> {
  using type = R (*)(A...);
};
template <auto F>
using FunctionOf = typename Plainly<decltype(F)>::type;

template <typename F>
struct Function {
  static constexpr bool fits = false;
};
template <typename R, typename... A>
struct Function<R (*)(A...)> {
  static constexpr bool fits =
      (std::is_void_v<R> || kNativeType<Plain<R>>) && (kNativeType<Plain<A>> && ...);
};

template <auto F, typename = FunctionOf<F>>
struct NativeThunk;
template <auto F, typename R, typename... A>
struct NativeThunk<F, R (*)(A...)> {
  using Result = typename NativeType<Plain<R>>::type;

  static Result JNICALL call(JNIEnv* env, jobject, typename NativeType<Plain<A>>::type... args) {
    try {
      if constexpr (std::is_void_v<R>) {
        F(from_native<Plain<A>>(env, args)...);
      } else {
        return to_native<Plain<R>>(env, F(from_native<Plain<A>>(env, args)...));
      }
    } catch (...) {
      throw_into_java(env);
    }
    if constexpr (!std::is_void_v<R>) return Result{};
  }
};

template <auto F, typename = FunctionOf<F>>
struct NativeSignature;
template <auto F, typename R, typename... A>
struct NativeSignature<F, R (*)(A...)> {
  static constexpr auto text = kMethodSignature<Plain<R>, Plain<A>...>;
};

}  // namespace detail

// F: a function (or a lambda without captures, as +lambda) whose
// parameters and result are of the types above; name: the Java method.
template <auto F>
NativeMethod native(const char* name) {
  static_assert(detail::Function<detail::FunctionOf<F>>::fits,
                "kx: a native's parameters and result must be primitives, plain C++ integers, "
                "char, std::string or std::vector of primitives or of std::string");
  return NativeMethod{name, detail::NativeSignature<F>::text.chars,
                      reinterpret_cast<void*>(&detail::NativeThunk<F>::call)};
}

inline void Class::register_natives(std::initializer_list<NativeMethod> methods) const {
  if (ref_ == nullptr) detail::throw_error("the kx::Class is null", detail::kNullPointer);
  JNIEnv* env = owner()->env;
  std::vector<JNINativeMethod> table;
  for (const NativeMethod& method : methods) {
    table.push_back(JNINativeMethod{const_cast<char*>(method.name),
                                    const_cast<char*>(method.signature), method.function});
  }
  if (env->RegisterNatives(static_cast<jclass>(ref_), table.data(),
                           static_cast<jint>(table.size())) != JNI_OK) {
    detail::throw_pending(env, "the native methods could not be registered");
  }
}

}  // namespace kx
