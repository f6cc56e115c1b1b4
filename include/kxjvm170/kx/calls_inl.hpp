// The bodies of the kx face (included at the end of kxjvm170/kxjvm.hpp);
// the value conversions are in kx/values_inl.hpp, kx::Vm in kx/vm_inl.hpp.
//
// Calls go through the bridge's slot for their result type: the instance
// slots for every result but char, the static slots for void, boolean and
// object results, GetStaticIntField and GetStaticShortField, the byte array
// slots. The rest (static calls of the other results, instance char calls,
// other fields) go through the thread's JNIEnv from GetJNIEnv, and a Java
// exception met there becomes the same JavaError the bridge would give.
#pragma once

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kx {
namespace detail {

// ---- Handles --------------------------------------------------------------

struct Access {
  // Hands ref over without making a new reference: the Object deletes it in reset(), so the caller
  // must not delete it afterwards. The same holds for make() and class_().
  static Object object(Context* context, jobject ref) noexcept { return Object(context, ref); }
  // An Object, Class or Ref of ref.
  template <typename R>
  static R make(Context* context, jobject ref) noexcept {
    return R(context, ref);
  }
  static Class class_(Context* context, jobject ref) noexcept { return Class(context, ref); }
  // Takes over ref, which must already be a global reference, since Global::reset() gives it to
  // the bridge's DeleteGlobalRef. create is kept so that whichever thread uses the Global later
  // can find its own context.
  static Global global(CreateFunction create, jobject ref, bool is_class) noexcept {
    return Global(create, ref, is_class);
  }
  // Gives write access through a const Object, so a class check made while passing an argument can
  // be remembered in the caller's own handle.
  static jclass& verified(const Object& object) noexcept { return object.verified_; }
  // Goes through owner(), so asking for the context also throws on a foreign thread or once the
  // context has ended.
  static Context* context(const Object& object) { return object.owner(); }
  // An Object's reference as an argument of a call on the calling thread,
  // which must be the object's own.
  static jobject local_ref(const Object& object) {
    // Null is answered before owner() is asked, because an empty Object may have no context at
    // all. Such an Object can therefore be passed as a Java null from whichever thread holds it.
    if (object.ref_ == nullptr) return nullptr;
    object.owner();  // throws on another thread
    return object.ref_;
  }
};

template <typename R>
R never() {
  std::abort();  // only in bodies that a failed static_assert already rejected
}

[[noreturn]] KX_FACE_COLD inline void throw_context_ended() {
  throw_error("a kx::Object was used after its thread ended or, if a native method received "
              "or made it, after that method returned (keep it with global())",
              kFail);
}

[[noreturn]] KX_FACE_COLD inline void throw_wrong_thread() {
  throw_error("a kx::Object or kx::Class was used on a thread other than the one that made it",
              kFail);
}


// The thread's JNIEnv as the bridge hands it out (which also clears an
// exception that someone left pending).
inline JNIEnv* fresh_env(Context* context) {
  JNIEnv* env = nullptr;
  // Since this call clears a pending exception, code that still has to look at one, such as
  // construct_object after NewObject, uses context->env instead.
  const HRESULT result = context->bridge->GetJNIEnv(&env);
  // A call that succeeds but leaves env null is treated as a failure too, so callers can use the
  // result without a check.
  if (failed(result) || env == nullptr) throw_bridge_error(context->bridge, result);
  return env;
}

}  // namespace detail
}  // namespace kx

#include "kxjvm170/kx/values_inl.hpp"

