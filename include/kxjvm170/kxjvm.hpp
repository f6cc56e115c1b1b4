// kx: a C++17 face for hosts of the JVM service module, over IKX_JavaVM.
//
//   kx::Vm vm = kx::Vm::create("/path/to/classes");
//   int m = vm.find_class("java/lang/Math").call_static<int>("max", 3, 7);
//   kx::Object sb = vm.find_class("java.lang.StringBuilder").construct(std::string("a"));
//   sb.call<kx::Object>("append", kx::sig("(I)Ljava/lang/StringBuilder;"), 5);
//   std::string s = sb.call<std::string>("toString");   // "a5"
//
// Signatures are deduced from the C++ types at compile time (see
// kxjvm170/kx/types.hpp, one row per Java type); kx::sig gives one
// explicitly, which is needed for object, object-array and byte-array
// arguments and results, and is checked against the C++ types before the
// call; each object argument is checked against its declared class
// (kxjvm170/kx/argument_classes.hpp). A type that cannot be deduced, or
// cannot cross at all, is a compile-time error. kx::VmOptions
// (kxjvm170/kx/vm_options.hpp) gives the JVM options.
//
// Ownership: kx::Object and kx::Class own one JNI local reference of the
// thread that made them; they are move-only and delete it when they go.
// They belong to that thread: used on another one they throw, and destroyed
// on another one they hand the reference back to it, which deletes it on
// its next call into Java (or it goes when that thread ends). global()
// gives a kx::Global, which owns a global reference and may
// be used, copied and destroyed on any thread. A kx::Vm may be copied and
// used from any thread; each thread gets a bridge object of its own (see
// kxjvm170/kx/thread_context.hpp), so threads never share a last error.
// Handles that outlive their thread's bridges (static ones at process exit,
// thread-local ones made before the thread first used the face) call
// nothing when they go: their references end with the thread or process.
//
// Errors: every operation reports failure by throwing kx::Error, and a Java
// exception as kx::JavaError (kxjvm170/kx/errors.hpp); no Java exception is
// left pending. No destructor throws.
//
// Text: std::string is UTF-8 on both sides (characters outside the BMP and
// embedded U+0000 cross unchanged); text that is not UTF-8 is refused with
// E_INVALIDARG. A null Java string read as std::string throws; read it as
// std::optional<std::string>. Arrays are std::vector of their elements
// (kxjvm170/kx/values_inl.hpp); byte arrays std::vector<std::uint8_t>.
#pragma once

#if __cplusplus < 201703L
#error "kxjvm170/kxjvm.hpp needs C++17"
#endif

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "kxjvm170/ikx_javavm.h"
#include "kxjvm170/kx/argument_classes.hpp"
#include "kxjvm170/kx/errors.hpp"
#include "kxjvm170/kx/module.hpp"
#include "kxjvm170/kx/text.hpp"
#include "kxjvm170/kx/thread_context.hpp"
#include "kxjvm170/kx/types.hpp"
#include "kxjvm170/kx/vm_options.hpp"

namespace kx {

// A JNI signature given explicitly: "(I)Ljava/lang/StringBuilder;" for a
// method, "(I)V" or "(I)" for a constructor, "Ljava/util/List;" for a field.
// It points at the text, which must outlive the call.
class Sig {
 public:
  constexpr explicit Sig(const char* text) : text_(text) {}
  constexpr const char* c_str() const { return text_; }

 private:
  const char* text_;
};

constexpr Sig sig(const char* text) { return Sig(text); }
inline Sig sig(const std::string& text) { return Sig(text.c_str()); }
Sig sig(std::string&& text) = delete;  // would point into a string about to go

// A method or field name: a C string or a std::string.
class Name {
 public:
  Name(const char* text) : text_(text) {  // NOLINT: names are written as literals
    if (text == nullptr) detail::throw_error("a null name", detail::kInvalidArgument);
  }
  Name(const std::string& text) : text_(text.c_str()) {}  // NOLINT
  const char* c_str() const { return text_; }

 private:
  const char* text_;
};

namespace detail {
template <>
inline constexpr bool kIsSig<Sig> = true;

// What one call works on: the thread's context, the object (or the class of
// a static member) and the class in which members are looked up.
struct Target {
  Context* context;
  jobject object;
  jclass cls;
};
struct Access;
}  // namespace detail

class Object;
class Global;
struct NativeMethod;

namespace detail {
// The instance members of a Java object, for kx::Object and kx::Global:
// each runs through Derived's with_instance(member), which gives member the
// target on this thread.
template <typename Derived>
class InstanceMembers {
 public:
  // An instance method: call<int>("length"), call<std::string>("substring", 1, 3).
  template <typename R = void, typename... A>
  R call(Name name, const A&... args) const;
  template <typename R = void, typename... A>
  R call(Name name, Sig signature, const A&... args) const;

  // Instance fields.
  template <typename T>
  T get(Name field) const;
  template <typename T>
  T get(Name field, Sig signature) const;
  template <typename T>
  void set(Name field, const T& value) const;
  template <typename T>
  void set(Name field, Sig signature, const T& value) const;

