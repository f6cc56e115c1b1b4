// Which C++ types cross to Java, as what, and the JNI signatures made of them.
//
// Deduced (the signature is made at compile time): bool Z, std::int8_t B,
// char16_t C, std::int16_t S, int (std::int32_t) I, std::int64_t J, float F,
// double D, text Ljava/lang/String; (arguments: std::string, std::string_view,
// const char*; results: std::string and std::optional<std::string>, which own
// their text), std::vector of those primitive types [Z .. [D,
// std::vector<std::string> [Ljava/lang/String;, and a void result V. Plain
// C++ integers and char cross as the Java type of their width, their value
// checked (CheckedType below).
// Passed and returned only with an explicit kx::sig: kx::Object, kx::Class,
// kx::Global (arguments only), nullptr (a null reference), object arrays as
// std::vector<kx::Object> and byte arrays as std::vector<std::uint8_t> (or
// std::optional of one, for a null array).
#pragma once

#include <jni.h>

#include "kxjvm170/ikx_javavm.h"
#include "kxjvm170/kx/errors.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kx {
class Object;
class Class;
class Global;
template <typename Tag>
class Ref;
template <typename Tag, typename T>
class As;
}  // namespace kx

namespace kx::detail {

// Text of N characters held in a constant expression.
template <std::size_t N>
struct Text {
  char chars[N + 1] = {};
  constexpr Text() = default;
  constexpr Text(const char (&text)[N + 1]) {  // NOLINT: made from literals
    for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
};

template <std::size_t K>
constexpr Text<K - 1> text(const char (&literal)[K]) {
  return Text<K - 1>(literal);
}

template <std::size_t N, std::size_t M>
constexpr Text<N + M> operator+(const Text<N>& left, const Text<M>& right) {
  Text<N + M> joined;
  for (std::size_t i = 0; i < N; ++i) joined.chars[i] = left.chars[i];
  for (std::size_t i = 0; i < M; ++i) joined.chars[N + i] = right.chars[i];
  return joined;
}

// What a C++ type is on the Java side.
enum class Shape {
  kNone,  // not a Java type
  kVoid,
  kPrimitive,
  kText,
  kOptionalText,
  kBytes,
  kOptionalBytes,
  kPrimitiveArray,  // std::vector of a primitive type
  kTextArray,       // std::vector<std::string>, String[]
  kObjectArray,     // std::vector<kx::Object>, an array of the signature's type
  kObject,
  kTagged,  // kx::As: text or a handle, passed as its tag's class
  kClass,
  kGlobal,
  kNull,
};

template <typename T, typename = void>
struct JavaType {
  static constexpr Shape shape = Shape::kNone;
  static constexpr bool deduced = false;
};

// One primitive: its signature letter, its JNI type, the type it travels as
// in a variadic argument list. Each Java type's table (KX_FACE_PRIMITIVE)
// names both routes: the bridge's instance and static call slots (null
// where the bridge has none, and the call goes through the JNIEnv) with the
// type they write, and the JNIEnv's functions.
template <char Letter, typename Jni, typename Vararg>
struct PrimitiveType {
  static constexpr Shape shape = Shape::kPrimitive;
  static constexpr bool deduced = true;
  static constexpr char letter = Letter;
  static constexpr Text<1> code = Text<1>({Letter, '\0'});
  using jni_type = Jni;
  using vararg_type = Vararg;
};

#define KX_FACE_PRIMITIVE(Cpp, Letter, Jni, Vararg, Name, member, Out, slot_, static_slot_) \
  template <>                                                                              \
  struct JavaType<Cpp> : PrimitiveType<Letter, Jni, Vararg> {                              \
    using slot_type = Out;                                                                 \
    using array_type = Jni##Array;                                                         \
    static constexpr auto new_array = &JNIEnv::New##Name##Array;                           \
    static constexpr auto get_region = &JNIEnv::Get##Name##ArrayRegion;                    \
    static constexpr auto set_region = &JNIEnv::Set##Name##ArrayRegion;                    \
    static constexpr auto slot = slot_;                                                    \
    static constexpr auto static_slot = static_slot_;                                      \
    static constexpr auto call = &JNIEnv::Call##Name##MethodA;                             \
    static constexpr auto call_static = &JNIEnv::CallStatic##Name##MethodA;                \
    static constexpr auto get_field = &JNIEnv::Get##Name##Field;                           \
    static constexpr auto get_static_field = &JNIEnv::GetStatic##Name##Field;              \
    static constexpr auto set_field = &JNIEnv::Set##Name##Field;                           \
    static constexpr auto set_static_field = &JNIEnv::SetStatic##Name##Field;              \
    static void put(jvalue* value, Jni v) { value->member = v; }                           \
    static Jni get(const jvalue& value) { return value.member; }                           \
  };

KX_FACE_PRIMITIVE(bool, 'Z', jboolean, int, Boolean, z, std::int32_t,
                  &IKX_JavaVM::CallBooleanMethod, &IKX_JavaVM::CallStaticBooleanMethod)
KX_FACE_PRIMITIVE(std::int8_t, 'B', jbyte, int, Byte, b, std::int8_t, &IKX_JavaVM::CallByteMethod,
                  nullptr)
KX_FACE_PRIMITIVE(char16_t, 'C', jchar, int, Char, c, jchar, nullptr, nullptr)
KX_FACE_PRIMITIVE(std::int16_t, 'S', jshort, int, Short, s, std::int16_t,
                  &IKX_JavaVM::CallShortMethod, nullptr)
KX_FACE_PRIMITIVE(std::int32_t, 'I', jint, jint, Int, i, std::int32_t, &IKX_JavaVM::CallIntMethod,
                  nullptr)
KX_FACE_PRIMITIVE(std::int64_t, 'J', jlong, jlong, Long, j, std::int64_t,
                  &IKX_JavaVM::CallLongMethod, nullptr)
KX_FACE_PRIMITIVE(float, 'F', jfloat, double, Float, f, float, &IKX_JavaVM::CallFloatMethod,
                  nullptr)
KX_FACE_PRIMITIVE(double, 'D', jdouble, double, Double, d, double, &IKX_JavaVM::CallDoubleMethod,
                  nullptr)

#undef KX_FACE_PRIMITIVE

// Plain C++ types that cross as one of the above, with their value checked
// at run time both ways (a kx::Error where it does not fit): char as a Java
// char (ASCII only: other chars are pieces of UTF-8), unsigned and size_t
// as int (Java's sizes and indices), long long and unsigned long long as
// long, and long as the one of its width.
template <typename Cpp, typename As>
struct CheckedType : JavaType<As> {
  using cpp_type = Cpp;
  static constexpr bool checked = true;
};

template <typename T>
inline constexpr bool kPlainInteger =
    (std::is_same_v<T, unsigned> || std::is_same_v<T, long> || std::is_same_v<T, unsigned long> ||
     std::is_same_v<T, long long> || std::is_same_v<T, unsigned long long>) &&
    !std::is_same_v<T, std::int32_t> && !std::is_same_v<T, std::int64_t>;

template <typename T>
using PlainAs = std::conditional_t<std::is_same_v<T, std::size_t> || std::is_same_v<T, unsigned> ||
                                       sizeof(T) == 4,
                                   std::int32_t, std::int64_t>;

template <>
struct JavaType<char> : CheckedType<char, char16_t> {};
template <typename T>
struct JavaType<T, std::enable_if_t<kPlainInteger<T>>> : CheckedType<T, PlainAs<T>> {};

template <typename T, typename = void>
struct IsChecked : std::false_type {};
template <typename T>
struct IsChecked<T, std::void_t<decltype(JavaType<T>::checked)>> : std::true_type {};

[[noreturn]] KX_FACE_COLD inline void throw_not_fitting(const char* what) {
  throw_error(what, kInvalidArgument);
}

// value as the JNI type J; throws when it does not fit.
template <typename J, typename T>
J to_java(T value) {
  using Limits = std::numeric_limits<J>;
  if constexpr (std::is_same_v<T, char>) {
    if (static_cast<unsigned char>(value) >= 0x80) {
      throw_not_fitting("a char argument does not fit a Java char: it is not ASCII (pass text as std::string)");
    }
  } else if constexpr (IsChecked<T>::value && std::is_signed_v<T>) {
    if (value < Limits::min() || value > Limits::max()) {
      throw_not_fitting("an argument's value does not fit its Java type");
    }
  } else if constexpr (IsChecked<T>::value) {
    if (static_cast<unsigned long long>(value) > static_cast<unsigned long long>(Limits::max())) {
      throw_not_fitting("an argument's value does not fit its Java type");
    }
  }
  return static_cast<J>(value);
}

// A Java value as T; throws when it does not fit. Each checked type is at
// least as wide as its Java type, so only the sign and char's ASCII matter.
template <typename T, typename J>
T from_java(J value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value != 0;
  } else if constexpr (std::is_same_v<T, char>) {
    if (value >= 0x80) throw_not_fitting("a Java char does not fit a C++ char: it is not ASCII (read it as char16_t)");
  } else if constexpr (IsChecked<T>::value && std::is_unsigned_v<T>) {
    if (value < 0) throw_not_fitting("a negative Java value does not fit an unsigned C++ result");
  }
  return static_cast<T>(value);
}

template <>
struct JavaType<void> {
  static constexpr Shape shape = Shape::kVoid;
  static constexpr bool deduced = true;
  static constexpr Text<1> code = Text<1>("V");
};

template <Shape S, bool Deduced>
struct ReferenceType {
  static constexpr Shape shape = S;
  static constexpr bool deduced = Deduced;
};

struct StringType : ReferenceType<Shape::kText, true> {
  static constexpr Text<18> code = Text<18>("Ljava/lang/String;");
};
template <>
struct JavaType<std::string> : StringType {};
template <>
struct JavaType<std::string_view> : StringType {};
template <>
struct JavaType<const char*> : StringType {};
template <>
struct JavaType<char*> : StringType {};  // a char array, decayed
template <>
struct JavaType<std::optional<std::string>> : StringType {
  static constexpr Shape shape = Shape::kOptionalText;
};
template <>
struct JavaType<std::vector<std::uint8_t>> : ReferenceType<Shape::kBytes, false> {};
template <>
struct JavaType<std::optional<std::vector<std::uint8_t>>>
    : ReferenceType<Shape::kOptionalBytes, false> {};
// Arrays of the primitive types above, deduced as "[" and the element's letter.
template <typename T>
inline constexpr bool kArrayElement =
    std::is_same_v<T, bool> || std::is_same_v<T, std::int8_t> || std::is_same_v<T, char16_t> ||
    std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t> ||
    std::is_same_v<T, std::int64_t> || std::is_same_v<T, float> || std::is_same_v<T, double>;

template <typename T>
struct JavaType<std::vector<T>, std::enable_if_t<kArrayElement<T>>>
    : ReferenceType<Shape::kPrimitiveArray, true> {
  using element = T;
  static constexpr Text<2> code = Text<2>({'[', JavaType<T>::letter, '\0'});
};
template <>
struct JavaType<std::vector<std::string>> : ReferenceType<Shape::kTextArray, true> {
  static constexpr Text<19> code = Text<19>("[Ljava/lang/String;");
};
template <>
struct JavaType<std::vector<Object>> : ReferenceType<Shape::kObjectArray, false> {};
template <>
struct JavaType<Object> : ReferenceType<Shape::kObject, false> {};

// A class tag names a Java class: struct Form { static constexpr char kName[] =
// "java/text/Normalizer$Form"; }. Its objects' descriptor is deduced.
template <typename Tag>
inline constexpr auto kTagCode =
    text("L") + Text<sizeof(Tag::kName) - 1>(Tag::kName) + text(";");

template <typename Tag>
struct JavaType<Ref<Tag>> : ReferenceType<Shape::kObject, true> {
  static constexpr auto code = kTagCode<Tag>;
};
template <typename Tag, typename T>
struct JavaType<As<Tag, T>> : ReferenceType<Shape::kTagged, true> {
  static constexpr auto code = kTagCode<Tag>;
};
template <>
struct JavaType<Class> : ReferenceType<Shape::kClass, false> {};
template <>
struct JavaType<Global> : ReferenceType<Shape::kGlobal, false> {};
template <>
struct JavaType<std::nullptr_t> : ReferenceType<Shape::kNull, false> {};

template <typename T>
using Plain = std::decay_t<T>;

template <typename T>
inline constexpr Shape kShape = JavaType<Plain<T>>::shape;

template <typename T>
inline constexpr bool kPassable = kShape<T> != Shape::kNone&& kShape<T> != Shape::kVoid;

template <typename T>
inline constexpr bool kBorrowsText =
    std::is_same_v<T, std::string_view> || std::is_same_v<T, const char*> ||
    std::is_same_v<T, char*>;

// A result owns what it holds: a view or pointer into the text would outlive it.
template <typename T>
inline constexpr bool kReturnable =
    kShape<T> != Shape::kNone&& kShape<T> != Shape::kGlobal&& kShape<T> !=
    Shape::kNull&& std::is_same_v<T, Plain<T>> && !kBorrowsText<T>;

template <typename T>
inline constexpr bool kDeduced = JavaType<Plain<T>>::deduced;

template <typename T>
inline constexpr bool kIsSig = false;

// "(" argument codes ")" result code, for deduced types only.
template <typename R, typename... A>
inline constexpr auto kMethodSignature = (text("(") + ... + JavaType<Plain<A>>::code) +
                                         text(")") + JavaType<R>::code;

// "(" argument codes ")": what the bridge's NewObject takes.
template <typename... A>
inline constexpr auto kConstructorArguments = (text("(") + ... + JavaType<Plain<A>>::code) +
                                              text(")");

// ---- Explicit signatures, checked when they are used ---------------------

// Takes one field type off the front of rest ("I", "[[J", "Ljava/lang/String;").
inline bool take_type(std::string_view* rest, std::string_view* type) {
  std::size_t n = 0;
  while (n < rest->size() && (*rest)[n] == '[') ++n;
  if (n == rest->size()) return false;
  switch ((*rest)[n]) {
    case 'Z':
    case 'B':
    case 'C':
    case 'S':
    case 'I':
    case 'J':
    case 'F':
    case 'D':
      ++n;
      break;
    case 'L': {
      const std::size_t end = rest->find(';', n);
      if (end == std::string_view::npos || end == n + 1) return false;
      n = end + 1;
      break;
    }
    default:
      return false;
  }
  *type = rest->substr(0, n);
  rest->remove_prefix(n);
  return true;
}

inline bool is_reference(std::string_view type) {
  return !type.empty() && (type[0] == 'L' || type[0] == '[');
}

// The types a java.lang.String may be passed as.
inline bool takes_string(std::string_view type) {
  for (std::string_view super :
       {"Ljava/lang/String;", "Ljava/lang/Object;", "Ljava/lang/CharSequence;",
        "Ljava/lang/Comparable;", "Ljava/io/Serializable;", "Ljava/lang/constant/Constable;",
        "Ljava/lang/constant/ConstantDesc;"}) {
    if (type == super) return true;
  }
  return false;
}

// The types every Java array is.
inline bool takes_array(std::string_view type) {
  return type == "Ljava/lang/Object;" || type == "Ljava/lang/Cloneable;" ||
         type == "Ljava/io/Serializable;";
}

// Whether an argument of type A may be passed where the signature says type.
template <typename A>
bool fits_argument(std::string_view type) {
  constexpr Shape shape = kShape<A>;
  if constexpr (shape == Shape::kPrimitive) {
    return type.size() == 1 && type[0] == JavaType<Plain<A>>::letter;
  } else if constexpr (shape == Shape::kText || shape == Shape::kOptionalText) {
    return takes_string(type);
  } else if constexpr (shape == Shape::kBytes || shape == Shape::kOptionalBytes) {
    return type == "[B" || takes_array(type);
  } else if constexpr (shape == Shape::kPrimitiveArray) {
    return type == JavaType<Plain<A>>::code.chars || takes_array(type);
  } else if constexpr (shape == Shape::kTextArray) {
    return (type.size() > 1 && type[0] == '[' && takes_string(type.substr(1))) ||
           takes_array(type);
  } else if constexpr (shape == Shape::kObjectArray) {
    return (type.size() > 1 && type[0] == '[' && is_reference(type.substr(1))) ||
           takes_array(type);
  } else {
    return is_reference(type);
  }
}

// Whether a result of the signature's type may be read as R.
template <typename R>
bool fits_result(std::string_view type) {
  constexpr Shape shape = kShape<R>;
  if constexpr (shape == Shape::kVoid) {
    return type == "V";
  } else if constexpr (shape == Shape::kPrimitive) {
    return type.size() == 1 && type[0] == JavaType<R>::letter;
  } else if constexpr (shape == Shape::kText || shape == Shape::kOptionalText) {
    return type == "Ljava/lang/String;";
  } else if constexpr (shape == Shape::kBytes || shape == Shape::kOptionalBytes) {
    return type == "[B";
  } else if constexpr (shape == Shape::kPrimitiveArray || shape == Shape::kTextArray) {
    return type == JavaType<R>::code.chars;  // exactly: the elements are read as that type
  } else if constexpr (shape == Shape::kObjectArray) {
    return type.size() > 1 && type[0] == '[' && is_reference(type.substr(1));
  } else if constexpr (shape == Shape::kClass) {
    return type == "Ljava/lang/Class;";
  } else {
    return is_reference(type);
  }
}

// The first problem of a method signature for R and A..., or null when it
// fits. constructor: the result may also be left out ("(I)").
template <typename R, typename... A>
const char* signature_problem(std::string_view signature, bool constructor) {
  if (signature.empty() || signature[0] != '(') return "does not start with '('";
  signature.remove_prefix(1);
  std::string_view type;
  bool fits[] = {true, (take_type(&signature, &type) && fits_argument<A>(type))...};
  for (bool each : fits) {
    if (!each) return "does not fit the argument types";
  }
  if (signature.empty() || signature[0] != ')') return "does not fit the number of arguments";
  signature.remove_prefix(1);
  if (constructor && signature.empty()) return nullptr;
  if (signature == "V") return fits_result<R>(signature) ? nullptr : "does not fit the result type";
  if (!take_type(&signature, &type) || !signature.empty()) return "has no valid result type";
  return fits_result<R>(type) ? nullptr : "does not fit the result type";
}

// The problem of a field signature for T, or null when it fits.
template <typename T, bool Setting>
const char* field_problem(std::string_view signature) {
  std::string_view type;
  if (!take_type(&signature, &type) || !signature.empty()) return "is not one field type";
  const bool fits = Setting ? fits_argument<T>(type) : fits_result<T>(type);
  return fits ? nullptr : "does not fit the field's C++ type";
}

}  // namespace kx::detail