namespace kx {
namespace detail {

// ---- Compile-time checks ------------------------------------------------------

template <typename... A>
struct CheckArguments {
  static constexpr bool sig_first = (!kIsSig<Plain<A>> && ...);
  // The checks are chained through !sig_first below: when a misplaced kx::sig has already been
  // reported, the second assertion stays quiet and the user sees one message for one mistake.
  static_assert(sig_first, "kx: kx::sig(...) goes right after the method or field name");
  static constexpr bool passable = (kPassable<A> && ...);
  static_assert(!sig_first || passable,
                "kx: an argument's C++ type cannot be passed to Java; use bool, an integer "
                "type, char, char16_t, float, double, text (std::string, std::string_view, "
                "const char*), std::vector of those, std::vector<std::uint8_t>, kx::Object, "
                "kx::Class, kx::Global or nullptr");
  // Callers test ok with if constexpr before they touch the call machinery, so a rejected type
  // gives the message above and not a cascade of template errors from deeper down.
  static constexpr bool ok = sig_first && passable;
};

template <typename R>
struct CheckResult {
  static_assert(kReturnable<R>,
                "kx: this C++ type cannot be a Java result; use void, bool, an integer type, "
                "char, char16_t, float, double, std::string, std::optional<std::string>, "
                "std::vector of those, std::vector<std::uint8_t>, kx::Object or kx::Class "
                "(a std::string_view or char pointer would outlive its text)");
  static constexpr bool ok = kReturnable<R>;
};

template <typename T>
struct CheckField {
  static_assert(!std::is_void_v<T>, "kx: a field cannot be void");
  // CheckResult alone would let void through, since void is a valid method result; a field needs
  // both conditions.
  static constexpr bool ok = !std::is_void_v<T> && CheckResult<T>::ok;
};

// A call whose signature is made from its types.
template <typename R, typename... A>
struct CheckDeduced {
  // Each later assertion is guarded by base, so a type that cannot be passed or returned at all is
  // reported as that, not as one whose Java type is merely not deduced. With no arguments the
  // folds are true, which is how get() uses this for a lone field type.
  static constexpr bool base = CheckResult<R>::ok && CheckArguments<A...>::ok;
  static_assert(!base || kDeduced<R>,
                "kx: the Java type of this result is not deduced from its C++ type (only void, "
                "bool, std::int8_t, char16_t, std::int16_t, int, std::int64_t, float, double "
                "and text are); give the signature with kx::sig(\"...\") after the name");
  static_assert(!base || !kDeduced<R> || (kDeduced<A> && ...),
                "kx: the Java type of an argument is not deduced from its C++ type (only bool, "
                "std::int8_t, char16_t, std::int16_t, int, std::int64_t, float, double and text "
                "are); give the signature with kx::sig(\"...\") after the name");
  static constexpr bool ok = base && kDeduced<R> && (kDeduced<A> && ...);
};

template <typename R, typename... A>
struct CheckExplicit {
  static constexpr bool ok = CheckResult<R>::ok && CheckArguments<A...>::ok;
};

// Refuses an explicit signature that does not fit the C++ types: JNI would
// read the arguments by the signature's types.
template <typename R, typename... A>
void check_signature(const Sig& signature, bool constructor) {
  const char* text = signature.c_str();
  if (text == nullptr) throw_error("a null signature", kInvalidArgument);
  // The text that last fitted these C++ types on this thread: the same text
  // again (compared in full) needs no parsing.
  thread_local std::string fitted[2];
  // Two slots, because the two forms follow different rules: a constructor may be written "(I)" as
  // well as "(I)V", so a text accepted for one must not count as accepted for the other. The array
  // exists once per thread and per combination of R and A, so a hit also means the same C++ types.
  std::string& last = fitted[constructor ? 1 : 0];
  // The empty test keeps an empty signature from matching a slot that has never been filled; it
  // goes on to signature_problem instead.
  if (!last.empty() && std::strcmp(last.c_str(), text) == 0) return;
  if (const char* problem = signature_problem<R, A...>(text, constructor)) {
    throw_error(std::string("the signature \"") + text + "\" " + problem, kInvalidArgument);
  }
  // Stored only after the text has passed, so a refused signature is parsed and refused again on
  // the next call.
  last = text;
}

template <typename T, bool Setting>
void check_field_signature(const Sig& signature) {
  if (signature.c_str() == nullptr) throw_error("a null signature", kInvalidArgument);
  // Setting tells field_problem whether the value is written or read; get() passes false and set()
  // passes true. Unlike method signatures, field signatures are parsed each time.
  if (const char* problem = field_problem<T, Setting>(signature.c_str())) {
    throw_error(std::string("the field signature \"") + signature.c_str() + "\" " + problem,
                kInvalidArgument);
  }
}

// ---- Arguments ------------------------------------------------------------------

// One argument as JNI takes it, whatever its C++ type: vararg() for the
// bridge's variadic slots, value() for the JNIEnv's jvalue arrays. Text and
// arrays are made for the call and deleted with the argument; handles lend
// their reference. declared: the argument's type in the signature (needed
// only for an object array, whose element class it names).
template <typename A>
class Passed {
  using Type = JavaType<Plain<A>>;
  static constexpr Shape kind = kShape<A>;

 public:
  // If make() throws, the destructor does not run. That loses nothing, because own() is the last
  // step of each branch that creates a reference, so a failed conversion has not yet stored one.
  Passed(Context* context, const A& arg, std::string_view declared) : env_(context->env) {
    make(context, arg, declared);
  }
  // with_passed moves each argument from a temporary into its tuple. Ownership moves along with
  // it: without clearing owned_ in the source, the temporary's destructor would delete the
  // reference before the call used it.
  Passed(Passed&& other) noexcept
      : env_(other.env_), value_(other.value_), owned_(other.owned_), handle_(other.handle_) {
    other.owned_ = false;
  }
  Passed(const Passed&) = delete;
  Passed& operator=(const Passed&) = delete;
  Passed& operator=(Passed&&) = delete;
  ~Passed() {
    // Only references made by own() are deleted. Those borrowed from an Object, Class or Global
    // still belong to that handle and must outlive this argument.
    if (owned_ && value_.l != nullptr) env_->DeleteLocalRef(value_.l);
  }

  // Primitives are widened to the row's vararg_type because C++ promotes small integers and float
  // when they go through "...", and the receiving side reads the promoted type. The other shapes
  // all travel as a jobject.
  auto vararg() const {
    if constexpr (kind == Shape::kPrimitive) {
      return static_cast<typename Type::vararg_type>(Type::get(value_));
    } else {
      return value_.l;
    }
  }
  auto jni() const { return Type::get(value_); }  // primitives only
  jvalue value() const { return value_; }
  // Where the kx::Object or kx::Class passed keeps its checked class; null
  // for other arguments.
  jclass* verified() const { return handle_ != nullptr ? &Access::verified(*handle_) : nullptr; }

 private:
  void own(jobject ref) {
    value_.l = ref;
    owned_ = true;
  }