 private:
  const Derived& self() const { return static_cast<const Derived&>(*this); }
};

// The static members of a Java class, for kx::Class and a kx::Global made
// from one: each works on Derived's static_target().
template <typename Derived>
class StaticMembers {
 public:
  template <typename R = void, typename... A>
  R call_static(Name name, const A&... args) const;
  template <typename R = void, typename... A>
  R call_static(Name name, Sig signature, const A&... args) const;

  // A new instance: construct(std::string("a")), construct(kx::sig("(I)V"), 5).
  template <typename... A>
  Object construct(const A&... args) const;
  template <typename... A>
  Object construct(Sig signature, const A&... args) const;

  template <typename T>
  T get_static(Name field) const;
  template <typename T>
  T get_static(Name field, Sig signature) const;
  template <typename T>
  void set_static(Name field, const T& value) const;
  template <typename T>
  void set_static(Name field, Sig signature, const T& value) const;

 private:
  const Derived& self() const { return static_cast<const Derived&>(*this); }
};
}  // namespace detail

class Object : public detail::InstanceMembers<Object> {
 public:
  Object() noexcept = default;
  Object(Object&& other) noexcept;
  Object& operator=(Object&& other) noexcept;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object() { reset(); }

  explicit operator bool() const noexcept { return ref_ != nullptr; }
  // The local reference, still owned by this object.
  jobject ref() const noexcept { return ref_; }
  // Hands the local reference to the caller, who deletes it on this thread.
  jobject release() noexcept;
  // A global reference to the same object (null for a null object).
  Global global() const;

  // For a Java array of T (std::int32_t for int[], double for double[], any
  // primitive type but boolean): runs body(T* data, std::size_t size) on its
  // elements in place, without a copy where the JVM allows
  // (GetPrimitiveArrayCritical); what body writes is written back. body
  // must not call into Java and should be short: the JVM may hold off its
  // garbage collection meanwhile. Throws kx::Error for another kind of array.
  template <typename T, typename F>
  void with_elements(F&& body) const;

  // The object's instance methods and fields, each with a deduced
  // signature or one given by kx::sig right after the name:
  //   R call<R = void>(name, args...)       R call<R>(name, kx::sig(".."), args...)
  //   T get<T>(field)                        T get<T>(field, kx::sig(".."))
  //   void set(field, value)                 void set(field, kx::sig(".."), value)
  // (bodies shared with kx::Global in detail::InstanceMembers).
  using detail::InstanceMembers<Object>::call;
  using detail::InstanceMembers<Object>::get;
  using detail::InstanceMembers<Object>::set;

 protected:
  Object(detail::Context* context, jobject ref) noexcept;
  void reset() noexcept;
  detail::Context* owner() const;  // the context, checked to be this thread's
  detail::Target instance_target() const;
  template <typename F>
  decltype(auto) with_instance(F&& member) const {
    return member(instance_target());
  }
  Global make_global(bool is_class) const;

  detail::Context* context_ = nullptr;
  jobject ref_ = nullptr;
  mutable jclass class_ = nullptr;  // looked up on the first instance member
  // The declared class (the thread's cached global reference) that the
  // object was last found to be an instance of, as an argument.
  mutable jclass verified_ = nullptr;

  friend struct detail::Access;
  friend class detail::InstanceMembers<Object>;
};

// A class: its instance members are those of the java.lang.Class object;
// call_static, construct, get_static and set_static reach the class's own
// (detail::StaticMembers).
class Class : public Object, public detail::StaticMembers<Class> {
 public:
  Class() noexcept = default;

  Global global() const;  // a kx::Global that also offers the static members

  // The class's static methods and fields, and new instances:
  //   R call_static<R = void>(name, args...)  R call_static<R>(name, kx::sig(".."), args...)
  //   Object construct(args...)               Object construct(kx::sig("(I)V"), args...)
  //   T get_static<T>(field)                  T get_static<T>(field, kx::sig(".."))
  //   void set_static(field, value)           void set_static(field, kx::sig(".."), value)
  // call, get and set (of kx::Object) reach the java.lang.Class object.
  using detail::StaticMembers<Class>::call_static;
  using detail::StaticMembers<Class>::construct;
  using detail::StaticMembers<Class>::get_static;
  using detail::StaticMembers<Class>::set_static;

  // Registers C++ functions as the class's native methods, their signatures
  // deduced (kxjvm170/kx/natives.hpp): {kx::native<&add>("add"), ...}.
  void register_natives(std::initializer_list<NativeMethod> methods) const;

 private:
  using Object::Object;
  detail::Target static_target() const;

