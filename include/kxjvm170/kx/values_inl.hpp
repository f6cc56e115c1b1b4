// What crosses by value, made on the calling thread's JNIEnv (or the
// bridge's byte array slots): text both ways, byte arrays, arrays of every
// primitive type, String[] and object arrays. Included by calls_inl.hpp.
#pragma once

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::detail {

// A local reference that goes with the scope unless it is let go.
class OwnedRef {
 public:
  OwnedRef(JNIEnv* env, jobject ref) noexcept : env_(env), ref_(ref) {}
  OwnedRef(const OwnedRef&) = delete;
  OwnedRef& operator=(const OwnedRef&) = delete;
  ~OwnedRef() {
    if (ref_ != nullptr) env_->DeleteLocalRef(ref_);
  }
  jobject release() noexcept {
    jobject ref = ref_;
    ref_ = nullptr;
    return ref;
  }

 private:
  JNIEnv* env_;
  jobject ref_;
};

// ---- Text and byte arrays -------------------------------------------------

inline jstring new_string(JNIEnv* env, std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
    throw_error("the text is too long for a Java string", kInvalidArgument);
  }
  Utf16Buffer buffer;
  char16_t* units = buffer.reserve(text.size());
  std::size_t count = 0;
  if (!utf8_to_utf16(text, units, &count)) {
    throw_error("the text is not valid UTF-8", kInvalidArgument);
  }
  jstring string = env->NewString(reinterpret_cast<const jchar*>(units), static_cast<jsize>(count));
  if (string == nullptr) throw_pending(env, "no Java string could be made");
  return string;
}

inline jstring new_string(Context* context, std::string_view text) {
  return new_string(context->env, text);
}

inline jstring new_string(Context* context, const std::string& text) {
  return new_string(context, std::string_view(text));
}

inline jstring new_string(Context* context, const char* text) {
  return text != nullptr ? new_string(context, std::string_view(text)) : nullptr;
}

inline jstring new_string(Context* context, const std::optional<std::string>& text) {
  return text ? new_string(context, std::string_view(*text)) : nullptr;
}

inline jbyteArray new_byte_array(Context* context, const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    throw_error("the byte array is too long for Java", kInvalidArgument);
  }
  const auto count = static_cast<std::int32_t>(bytes.size());
  IKX_JavaVM* bridge = context->bridge;
  jbyteArray array = nullptr;
  check(bridge, bridge->NewByteArray(&array, count));
  if (array == nullptr) throw_error("no Java byte array could be made", kOutOfMemory);
  if (count > 0) {
    const HRESULT result = bridge->WriteByteArray(array, 0, bytes.data(), count);
    if (failed(result)) {
      context->env->DeleteLocalRef(array);
      throw_bridge_error(bridge, result);
    }
  }
  return array;
}

inline jbyteArray new_byte_array(Context* context,
                                 const std::optional<std::vector<std::uint8_t>>& bytes) {
  return bytes ? new_byte_array(context, *bytes) : nullptr;
}

inline std::string read_string(JNIEnv* env, jstring string) {
  const jsize count = env->GetStringLength(string);
  Utf16Buffer buffer;
  char16_t* units = buffer.reserve(static_cast<std::size_t>(count));
  env->GetStringRegion(string, 0, count, reinterpret_cast<jchar*>(units));
  return utf16_to_utf8(units, static_cast<std::size_t>(count));
}

inline std::vector<std::uint8_t> read_bytes(Context* context, jbyteArray array) {
  const jsize count = context->env->GetArrayLength(array);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
  if (count > 0)
    check(context->bridge, context->bridge->ReadByteArray(array, 0, count, bytes.data()));
  return bytes;
}

// ---- Arrays ---------------------------------------------------------------

inline jsize array_length(std::size_t size) {
  if (size > static_cast<std::size_t>(INT32_MAX)) {
    throw_error("the array is too long for Java", kInvalidArgument);
  }
  return static_cast<jsize>(size);
}