  // arg as JNI takes it; V is A, or what a kx::As holds.
  template <typename V>
  void make(Context* context, const V& arg, [[maybe_unused]] std::string_view declared) {
    // The branch is picked from V and not from the class's own kind, because a kx::As recurses
    // with the type it holds, as the last branch shows.
    constexpr Shape shape = kShape<V>;
    if constexpr (shape == Shape::kPrimitive) {
      Type::put(&value_, to_java<typename Type::jni_type>(arg));
    } else if constexpr (shape == Shape::kText || shape == Shape::kOptionalText) {
      own(new_string(context, arg));
    } else if constexpr (shape == Shape::kBytes || shape == Shape::kOptionalBytes) {
      own(new_byte_array(context, arg));
    } else if constexpr (shape == Shape::kPrimitiveArray) {
      own(new_primitive_array(context->env, arg));
    } else if constexpr (shape == Shape::kTextArray) {
      own(new_string_array(context, arg));
    } else if constexpr (shape == Shape::kObjectArray) {
      // Elements are only borrowed: local_ref checks that each one belongs to this thread, and a
      // null Object becomes a null element. The Java array keeps its elements reachable by itself,
      // so only the array reference is owned here.
      std::vector<jobject> refs;
      refs.reserve(arg.size());
      for (const Object& element : arg) refs.push_back(Access::local_ref(element));
      own(new_object_array(context, refs, declared));
    } else if constexpr (shape == Shape::kObject || shape == Shape::kClass) {
      value_.l = Access::local_ref(arg);
      // Remembering the handle lets verified() reach its checked class. The pointer is to the
      // caller's argument, so a Passed must not outlive the call expression that made it.
      handle_ = &arg;
    } else if constexpr (shape == Shape::kGlobal) {
      // A Global's reference is good on whichever thread uses it, so no thread is checked here,
      // and handle_ stays null: its class is asked again on each call.
      value_.l = arg.ref();
    } else if constexpr (shape == Shape::kTagged) {
      make(context, arg.value(), declared);
    }
  }