  friend struct detail::Access;
  friend class detail::StaticMembers<Class>;
};

// call, get and set reach the object's instance members; for a Global made
// from a kx::Class, call_static, construct, get_static and set_static reach
// the class's static ones (they throw for any other Global).
class Global : public detail::InstanceMembers<Global>, public detail::StaticMembers<Global> {
 public:
  Global() noexcept = default;
  Global(const Global& other);
  Global& operator=(const Global& other);
  Global(Global&& other) noexcept;
  Global& operator=(Global&& other) noexcept;
  ~Global() { reset(); }

  explicit operator bool() const noexcept { return ref_ != nullptr; }
  jobject ref() const noexcept { return ref_; }
  bool is_class() const noexcept { return is_class_; }

  // The members of kx::Object, and for a Global of a class those of kx::Class.
  using detail::InstanceMembers<Global>::call;
  using detail::InstanceMembers<Global>::get;
  using detail::InstanceMembers<Global>::set;
  using detail::StaticMembers<Global>::call_static;
  using detail::StaticMembers<Global>::construct;
  using detail::StaticMembers<Global>::get_static;
  using detail::StaticMembers<Global>::set_static;

 private:
  Global(detail::CreateFunction create, jobject ref, bool is_class) noexcept
      : create_(create), ref_(ref), is_class_(is_class) {}
  void reset() noexcept;
  // Runs member(target) with a target for this thread, whose lookup class
  // is the object's class (a local reference deleted afterwards).
  template <typename F>
  decltype(auto) with_instance(F&& member) const;
  detail::Target static_target() const;

  detail::CreateFunction create_ = nullptr;
  jobject ref_ = nullptr;
  bool is_class_ = false;

  friend struct detail::Access;
  friend class detail::InstanceMembers<Global>;
  friend class detail::StaticMembers<Global>;
};

// An object of the Java class that Tag names (struct Tag { static constexpr
// char kName[] = "a/b/C"; }), so that its descriptor "La/b/C;" is deduced
// where it is an argument or a result:
//   kx::Ref<Form> nfd = form_class.get_static<kx::Ref<Form>>("NFD");
// It is a kx::Object in every other way. kx::cast<Tag>(object) makes one of
// an Object, checked to be of that class.
template <typename Tag>
class Ref : public Object {
 public:
  Ref() noexcept = default;

 private:
  using Object::Object;
  friend struct detail::Access;
};

template <typename Tag>
Ref<Tag> cast(Object&& object);

// A value passed as the class that Tag names, for a deduced signature: text
// as java/lang/CharSequence, a kx::Object as the interface it implements.
// Checked against that class before the call; it refers to value, which
// must outlive the call.
template <typename Tag, typename T>
class As {
 public:
  explicit As(const T& value) noexcept : value_(&value) {}
  const T& value() const noexcept { return *value_; }

 private:
  const T* value_;
};

template <typename Tag, typename T>
As<Tag, T> as(const T& value) noexcept {
  static_assert(detail::kShape<T> == detail::Shape::kText || detail::kShape<T> == detail::Shape::kObject,
                "kx: kx::as takes text or a kx::Object");
  return As<Tag, T>(value);
}

class Vm {
 public:
  using CreateFunction = detail::CreateFunction;

  // Loads the module (see kxjvm170/kx/module.hpp for where it is looked
  // for) and calls its KX_CreateJavaVM with class_path, the host's own
  // class path (entries separated by ':'; empty for none). Only the first
  // call in a process creates the JVM and so decides the class path; later
  // ones join that JVM, and throw kx::VmRunningError when an entry they
  // give is not on its class path (kx::Vm::create() then joins it). Throws
  // kx::Error with the HRESULT on failure.
  static Vm create(const std::string& class_path = std::string());
  // The same with the module's path given.
  static Vm create(const std::string& class_path, const std::string& module_path);
  // The same with a KX_CreateJavaVM that the host looked up itself.
  static Vm create(CreateFunction create_function, const std::string& class_path = std::string());
  // Starts the JVM with options (kxjvm170/kx/vm_options.hpp): its class path,
  // JVM options and system properties, after the configured ones. When a
  // JVM already runs (or another call started it), they cannot be applied:
  // throws kx::VmRunningError, and kx::Vm::create() joins that JVM. A JVM
  // that started without the options (it did not read them) throws
  // kx::Error; it runs, and kx::Vm::create() joins it.
  static Vm create(const VmOptions& options);
  static Vm create(CreateFunction create_function, const VmOptions& options);

  // A class by name, "a/b/C" or "a.b.C". A class that is not found throws
  // kx::Error with the bridge's text and code.
  Class find_class(std::string_view name) const;

  // The calling thread's bridge object and JNIEnv, for what the face does
  // not cover. The face keeps the bridge's reference; the caller releases
  // nothing it did not AddRef.
  IKX_JavaVM* bridge() const { return detail::thread_context(create_)->bridge; }
  JNIEnv* env() const { return detail::thread_context(create_)->env; }

 private:
  explicit Vm(CreateFunction create_function) noexcept : create_(create_function) {}

  CreateFunction create_;
};

}  // namespace kx

#include "kxjvm170/kx/calls_inl.hpp"
#include "kxjvm170/kx/natives.hpp"
