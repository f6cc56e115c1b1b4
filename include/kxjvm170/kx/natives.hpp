// Java native methods implemented by C++ functions, with their signatures
// deduced from the C++ types:
//
//   int add(int a, int b) { return a + b; }
//   constexpr auto shout = [](std::string text) { return text + "!"; };
//   cls.register_natives({kx::native<&add>("add"), kx::native<+shout>("shout")});
//
// for `static native int add(int a, int b)` and `native String shout(String
// text)` (static or not: the object a native is called on is not passed).
// A lambda must not capture: JNI calls a plain function.
// Parameters and results: the deduced types of calls (primitives, plain C++
// integers and char, text as std::string, std::vector of primitives and of
// std::string, kx::Ref<Tag> of a class tag), and with a signature given,
// kx::native<&f>("name", kx::sig("(Ljava/lang/Object;)V")), also kx::Object
// and kx::Class (a kx::Object result only where Java declares Object: a
// typed result is a kx::Ref<Tag>). Objects received or made are local
// references of the call: they go when it returns, so keep one with
// global(); one used after the call is a kx::Error. On a thread that Java
// started, a native that takes or makes objects has a bridge object of its
// own for the length of the call.
// A C++ exception thrown by the function becomes a Java one:
// std::invalid_argument an IllegalArgumentException, std::out_of_range an
// IndexOutOfBoundsException, std::bad_alloc an OutOfMemoryError, a
// kx::Error for a value that does not fit an IllegalArgumentException,
// anything else a RuntimeException, each with what() as its message. A Java string
// that is null arrives as an empty one.
#pragma once

#include <atomic>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kx {

// One native method for Class::register_natives.
struct NativeMethod {
  const char* name;
  const char* signature;
  void* function;
  // Where a native that takes or makes objects finds the module that
  // registered it; null for the others.
  std::atomic<detail::CreateFunction>* module;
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
template <typename T>
struct NativeType<T, Shape::kObject> {
  using type = jobject;
};
template <typename T>
struct NativeType<T, Shape::kClass> {
  using type = jclass;
};
template <>
struct NativeType<void, Shape::kVoid> {
  using type = void;
};

// kx::Object, kx::Class and kx::Ref<Tag>: they need the thread's context.
template <typename T>
inline constexpr bool kNativeObject = kShape<T> == Shape::kObject || kShape<T> == Shape::kClass;

template <typename T>
inline constexpr bool kNativeType = kShape<T> == Shape::kPrimitive ||
                                    (kShape<T> == Shape::kText && std::is_same_v<T, std::string>) ||
                                    kShape<T> == Shape::kPrimitiveArray ||
                                    kShape<T> == Shape::kTextArray || kNativeObject<T>;

// Whether Java may hand a value of the signature's type to a parameter of
// type A: as a call's result would be read, and a tagged object exactly as
// its tag (nothing checks it at run time).
template <typename A>
bool fits_native_parameter(std::string_view type) {
  if constexpr (kShape<A> == Shape::kObject && kDeduced<A>) {
    return type == JavaType<A>::code.chars;
  } else {
    return fits_result<A>(type);
  }
}

// Whether a result of type R may be handed to Java as the signature's type.
// The JVM does not check what a native returns, so an untyped kx::Object
// goes only where Java declares Object.
template <typename R>
bool fits_native_result(std::string_view type) {
  constexpr std::string_view kAnyObject = "Ljava/lang/Object;";
  if constexpr (kShape<R> == Shape::kVoid) {
    return type == "V";
  } else if constexpr (kShape<R> == Shape::kObject && kDeduced<R>) {
    return type == JavaType<R>::code.chars || type == kAnyObject;
  } else if constexpr (kShape<R> == Shape::kObject) {
    return type == kAnyObject;
  } else if constexpr (kShape<R> == Shape::kClass) {
    return type == "Ljava/lang/Class;" || type == kAnyObject;
  } else {
    return fits_argument<R>(type);
  }
}

// The first problem of a native's signature for R and A..., or null.
template <typename R, typename... A>
const char* native_signature_problem(std::string_view signature) {
  if (signature.empty() || signature[0] != '(') return "does not start with '('";
  signature.remove_prefix(1);
  std::string_view type;
  const bool fits[] = {true, (take_type(&signature, &type) && fits_native_parameter<A>(type))...};
  for (bool each : fits) {
    if (!each) return "does not fit the parameter types";
  }
  if (signature.empty() || signature[0] != ')') return "does not fit the number of parameters";
  signature.remove_prefix(1);
  if (signature != "V" && (!take_type(&signature, &type) || !signature.empty())) {
    return "has no valid result type";
  }
  return fits_native_result<R>(signature == "V" ? signature : type)
             ? nullptr
             : "does not fit the result type (a kx::Object result must be declared Object; "
               "return a kx::Ref<Tag> for a class of its own)";
}

// The context of one native call, for natives that take or make objects
// (native_context).
template <bool Objects>
class NativeScope {
 public:
  explicit NativeScope(const std::atomic<CreateFunction>&) noexcept {}
  Context* context() const noexcept { return nullptr; }
};

template <>
class NativeScope<true> {
 public:
  explicit NativeScope(const std::atomic<CreateFunction>& module) {
    const CreateFunction create = module.load(std::memory_order_acquire);
    if (create == nullptr) {
      throw_error("the native was not registered through kx::Class::register_natives", kFail);
    }
    context_ = native_context(create);
  }
  NativeScope(const NativeScope&) = delete;
  NativeScope& operator=(const NativeScope&) = delete;
  ~NativeScope() { end_native_context(context_); }
  Context* context() const noexcept { return context_; }

