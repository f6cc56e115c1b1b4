// Owning holders for what the bridge hands to the host: IKX_String objects
// (released once) and JNI local references (deleted through the bridge; the
// main thread was attached natively, so a reference left behind is a leak).
#pragma once

#include <string>

#include "kxjvm170/ikx_javavm.h"

namespace kxhost {

class KxString {
 public:
  KxString() = default;
  ~KxString() { Reset(); }
  KxString(const KxString&) = delete;
  KxString& operator=(const KxString&) = delete;

  // For a bridge method's out argument; releases what was held.
  IKX_String** Out() {
    Reset();
    return &string_;
  }
  bool Empty() const { return string_ == nullptr; }
  // The text as UTF-8; empty when nothing is held.
  std::string Utf8() const;

 private:
  void Reset();
  IKX_String* string_ = nullptr;
};

template <typename Ref>
class LocalRef {
 public:
  explicit LocalRef(IKX_JavaVM* vm, Ref ref = nullptr) : vm_(vm), ref_(ref) {}
  ~LocalRef() { Reset(); }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;

  Ref* Out() {
    Reset();
    return &ref_;
  }
  Ref get() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }

 private:
  void Reset() {
    if (ref_ != nullptr) vm_->DeleteLocalRef(ref_);
    ref_ = nullptr;
  }
  IKX_JavaVM* vm_;
  Ref ref_;
};

}  // namespace kxhost