  JNIEnv* env_;
  jvalue value_{};
  bool owned_ = false;
  const Object* handle_ = nullptr;
};

template <typename... A>
inline constexpr bool kNeedsDeclared = ((kShape<A> == Shape::kObjectArray) || ...);

// Each argument's type in a method signature ("(...)...") or the
// constructor's argument part ("(...)"), already checked to fit.
template <std::size_t N>
void declared_types(const char* signature, std::string_view (&out)[N]) {
  // Starts behind the opening parenthesis. N is one more than the number of arguments, so that the
  // array is never empty. For "(I[Ljava/lang/String;)V" with two arguments N is 3, and out
  // receives "I" and "[Ljava/lang/String;" while out[2] stays empty. The views point into
  // signature, which must stay alive while they are used.
  std::string_view rest(signature + 1);
  for (std::size_t i = 0; i + 1 < N; ++i) take_type(&rest, &out[i]);
}

// Runs body(passed...) with every argument converted; the references made
// for the call are deleted afterwards, also when a conversion throws.
template <typename F, std::size_t... I, typename... A>
decltype(auto) with_passed([[maybe_unused]] Context* context,
                           [[maybe_unused]] const std::string_view* declared,
                           std::index_sequence<I...>, F&& body, const A&... args) {
  // Braces fix the order of conversion from left to right. If the third argument fails to convert,
  // the two finished temporaries are destroyed and delete their references. On success the tuple
  // lives until body has returned, so the references are valid throughout the call.
  std::tuple<Passed<A>...> passed{Passed<A>(context, args, declared[I])...};
  return std::apply(std::forward<F>(body), passed);
}

template <typename F, typename... A>
decltype(auto) with_arguments(Context* context, [[maybe_unused]] const char* signature, F&& body,
                              const A&... args) {
  std::string_view declared[sizeof...(A) + 1];
  // Parsing is skipped unless some argument is an object array, the one shape that reads its
  // declared type; for the others the views stay empty.
  if constexpr (kNeedsDeclared<A...>) declared_types(signature, declared);
  return with_passed(context, declared, std::index_sequence_for<A...>(), std::forward<F>(body),
                     args...);
}

// ---- Results --------------------------------------------------------------------

[[noreturn]] KX_FACE_COLD inline void throw_null_result(const char* kind) {
  // Only optional results can represent null. Rather than turn null into an empty string or
  // vector, which the caller could not tell from a real empty value, the text and byte results end
  // here.
  throw_error(std::string("the Java result is null; read it as std::optional<") + kind + ">",
              kNullPointer);
}

[[noreturn]] KX_FACE_COLD inline void throw_null_array() {
  throw_error("the Java array result is null", kNullPointer);
}

// R made of ref, a local reference of the context's thread that it takes.
template <typename R>
R adopt_result(Context* context, jobject ref) {
  // Takes ref in every case, also when it throws: an Object or Class keeps it, and a null ref
  // simply gives a null handle. For the other shapes the guard deletes it once the contents have
  // been copied into C++ values, so nothing returned depends on the Java object any more.
  constexpr Shape shape = kShape<R>;
  if constexpr (shape == Shape::kObject || shape == Shape::kClass) {
    return Access::make<R>(context, ref);
  } else {
    OwnedRef guard(context->env, ref);
    if constexpr (shape == Shape::kText) {
      if (ref == nullptr) throw_null_result("std::string");
      return read_string(context->env, static_cast<jstring>(ref));
    } else if constexpr (shape == Shape::kOptionalText) {
      if (ref == nullptr) return std::nullopt;
      return read_string(context->env, static_cast<jstring>(ref));
    } else if constexpr (shape == Shape::kBytes) {
      if (ref == nullptr) throw_null_result("std::vector<std::uint8_t>");
      return read_bytes(context, static_cast<jbyteArray>(ref));
    } else if constexpr (shape == Shape::kPrimitiveArray) {
      if (ref == nullptr) throw_null_array();
      return read_primitive_array<typename JavaType<R>::element>(context->env,
                                                                 static_cast<jarray>(ref));
    } else if constexpr (shape == Shape::kTextArray) {
      if (ref == nullptr) throw_null_array();
      return read_string_array(context->env, static_cast<jobjectArray>(ref));
    } else if constexpr (shape == Shape::kObjectArray) {
      if (ref == nullptr) throw_null_array();
      const std::vector<jobject> refs =
          read_object_array(context->env, static_cast<jobjectArray>(ref));
      std::vector<Object> objects;
      objects.reserve(refs.size());  // pushing Objects then throws nothing
      for (jobject element : refs) objects.push_back(Access::object(context, element));
      // The guard deletes the array's own reference here, but each element has its own local
      // reference, now held by its Object, so the elements outlive the array reference.
      return objects;
    } else {
      // The remaining shape is an optional byte vector, where null is an ordinary answer.
      if (ref == nullptr) return std::nullopt;
      return read_bytes(context, static_cast<jbyteArray>(ref));
    }
  }
}

// ---- Calls ------------------------------------------------------------------------

// A call through the JNIEnv, for results the bridge has no slot for.
template <typename R, typename... P>
R env_call(const Target& target, bool is_static, const char* name, const char* signature,
           const P&... passed) {
  using Type = JavaType<R>;
  // Must come before the lookup and the call: JNI does not allow either with an exception pending,
  // and the ExceptionCheck below would otherwise report an older exception as this method's.
  JNIEnv* env = fresh_env(target.context);
  jmethodID method = is_static ? env->GetStaticMethodID(target.cls, name, signature)
                               : env->GetMethodID(target.cls, name, signature);
  if (method == nullptr) throw_pending(env, "the method was not found");
  // The extra empty jvalue keeps the array from having size zero when there are no arguments; the
  // method's signature decides how many are read, so it is ignored.
  const jvalue values[] = {passed.value()..., jvalue{}};
  const typename Type::jni_type result = is_static
                                             ? (env->*Type::call_static)(target.cls, method, values)
                                             : (env->*Type::call)(target.object, method, values);
  // Checked before result is used, since JNI leaves the returned value undefined when the method
  // threw.
  if (env->ExceptionCheck()) throw_pending(env, "the method failed");
  return from_java<R>(result);
}

// R from a bridge call that writes an object reference to out.
template <typename R, typename Slot>
R object_result(const Target& target, Slot slot_call) {
  jobject out = nullptr;
  const HRESULT result = slot_call(&out);
  if (failed(result)) {
    // A reference written despite the failure is dropped first, because throw_bridge_error does
    // not return and nobody else knows of it.
    if (out != nullptr) target.context->env->DeleteLocalRef(out);
    throw_bridge_error(target.context->bridge, result);
  }
  return adopt_result<R>(target.context, out);
}

// A call through R's row of the type table: its bridge slot, or the JNIEnv
// where the bridge has none.
template <typename R, typename... P>
R invoke_method(const Target& target, const char* name, const char* signature, const P&... passed) {
  IKX_JavaVM* bridge = target.context->bridge;
  const jclass cls = target.cls;
  const jobject object = target.object;
  // One of three routes. Void has no out value, a primitive goes to the slot named in its type row
  // or to env_call when that entry is nullptr, and everything else comes back as an object that
  // adopt_result converts. A char result, for example, has no instance slot and so takes env_call.
  if constexpr (std::is_void_v<R>) {
    check(bridge, bridge->CallVoidMethod(cls, object, name, signature, passed.vararg()...));
  } else if constexpr (kShape<R> == Shape::kPrimitive) {
    using Type = JavaType<R>;
    if constexpr (std::is_null_pointer_v<decltype(Type::slot)>) {
      return env_call<R>(target, false, name, signature, passed...);
    } else {
      typename Type::slot_type out{};
      // check throws on a failed result, so out is converted only after a successful call.
      // slot_type is the type the bridge writes, which need not be R itself; from_java makes the
      // final step.
      check(bridge, (bridge->*Type::slot)(&out, cls, object, name, signature, passed.vararg()...));
      return from_java<R>(out);
    }
  } else {
    return object_result<R>(target, [&](jobject* out) {
      return bridge->CallObjectMethod(out, cls, object, name, signature, passed.vararg()...);
    });
  }
}

template <typename R, typename... P>
R invoke_static(const Target& target, const char* name, const char* signature, const P&... passed) {
  IKX_JavaVM* bridge = target.context->bridge;
  const jclass cls = target.cls;
  if constexpr (std::is_void_v<R>) {
    check(bridge, bridge->CallStaticVoidMethod(cls, name, signature, passed.vararg()...));
  } else if constexpr (kShape<R> == Shape::kPrimitive) {
    using Type = JavaType<R>;
    // Fewer rows have a static slot than an instance slot: a static int method goes through
    // env_call, although the instance one uses the bridge.
    if constexpr (std::is_null_pointer_v<decltype(Type::static_slot)>) {
      return env_call<R>(target, true, name, signature, passed...);
    } else {
      typename Type::slot_type out{};
      check(bridge, (bridge->*Type::static_slot)(&out, cls, name, signature, passed.vararg()...));
      return from_java<R>(out);
    }
  } else {
    return object_result<R>(target, [&](jobject* out) {
      return bridge->CallStaticObjectMethod(out, cls, name, signature, passed.vararg()...);
    });
  }
}

template <typename R, typename... A>
R call_method(const Target& target, const char* name, const char* signature, const A&... args) {
  return with_arguments(
      target.context, signature,
      [&](const auto&... passed) -> R {
        // Runs on the converted arguments, just before they are sent. A mismatch throws while the
        // tuple in with_passed is still alive, so the references made for the call are deleted on
        // that path as well.
        check_argument_classes<A...>(target.context, name, signature, passed...);
        return invoke_method<R>(target, name, signature, passed...);
      },
      args...);
}

template <typename R, typename... A>
R call_static_method(const Target& target, const char* name, const char* signature,
                     const A&... args) {
  return with_arguments(
      target.context, signature,
      [&](const auto&... passed) -> R {
        // The same check as for instance calls: the slots take the arguments as untyped variadics,
        // so this is the last point where a wrong class can be noticed.
        check_argument_classes<A...>(target.context, name, signature, passed...);
        return invoke_static<R>(target, name, signature, passed...);
      },
      args...);
}

// arguments: the parenthesised argument part, "(I)".
template <typename... A>
Object construct_object(const Target& target, const char* arguments, const A&... args) {
  Context* context = target.context;
  JNIEnv* env = context->env;
  jobject out = nullptr;
  const HRESULT result = with_arguments(
      context, arguments,
      [&](const auto&... passed) {
        check_argument_classes<A...>(context, "the constructor", arguments, passed...);
        // HotSpot's NewObject keeps a local reference to the new object when
        // its constructor throws; the frame takes it away.
        if (env->PushLocalFrame(4) < 0) throw_pending(env, "no local frame could be had");
        const HRESULT made =
            context->bridge->NewObject(&out, target.cls, arguments, passed.vararg()...);
        // Deletes every local reference made inside the frame and returns a new one to the object,
        // valid in the outer frame; null stays null. The value NewObject wrote is dead after this,
        // hence the assignment back to out.
        out = env->PopLocalFrame(out);
        return made;
      },
      args...);
  // The bridge leaves a constructor's exception pending.
  if (env->ExceptionCheck()) {
    // The exception is tested before the HRESULT, so the caller gets the Java exception itself and
    // not a bare NewObject failure. An object whose constructor threw is never handed out, even
    // when a reference to it came back.
    if (out != nullptr) env->DeleteLocalRef(out);
    throw_pending(env, "the constructor failed");
  }
  if (failed(result) || out == nullptr) {
    if (out != nullptr) env->DeleteLocalRef(out);
    // A success code with a null object would read as no error at all, so it is reported as kFail.
    throw_error("NewObject failed with " + hresult_text(result), failed(result) ? result : kFail);
  }
  return Access::object(context, out);
}

// The constructor argument part of an explicit signature, "(I)V" or "(I)".
template <typename... A>
Object construct_explicit(const Target& target, const Sig& signature, const A&... args) {
  // Has to run first: the text below is cut on the assumption that it already has one of the two
  // accepted forms.
  check_signature<void, A...>(signature, true);
  std::string arguments(signature.c_str());
  // Only a return type can put a V at the end, since the bare argument part ends in a parenthesis:
  // "(I)V" becomes "(I)", and "(I)" is left alone.
  if (arguments.back() == 'V') arguments.pop_back();
  return construct_object(target, arguments.c_str(), args...);
}

// ---- Fields -------------------------------------------------------------------------

inline jfieldID field_id(JNIEnv* env, const Target& target, bool is_static, const char* name,
                         const char* signature) {
  jfieldID field = is_static ? env->GetStaticFieldID(target.cls, name, signature)
                             : env->GetFieldID(target.cls, name, signature);
  // JNI reports an unknown name or an unfitting signature by returning null with an exception
  // pending, which throw_pending turns into the C++ error. Callers can rely on a non-null id.
  if (field == nullptr) throw_pending(env, "the field was not found");
  return field;
}

template <typename T>
T get_field(const Target& target, bool is_static, const char* name, const char* signature) {
  IKX_JavaVM* bridge = target.context->bridge;
  // The bridge reads static int and short fields directly, by name and without a signature. An
  // instance field of the same type falls out of this block and takes the JNIEnv path below.
  if constexpr (std::is_same_v<T, std::int32_t>) {
    if (is_static) {
      std::int32_t out = 0;
      check(bridge, bridge->GetStaticIntField(&out, target.cls, name));
      return out;
    }
  } else if constexpr (std::is_same_v<T, std::int16_t>) {
    if (is_static) {
      std::int16_t out = 0;
      check(bridge, bridge->GetStaticShortField(&out, target.cls, name));
      return out;
    }
  }
  JNIEnv* env = fresh_env(target.context);
  const jfieldID field = field_id(env, target, is_static, name, signature);
  if constexpr (kShape<T> == Shape::kPrimitive) {
    using Type = JavaType<T>;
    // Reading a field through a valid id throws no Java exception, so no ExceptionCheck follows,
    // unlike after a method call.
    return from_java<T>(is_static ? (env->*Type::get_static_field)(target.cls, field)
                                  : (env->*Type::get_field)(target.object, field));
  } else {
    jobject value = is_static ? env->GetStaticObjectField(target.cls, field)
                              : env->GetObjectField(target.object, field);
    return adopt_result<T>(target.context, value);
  }
}

template <typename T>
void set_field(const Target& target, bool is_static, const char* name, const char* signature,
               const T& value) {
  JNIEnv* env = fresh_env(target.context);
  // The field is looked up before the value is converted, so a wrong name fails without making a
  // Java string or array first.
  const jfieldID field = field_id(env, target, is_static, name, signature);
  Passed<T> passed(target.context, value, signature);
  if constexpr (kIsHandle<T>) {
    // SetObjectField does not check the class, so an unfitting reference would be stored and do
    // harm later. Text and arrays are made here to fit the signature and need no check.
    check_argument_class(target.context, name, 1, signature, passed.vararg(), passed.verified());
  }
  if constexpr (kShape<T> == Shape::kPrimitive) {
    using Type = JavaType<Plain<T>>;
    if (is_static) {
      (env->*Type::set_static_field)(target.cls, field, passed.jni());
    } else {
      (env->*Type::set_field)(target.object, field, passed.jni());
    }
  } else if (is_static) {
    env->SetStaticObjectField(target.cls, field, passed.vararg());
  } else {
    env->SetObjectField(target.object, field, passed.vararg());
  }
}

}  // namespace detail

// ---- Object -----------------------------------------------------------------------

inline Object::Object(detail::Context* context, jobject ref) noexcept
    : context_(context), ref_(ref) {
  // Each Object with a context counts as one user of it, even when its ref is null; reset() gives
  // that count back.
  if (context_ != nullptr) detail::add_ref(context_);
}

// The context count moves with the pointer, so nothing is added or released. Clearing the source's
// context_ turns its later reset() into a no-op; its verified_ is left behind but has no effect
// beside a null ref and is cleared by the next reset().
inline Object::Object(Object&& other) noexcept
    : context_(other.context_), ref_(other.ref_), class_(other.class_), verified_(other.verified_) {
  other.context_ = nullptr;
  other.ref_ = nullptr;
  other.class_ = nullptr;
}

// reset() leaves all four members null, so the swaps hand those nulls to other, which ends up
// empty. The self test is needed because reset() would otherwise delete the reference about to be
// kept.
inline Object& Object::operator=(Object&& other) noexcept {
  if (this != &other) {
    reset();
    std::swap(context_, other.context_);
    std::swap(ref_, other.ref_);
    std::swap(class_, other.class_);
    std::swap(verified_, other.verified_);
  }
  return *this;
}

inline void Object::reset() noexcept {
  if (context_ == nullptr) {
    // nothing held
  } else if (!detail::on_own_thread(context_) ||
             (context_->ended && !detail::t_contexts_closed)) {
    // Deleted by the own thread, or gone with a native method's frame.
    detail::hand_back(context_, ref_, class_);
  } else if (!detail::t_contexts_closed) {
    // On the own thread with a live context both references can be deleted at once. Once this
    // thread's contexts are closed neither branch runs, and the members are merely cleared.
    JNIEnv* env = context_->env;
    if (class_ != nullptr) env->DeleteLocalRef(class_);
    if (ref_ != nullptr) env->DeleteLocalRef(ref_);
    detail::release(context_);
  }
  context_ = nullptr;
  ref_ = nullptr;
  class_ = nullptr;
  verified_ = nullptr;
}

inline jobject Object::release() noexcept {
  jobject ref = ref_;
  // Cleared before reset(), which then deletes only the cached class and gives up the context. The
  // returned local reference belongs to the caller, who must delete it or wrap it again.
  ref_ = nullptr;
  reset();
  return ref;
}

inline detail::Context* Object::owner() const {
  // The order matters: the thread is checked first, then whether the context has ended, and only
  // then is take_back_if_any run, so work on the context happens only on its own thread. Callers
  // deal with a null ref beforehand, because an empty Object may have no context to look at.
  if (!detail::on_own_thread(context_)) detail::throw_wrong_thread();
  if (context_->ended) detail::throw_context_ended();
  detail::take_back_if_any(context_);
  return context_;
}

inline detail::Target Object::instance_target() const {
  if (ref_ == nullptr) detail::throw_error("the kx::Object is null", detail::kNullPointer);
  detail::Context* context = owner();
  // The class is fetched on the first member call and kept for later ones, since an object's class
  // never changes. It is a local reference like ref_ and is deleted together with it in reset().
  if (class_ == nullptr) {
    class_ = context->env->GetObjectClass(ref_);
    if (class_ == nullptr) detail::throw_error("the object has no class", detail::kFail);
  }
  return {context, ref_, class_};
}

inline Global Object::make_global(bool is_class) const {
  // A null Object gives an empty Global without asking for a context, so this works on an empty
  // handle too.
  if (ref_ == nullptr) return Global();
  detail::Context* context = owner();
  jobject global = nullptr;
  detail::check(context->bridge, context->bridge->NewGlobalRef(&global, ref_));
  if (global == nullptr)
    detail::throw_error("no global reference could be made", detail::kOutOfMemory);
  // is_class travels with the reference, because static_target() later has no other way to know
  // that it may treat the reference as a jclass.
  return detail::Access::global(context->create, global, is_class);
}

inline Global Object::global() const { return make_global(false); }

template <typename Tag>
Ref<Tag> cast(Object&& object) {
  // The null test is needed before the context is fetched, and it lets a null object become a null
  // Ref: like a Java cast, this never fails on null.
  if (!object) return Ref<Tag>();
  detail::Context* context = detail::Access::context(object);
  constexpr auto& code = detail::kTagCode<Tag>;
  JNIEnv* env = context->env;
  if (!env->IsInstanceOf(object.ref(), detail::declared_class(context, code.chars))) {
    detail::throw_error("the object is a " +
                            detail::java_type_name(detail::class_name(env, object.ref())) +
                            ", not a " + detail::java_type_name(code.chars),
                        detail::kInvalidArgument);
  }
  // object gives up its reference only here, after the check, so when the cast throws the caller
  // still holds the object unchanged.
  return detail::Access::make<Ref<Tag>>(context, object.release());
}

template <typename T, typename F>
void Object::with_elements(F&& body) const {
  static_assert(detail::kArrayElement<T> && !std::is_same_v<T, bool>,
                "kx: with_elements takes a primitive element type other than bool");
  if (ref_ == nullptr) detail::throw_error("the kx::Object is null", detail::kNullPointer);
  detail::Context* context = owner();
  JNIEnv* env = context->env;
  constexpr auto& code = detail::JavaType<std::vector<T>>::code;
  // The exact array class is required, since data is handed out as T*: a byte array read as int
  // elements would run past its end.
  if (!env->IsInstanceOf(ref_, detail::declared_class(context, code.chars))) {
    detail::throw_error("the object is a " + detail::java_type_name(detail::class_name(env, ref_)) +
                            ", not a " + detail::java_type_name(code.chars),
                        detail::kInvalidArgument);
  }
  const auto array = static_cast<jarray>(ref_);
  // Fetched before the critical section begins, because JNI forbids other JNI calls between
  // getting and releasing the elements. The same rule binds body: it must not call Java or use
  // other kx functions, and it should be short, as the garbage collector may be held up meanwhile.
  const auto size = static_cast<std::size_t>(env->GetArrayLength(array));
  void* data = env->GetPrimitiveArrayCritical(array, nullptr);
  if (data == nullptr) detail::throw_pending(env, "the array's elements could not be had");
  struct Release {
    JNIEnv* env;
    jarray array;
    void* data;
    // Mode 0 writes the elements back if the JVM gave a copy, then frees it. As a destructor it
    // also runs when body throws, so changes made up to that point reach the Java array.
    ~Release() { env->ReleasePrimitiveArrayCritical(array, data, 0); }
  } release{env, array, data};
  body(static_cast<T*>(data), size);
}

// ---- Instance and static members --------------------------------------------------

namespace detail {

template <typename Derived>
template <typename R, typename... A>
R InstanceMembers<Derived>::call(Name name, const A&... args) const {
  if constexpr (CheckDeduced<R, A...>::ok) {
    // The work is passed in as a callback and no Target is returned, because for a Global the
    // class reference in the target lives only as long as with_instance runs.
    return self().with_instance([&](const Target& target) -> R {
      return call_method<R>(target, name.c_str(), kMethodSignature<R, A...>.chars, args...);
    });
  } else {
    return never<R>();
  }
}

template <typename Derived>
template <typename R, typename... A>
R InstanceMembers<Derived>::call(Name name, Sig signature, const A&... args) const {
  if constexpr (CheckExplicit<R, A...>::ok) {
    // Done before the target is obtained, so a bad signature is reported ahead of a null or
    // foreign handle.
    check_signature<R, A...>(signature, false);
    return self().with_instance([&](const Target& target) -> R {
      return call_method<R>(target, name.c_str(), signature.c_str(), args...);
    });
  } else {
    return never<R>();
  }
}

template <typename Derived>
template <typename T>
T InstanceMembers<Derived>::get(Name field) const {
  // CheckField rejects void first; CheckDeduced then makes sure that T alone determines the
  // field's signature, which is taken from its type row.
  if constexpr (CheckField<T>::ok && CheckDeduced<T>::ok) {
    return self().with_instance([&](const Target& target) -> T {
      return get_field<T>(target, false, field.c_str(), JavaType<T>::code.chars);
    });
  } else {
    return never<T>();
  }
}

template <typename Derived>
template <typename T>
T InstanceMembers<Derived>::get(Name field, Sig signature) const {
  if constexpr (CheckField<T>::ok) {
    check_field_signature<T, false>(signature);
    return self().with_instance([&](const Target& target) -> T {
      return get_field<T>(target, false, field.c_str(), signature.c_str());
    });
  } else {
    return never<T>();
  }
}

template <typename Derived>
template <typename T>
void InstanceMembers<Derived>::set(Name field, const T& value) const {
  // A setter has no result, so void stands in for R and T is checked as if it were a call's only
  // argument. On failure the body is simply empty, as there is nothing to return.
  if constexpr (CheckDeduced<void, T>::ok) {
    self().with_instance([&](const Target& target) {
      set_field(target, false, field.c_str(), JavaType<Plain<T>>::code.chars, value);
    });
  }
}

template <typename Derived>
template <typename T>
void InstanceMembers<Derived>::set(Name field, Sig signature, const T& value) const {
  if constexpr (CheckExplicit<void, T>::ok) {
    check_field_signature<T, true>(signature);
    self().with_instance([&](const Target& target) {
      set_field(target, false, field.c_str(), signature.c_str(), value);
    });
  }
}

template <typename Derived>
template <typename R, typename... A>
R StaticMembers<Derived>::call_static(Name name, const A&... args) const {
  if constexpr (CheckDeduced<R, A...>::ok) {
    // Static members need no callback: the class reference in static_target() belongs to the
    // handle itself and stays valid for the whole call.
    return call_static_method<R>(self().static_target(), name.c_str(),
                                 kMethodSignature<R, A...>.chars, args...);
  } else {
    return never<R>();
  }
}

template <typename Derived>
template <typename R, typename... A>
R StaticMembers<Derived>::call_static(Name name, Sig signature, const A&... args) const {
  if constexpr (CheckExplicit<R, A...>::ok) {
    check_signature<R, A...>(signature, false);
    return call_static_method<R>(self().static_target(), name.c_str(), signature.c_str(),
                                 args...);
  } else {
    return never<R>();
  }
}

template <typename Derived>
template <typename... A>
Object StaticMembers<Derived>::construct(const A&... args) const {
  if constexpr (CheckDeduced<void, A...>::ok) {
    // A constructor returns void in JNI terms, so that is what the check uses, but only the
    // parenthesised part goes on: the bridge's NewObject takes "(I)", not "(I)V".
    return construct_object(self().static_target(), kConstructorArguments<A...>.chars, args...);
  } else {
    return never<Object>();
  }
}

template <typename Derived>
template <typename... A>
Object StaticMembers<Derived>::construct(Sig signature, const A&... args) const {
  if constexpr (CheckExplicit<void, A...>::ok) {
    return construct_explicit(self().static_target(), signature, args...);
  } else {
    return never<Object>();
  }
}

template <typename Derived>
template <typename T>
T StaticMembers<Derived>::get_static(Name field) const {
  if constexpr (CheckField<T>::ok && CheckDeduced<T>::ok) {
    // The true selects the static lookup and accessors in get_field; target.object is not used on
    // that path.
    return get_field<T>(self().static_target(), true, field.c_str(), JavaType<T>::code.chars);
  } else {
    return never<T>();
  }
}

template <typename Derived>
template <typename T>
T StaticMembers<Derived>::get_static(Name field, Sig signature) const {
  if constexpr (CheckField<T>::ok) {
    check_field_signature<T, false>(signature);
    return get_field<T>(self().static_target(), true, field.c_str(), signature.c_str());
  } else {
    return never<T>();
  }
}

template <typename Derived>
template <typename T>
void StaticMembers<Derived>::set_static(Name field, const T& value) const {
  if constexpr (CheckDeduced<void, T>::ok) {
    set_field(self().static_target(), true, field.c_str(), JavaType<Plain<T>>::code.chars, value);
  }
}

template <typename Derived>
template <typename T>
void StaticMembers<Derived>::set_static(Name field, Sig signature, const T& value) const {
  if constexpr (CheckExplicit<void, T>::ok) {
    // T is checked against the signature before set_field, because JNI would store the value by
    // the accessor chosen from T, whatever the text says.
    check_field_signature<T, true>(signature);
    set_field(self().static_target(), true, field.c_str(), signature.c_str(), value);
  }
}

}  // namespace detail

// ---- Class ------------------------------------------------------------------------

inline detail::Target Class::static_target() const {
  if (ref_ == nullptr) detail::throw_error("the kx::Class is null", detail::kNullPointer);
  // The same reference serves as object and as class. owner() is evaluated first and throws on a
  // foreign thread, so a Class is bound to its thread just as an Object is; a Global made from it
  // is not.
  return {owner(), ref_, static_cast<jclass>(ref_)};
}

inline Global Class::global() const { return make_global(true); }

// ---- Global -----------------------------------------------------------------------

inline Global::Global(const Global& other)
    : create_(other.create_), ref_(nullptr), is_class_(other.is_class_) {
  // Copying an empty Global needs no JVM and cannot fail. Otherwise the copy gets a global
  // reference of its own, made through the calling thread's context, so each of the two can be
  // reset independently.
  if (other.ref_ == nullptr) return;
  detail::Context* context = detail::thread_context(create_);
  detail::check(context->bridge, context->bridge->NewGlobalRef(&ref_, other.ref_));
  if (ref_ == nullptr)
    detail::throw_error("no global reference could be made", detail::kOutOfMemory);
}

inline Global& Global::operator=(const Global& other) {
  // The copy is finished before the old reference is touched: if making it throws, this Global
  // still holds what it held before.
  if (this != &other) *this = Global(other);
  return *this;
}

inline Global::Global(Global&& other) noexcept
    : create_(other.create_), ref_(other.ref_), is_class_(other.is_class_) {
  other.ref_ = nullptr;
}

inline Global& Global::operator=(Global&& other) noexcept {
  if (this != &other) {
    // Has to precede the assignment of create_, since reset() uses the old create_ to find the
    // bridge that deletes the old reference.
    reset();
    create_ = other.create_;
    ref_ = other.ref_;
    is_class_ = other.is_class_;
    other.ref_ = nullptr;
  }
  return *this;
}

inline void Global::reset() noexcept {
  jobject ref = ref_;
  // Cleared first, so the Global is empty on every way out, including the early return and the
  // swallowed exception. thread_context may have to set up this thread and can throw, which must
  // not escape a noexcept function.
  ref_ = nullptr;
  if (ref == nullptr || detail::t_contexts_closed) return;  // see t_contexts_closed
  try {
    detail::Context* context = detail::thread_context(create_);
    context->bridge->DeleteGlobalRef(ref);
  } catch (...) {
    // No bridge for this thread: the reference stays, the program goes on.
  }
}

template <typename F>
decltype(auto) Global::with_instance(F&& member) const {
  if (ref_ == nullptr) detail::throw_error("the kx::Global is null", detail::kNullPointer);
  detail::Context* context = detail::thread_context(create_);
  // The class is fetched on every call and not cached as in Object: the reference is local to the
  // calling thread, while a Global may be used from several. The guard deletes it after member has
  // returned or thrown.
  jclass cls = context->env->GetObjectClass(ref_);
  if (cls == nullptr) detail::throw_error("the object has no class", detail::kFail);
  detail::OwnedRef guard(context->env, cls);
  return member(detail::Target{context, ref_, cls});
}

inline detail::Target Global::static_target() const {
  if (ref_ == nullptr) detail::throw_error("the kx::Global is null", detail::kNullPointer);
  // Without this test a global reference to an ordinary object would be cast to jclass and handed
  // to JNI as a class.
  if (!is_class_) {
    detail::throw_error("the kx::Global was not made from a kx::Class", detail::kInvalidArgument);
  }
  return {detail::thread_context(create_), ref_, static_cast<jclass>(ref_)};
}

}  // namespace kx

#include "kxjvm170/kx/vm_inl.hpp"