 private:
  Context* context_;
};

template <typename T>
T from_native(Context* context, JNIEnv* env, typename NativeType<T>::type value) {
  if constexpr (kNativeObject<T>) {
    // A reference of its own: not every JVM lets a native delete a parameter's.
    if (value == nullptr) return T();
    jobject own = env->NewLocalRef(value);
    if (own == nullptr) throw_pending(env, "no local reference could be made");
    return Access::make<T>(context, own);
  } else if constexpr (kShape<T> == Shape::kPrimitive) {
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

// A String[] for a native's result: the call may have no context, so the
// class is looked up here.
inline jobjectArray new_native_string_array(JNIEnv* env, const std::vector<std::string>& texts) {
  jclass string_class = env->FindClass("java/lang/String");
  if (string_class == nullptr) throw_pending(env, "java.lang.String was not found");
  OwnedRef class_guard(env, string_class);
  return new_string_array(env, string_class, texts);
}

template <typename T>
typename NativeType<T>::type to_native(JNIEnv* env, T value) {
  if constexpr (kNativeObject<T>) {
    if (!value) return nullptr;
    Access::local_ref(value);  // throws when it is another thread's
    return static_cast<typename NativeType<T>::type>(value.release());
  } else if constexpr (kShape<T> == Shape::kPrimitive) {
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
  static constexpr bool kObjects = (kNativeObject<Plain<R>> || ... || kNativeObject<Plain<A>>);
  static inline std::atomic<CreateFunction> module{nullptr};

  static Result JNICALL call(JNIEnv* env, jobject, typename NativeType<Plain<A>>::type... args) {
    try {
      const NativeScope<kObjects> scope(module);
      if constexpr (std::is_void_v<R>) {
        F(from_native<Plain<A>>(scope.context(), env, args)...);
      } else {
        return to_native<Plain<R>>(env, F(from_native<Plain<A>>(scope.context(), env, args)...));
      }
    } catch (...) {
      throw_into_java(env);
    }
    if constexpr (!std::is_void_v<R>) return Result{};
  }

  static NativeMethod method(const char* name, const char* signature) {
    return NativeMethod{name, signature, reinterpret_cast<void*>(&call),
                        kObjects ? &module : nullptr};
  }
};

template <auto F, typename = FunctionOf<F>>
struct NativeSignature;
template <auto F, typename R, typename... A>
struct NativeSignature<F, R (*)(A...)> {
  static constexpr bool deduced = (std::is_void_v<R> || kDeduced<Plain<R>>) && (kDeduced<A> && ...);
  static const char* text() {
    if constexpr (deduced) {
      return kMethodSignature<Plain<R>, Plain<A>...>.chars;
    } else {
      return nullptr;
    }
  }
  static const char* problem(const char* signature) {
    return native_signature_problem<Plain<R>, Plain<A>...>(signature);
  }
};

}  // namespace detail

// F: a function (or a lambda without captures, as +lambda) whose
// parameters and result are of the types above; name: the Java method.
template <auto F>
NativeMethod native(const char* name) {
  static_assert(detail::Function<detail::FunctionOf<F>>::fits,
                "kx: a native's parameters and result must be primitives, plain C++ integers, "
                "char, std::string, std::vector of primitives or of std::string, kx::Ref<Tag>, "
                "kx::Object or kx::Class");
  static_assert(!detail::Function<detail::FunctionOf<F>>::fits ||
                    detail::NativeSignature<F>::deduced,
                "kx: a native that takes or returns kx::Object or kx::Class needs its "
                "signature: kx::native<&f>(\"name\", kx::sig(\"(Ljava/lang/Object;)V\"))");
  return detail::NativeThunk<F>::method(name, detail::NativeSignature<F>::text());
}

// The same with the signature given; throws kx::Error where it does not fit
// F's types.
template <auto F>
NativeMethod native(const char* name, Sig signature) {
  static_assert(detail::Function<detail::FunctionOf<F>>::fits,
                "kx: a native's parameters and result must be primitives, plain C++ integers, "
                "char, std::string, std::vector of primitives or of std::string, kx::Ref<Tag>, "
                "kx::Object or kx::Class");
  if (const char* problem = detail::NativeSignature<F>::problem(signature.c_str())) {
    detail::throw_error(std::string("the signature ") + signature.c_str() + " of native " + name +
                            " " + problem,
                        detail::kInvalidArgument);
  }
  return detail::NativeThunk<F>::method(name, signature.c_str());
}

inline void Class::register_natives(std::initializer_list<NativeMethod> methods) const {
  if (ref_ == nullptr) detail::throw_error("the kx::Class is null", detail::kNullPointer);
  detail::Context* context = owner();
  JNIEnv* env = context->env;
  std::vector<JNINativeMethod> table;
  for (const NativeMethod& method : methods) {
    if (method.module != nullptr) method.module->store(context->create, std::memory_order_release);
    table.push_back(JNINativeMethod{const_cast<char*>(method.name),
                                    const_cast<char*>(method.signature), method.function});
  }
  if (env->RegisterNatives(static_cast<jclass>(ref_), table.data(),
                           static_cast<jint>(table.size())) != JNI_OK) {
    detail::throw_pending(env, "the native methods could not be registered");
  }
}

}  // namespace kx
