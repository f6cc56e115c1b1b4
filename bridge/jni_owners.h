// Move-only owners of the JNI resources that bridge methods make for their
// own work: local references, string characters and byte array elements.
//
// A host thread attached from native code never returns to Java, so the JVM
// frees nothing that such a thread leaves behind: a local reference that a
// method makes and does not delete stays, with the object it keeps alive, for
// the thread's whole life; characters or elements not released stay pinned
// or copied. Each owner holds one resource together with the environment of
// the thread that made it and gives it back when the owner goes, on every
// path out of the method. Release() hands a reference on instead (to the host,
// as an out value), after which the owner holds nothing.
//
// An owner is used on the thread whose environment it holds. What the owners
// call on destruction (DeleteLocalRef, ReleaseStringChars,
// ReleaseByteArrayElements) is allowed by the JNI specification while an
// exception is pending. Each owner is two or three pointers and inlines to the
// one JNI call that a hand-written pair would make.
#pragma once

#include <jni.h>

namespace kx_jni {

// One local reference (jobject, jclass, jstring, jthrowable, ...).
template <typename T>
class LocalRef {
 public:
  explicit LocalRef(JNIEnv* env, T ref = nullptr) noexcept : env_(env), ref_(ref) {}
  LocalRef(LocalRef&& other) noexcept : env_(other.env_), ref_(other.Release()) {}
  LocalRef& operator=(LocalRef&& other) noexcept {
    if (this != &other) {
      Reset(other.Release());
      env_ = other.env_;
    }
    return *this;
  }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  ~LocalRef() { Reset(); }

  T get() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }

  // Hands the reference on; the caller owns it now.
  T Release() noexcept {
    T ref = ref_;
    ref_ = nullptr;
    return ref;
  }
  // Deletes the held reference (if any) and holds ref instead.
  void Reset(T ref = nullptr) noexcept {
    if (ref_ != nullptr) env_->DeleteLocalRef(ref_);
    ref_ = ref;
  }
  // For an out argument: deletes the held reference and gives the address
  // that receives the next one, which the owner then holds.
  T* Put() noexcept {
    Reset();
    return &ref_;
  }

 private:
  JNIEnv* env_;
  T ref_;
};

// The UTF-16 characters of a Java string (GetStringChars), released with
// ReleaseStringChars. get() is null when the string is null or the JVM gave
// no characters (it then has an exception pending).
class StringChars {
 public:
  StringChars(JNIEnv* env, jstring string) noexcept
      : env_(env),
        string_(string),
        chars_(string != nullptr ? env->GetStringChars(string, nullptr) : nullptr) {}
  StringChars(StringChars&& other) noexcept
      : env_(other.env_), string_(other.string_), chars_(other.chars_) {
    other.chars_ = nullptr;
  }
  StringChars(const StringChars&) = delete;
  StringChars& operator=(const StringChars&) = delete;
  StringChars& operator=(StringChars&&) = delete;
  ~StringChars() {
    if (chars_ != nullptr) env_->ReleaseStringChars(string_, chars_);
  }

  const jchar* get() const { return chars_; }
  explicit operator bool() const { return chars_ != nullptr; }

 private:
  JNIEnv* env_;
  jstring string_;
  const jchar* chars_;
};

// The elements of a Java byte array (GetByteArrayElements). Changes reach the
// array only through Commit(); the destructor and Abort() release the
// elements without writing them back, so a method that leaves early never
// writes a half-done copy into the array.
class ByteArrayElements {
 public:
  ByteArrayElements(JNIEnv* env, jbyteArray array) noexcept
      : env_(env), array_(array), elements_(env->GetByteArrayElements(array, nullptr)) {}
  ByteArrayElements(ByteArrayElements&& other) noexcept
      : env_(other.env_), array_(other.array_), elements_(other.elements_) {
    other.elements_ = nullptr;
  }
  ByteArrayElements(const ByteArrayElements&) = delete;
  ByteArrayElements& operator=(const ByteArrayElements&) = delete;
  ByteArrayElements& operator=(ByteArrayElements&&) = delete;
  ~ByteArrayElements() { Abort(); }

  jbyte* get() const { return elements_; }
  explicit operator bool() const { return elements_ != nullptr; }

  // Writes the elements back into the array and releases them (mode 0).
  void Commit() noexcept { Finish(0); }
  // Releases the elements without writing them back (JNI_ABORT).
  void Abort() noexcept { Finish(JNI_ABORT); }

 private:
  void Finish(jint mode) noexcept {
    if (elements_ == nullptr) return;
    env_->ReleaseByteArrayElements(array_, elements_, mode);
    elements_ = nullptr;
  }

  JNIEnv* env_;
  jbyteArray array_;
  jbyte* elements_;
};

}  // namespace kx_jni
