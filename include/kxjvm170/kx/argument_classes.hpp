// The object arguments of a call checked against the classes its signature
// declares. JNI does not check them: an object of another class where, say,
// char[] is declared is read as one by the JVM and crashes it. The face asks
// IsInstanceOf first, with the declared class looked up once per thread
// (Context::classes) and a null reference let through. Arguments declared
// java.lang.Object take anything and are not looked at.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "kxjvm170/kx/errors.hpp"
#include "kxjvm170/kx/text.hpp"
#include "kxjvm170/kx/thread_context.hpp"
#include "kxjvm170/kx/types.hpp"

namespace kx::detail {

// "java.lang.String[]" for "[Ljava/lang/String;" (also for "[Ljava.lang.String;",
// as Class.getName writes it), "char" for "C".
inline std::string java_type_name(std::string_view descriptor) {
  std::size_t dimensions = 0;
  while (dimensions < descriptor.size() && descriptor[dimensions] == '[') ++dimensions;
  std::string_view base = descriptor.substr(dimensions);
  std::string name;
  if (base.size() >= 2 && base.front() == 'L' && base.back() == ';') {
    name = std::string(base.substr(1, base.size() - 2));
  } else if (base.size() == 1 || dimensions == 0) {
    static constexpr std::string_view kLetters = "ZBCSIJFDV";
    static constexpr const char* kNames[] = {"boolean", "byte",  "char",   "short", "int",
                                             "long",    "float", "double", "void"};
    const std::size_t at = base.size() == 1 ? kLetters.find(base[0]) : std::string_view::npos;
    name = at != std::string_view::npos ? kNames[at] : std::string(base);
  }
  for (char& c : name) {
    if (c == '/') c = '.';
  }
  for (std::size_t i = 0; i < dimensions; ++i) name += "[]";
  return name;
}

// The class of descriptor ("Ljava/util/List;", "[C"), a global reference
// kept in the thread's context. Throws when there is no such class.
inline jclass declared_class(Context* context, std::string_view descriptor) {
  for (const CachedClass& cached : context->classes) {
    if (cached.descriptor == descriptor) return cached.cls;
  }
  std::string name(descriptor[0] == 'L' ? descriptor.substr(1, descriptor.size() - 2)
                                        : descriptor);
  jclass local = nullptr;
  const HRESULT result = context->bridge->FindClass(&local, name.c_str());
  if (failed(result) || local == nullptr) {
    if (local != nullptr) context->env->DeleteLocalRef(local);
    throw_class_not_found(context->bridge, failed(result) ? result : kFail);
  }
  auto cls = static_cast<jclass>(context->env->NewGlobalRef(local));
  context->env->DeleteLocalRef(local);
  if (cls == nullptr) throw_error("no global reference could be made", kOutOfMemory);
  try {
    context->classes.push_back(CachedClass{std::string(descriptor), cls});
  } catch (...) {
    context->env->DeleteGlobalRef(cls);
    throw;
  }
  return cls;
}

[[noreturn]] KX_FACE_COLD inline void throw_wrong_class(Context* context, const char* member,
                                                        int index, std::string_view declared,
                                                        jobject ref) {
  const std::string name = class_name(context->env, ref);
  throw_error(std::string("argument ") + std::to_string(index) + " of " + member + " is " +
                  (name.empty() ? "of another class" : "a " + java_type_name(name)) +
                  " where its signature declares " + java_type_name(declared),
              kInvalidArgument);
}

template <typename A>
inline constexpr bool kIsHandle = kShape<A> == Shape::kObject || kShape<A> == Shape::kClass ||
                                  kShape<A> == Shape::kGlobal || kShape<A> == Shape::kTagged;

template <typename... A>
inline constexpr bool kHasHandle = (kIsHandle<A> || ...);

// The declared classes of a signature's arguments on this thread, for the
// last signature text seen with these argument types: the same text again
// (compared in full) needs no parsing or lookup.
template <std::size_t N>
struct ArgumentClasses {
  Context* context = nullptr;
  std::string text;
  jclass classes[N + 1] = {};        // null: not a handle, or declared java.lang.Object
  std::string_view types[N + 1] = {};  // into text

  template <typename... A>
  void fill(Context* for_context, const char* signature) {
    context = nullptr;  // until filled
    text = signature;
    std::string_view rest(text);
    rest.remove_prefix(1);
    std::size_t i = 0;
    ((take_type(&rest, &types[i]),
      classes[i] = kIsHandle<A> && types[i] != "Ljava/lang/Object;"
                       ? declared_class(for_context, types[i])
                       : nullptr,
      ++i),
     ...);
    context = for_context;
  }
};

// cls: the declared class (null for java.lang.Object: anything fits).
// verified: where a kx::Object keeps the class it was last found to be an
// instance of (null for other arguments); a class never changes, so the
// same object passed as the same type again is not asked again.
inline void check_cached_class(Context* context, const char* member, int index, jclass cls,
                               std::string_view declared, jobject ref, jclass* verified) {
  if (ref == nullptr || cls == nullptr) return;
  if (verified != nullptr && *verified == cls) return;
  if (!context->env->IsInstanceOf(ref, cls)) throw_wrong_class(context, member, index, declared, ref);
  if (verified != nullptr) *verified = cls;
}

template <typename A, typename P, std::size_t N>
void check_one([[maybe_unused]] Context* context, [[maybe_unused]] const char* member,
               [[maybe_unused]] std::size_t i, [[maybe_unused]] const ArgumentClasses<N>& memo,
               [[maybe_unused]] const P& passed) {
  if constexpr (kIsHandle<A>) {
    check_cached_class(context, member, static_cast<int>(i + 1), memo.classes[i], memo.types[i],
                       passed.vararg(), passed.verified());
  }
}

// The same for one value of the declared type (a field's).
inline void check_argument_class(Context* context, const char* member, int index,
                                 std::string_view declared, jobject ref, jclass* verified) {
  if (ref == nullptr || declared == "Ljava/lang/Object;") return;
  check_cached_class(context, member, index, declared_class(context, declared), declared, ref,
                     verified);
}

// signature: "(...)..." of a method or constructor, already checked to fit
// the argument types; passed: the arguments as converted for the call.
template <typename... A, typename... P>
void check_argument_classes([[maybe_unused]] Context* context,
                            [[maybe_unused]] const char* member,
                            [[maybe_unused]] const char* signature,
                            [[maybe_unused]] const P&... passed) {
  if constexpr (kHasHandle<A...>) {
    thread_local ArgumentClasses<sizeof...(A)> memo;
    if (memo.context != context || std::strcmp(memo.text.c_str(), signature) != 0) {
      memo.template fill<A...>(context, signature);
    }
    std::size_t i = 0;
    (check_one<A>(context, member, i++, memo, passed), ...);
  }
}

}  // namespace kx::detail
