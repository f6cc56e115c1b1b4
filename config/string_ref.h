// CKX_StringRef: the owning holder of one IKX_String.
//
// A non-empty holder owns exactly one reference. A string that arrives from a
// creating call (CreateString, Concat, an out parameter) is taken over without
// AddRef; sharing another holder's string calls AddRef once. A failed creation
// or concatenation leaves the holder empty; nothing else reports it. One
// thread at a time.
#pragma once

#include <cstdint>

#include "platform/kxshr.h"

class CKX_StringRef {
 public:
  CKX_StringRef() = default;
  // Direct: CreateString from text, which must not be null.
  explicit CKX_StringRef(const char16_t* text);
  // Through a private copy of text; a null text gives an empty holder.
  struct CopyTag {};
  CKX_StringRef(CopyTag, const char16_t* text);
  CKX_StringRef(const CKX_StringRef& other);
  ~CKX_StringRef();

  // The first four return a holder that shares the result (one further
  // reference, dropped by the caller at once). The text passed to Assign or
  // AssignCopy must not be this holder's own text.
  CKX_StringRef Assign(const char16_t* text);
  CKX_StringRef AssignCopy(const char16_t* text);
  CKX_StringRef AssignRef(const CKX_StringRef& other);
  CKX_StringRef Append(const CKX_StringRef& other);

  // Null for an empty holder; owned by the string.
  const char16_t* Text() const;
  // 0 for an empty holder; otherwise counts the terminator (1 for "").
  int32_t Length() const;
  // Empties the holder and returns its slot, to be filled by a creating call.
  IKX_String** ReleaseForOutput();
  // The held string without a new reference (null when empty).
  IKX_String* Get() const { return string_; }

  CKX_StringRef& operator=(const CKX_StringRef& other) = delete;

 private:
  void Reset();
  IKX_String* string_ = nullptr;
};