// A Java array of T's type with values' elements: one copy.
template <typename T>
jarray new_primitive_array(JNIEnv* env, const std::vector<T>& values) {
  using Type = JavaType<T>;
  using Jni = typename Type::jni_type;
  const jsize count = array_length(values.size());
  auto array = (env->*Type::new_array)(count);
  if (array == nullptr) throw_pending(env, "no Java array could be made");
  if constexpr (std::is_same_v<T, bool>) {
    const std::vector<jboolean> flags(values.begin(), values.end());
    (env->*Type::set_region)(array, 0, count, flags.data());
  } else {
    static_assert(sizeof(T) == sizeof(Jni));
    (env->*Type::set_region)(array, 0, count, reinterpret_cast<const Jni*>(values.data()));
  }
  return array;
}

template <typename T>
std::vector<T> read_primitive_array(JNIEnv* env, jarray array) {
  using Type = JavaType<T>;
  using Array = typename Type::array_type;
  const jsize count = env->GetArrayLength(array);
  if constexpr (std::is_same_v<T, bool>) {
    std::vector<jboolean> flags(static_cast<std::size_t>(count));
    (env->*Type::get_region)(static_cast<Array>(array), 0, count, flags.data());
    std::vector<bool> values(flags.size());
    for (std::size_t i = 0; i < flags.size(); ++i) values[i] = flags[i] != 0;
    return values;
  } else {
    std::vector<T> values(static_cast<std::size_t>(count));
    (env->*Type::get_region)(static_cast<Array>(array), 0, count,
                             reinterpret_cast<typename Type::jni_type*>(values.data()));
    return values;
  }
}

// A String[] of texts; string_class is java.lang.String.
inline jobjectArray new_string_array(JNIEnv* env, jclass string_class,
                                     const std::vector<std::string>& texts) {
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

inline jobjectArray new_string_array(Context* context, const std::vector<std::string>& texts) {
  return new_string_array(context->env, declared_class(context, "Ljava/lang/String;"), texts);
}

inline std::vector<std::string> read_string_array(JNIEnv* env, jobjectArray array) {
  const jsize count = env->GetArrayLength(array);
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(count));
  for (jsize i = 0; i < count; ++i) {
    auto string = static_cast<jstring>(env->GetObjectArrayElement(array, i));
    OwnedRef owner(env, string);
    if (string == nullptr) {
      throw_error("the Java array holds a null string at index " + std::to_string(i),
                  kNullPointer);
    }
    texts.push_back(read_string(env, string));
  }
  return texts;
}

// declared: the array's type in the signature ("[Ljava/util/List;"), or a
// type every array is ("Ljava/lang/Object;"), for Object[]. refs: the
// elements. Java checks each element (ArrayStoreException).
inline jobjectArray new_object_array(Context* context, const std::vector<jobject>& refs,
                                     std::string_view declared) {
  JNIEnv* env = context->env;
  const std::string_view element =
      declared.size() > 1 && declared[0] == '[' ? declared.substr(1) : "Ljava/lang/Object;";
  jclass element_class = declared_class(context, element);
  auto array = env->NewObjectArray(array_length(refs.size()), element_class, nullptr);
  if (array == nullptr) throw_pending(env, "no Java array could be made");
  OwnedRef owner(env, array);
  for (std::size_t i = 0; i < refs.size(); ++i) {
    env->SetObjectArrayElement(array, static_cast<jsize>(i), refs[i]);
    if (env->ExceptionCheck()) throw_pending(env, "the array element could not be stored");
  }
  owner.release();
  return array;
}

// The elements of a Java object array, each a new local reference.
inline std::vector<jobject> read_object_array(JNIEnv* env, jobjectArray array) {
  const jsize count = env->GetArrayLength(array);
  std::vector<jobject> refs;
  try {
    refs.reserve(static_cast<std::size_t>(count));
  } catch (...) {
    throw_error("out of memory", kOutOfMemory);
  }
  for (jsize i = 0; i < count; ++i) refs.push_back(env->GetObjectArrayElement(array, i));
  return refs;
}

}  // namespace kx::detail
