// CKX_StringRef: one owned reference to a shared-library string.
#include "config/string_ref.h"

#include <cstring>

#include "os/wide.h"

namespace {

// A new string made from a private copy of text; null when the copy or the
// string cannot be made.
IKX_String* CreateThroughCopy(const char16_t* text) {
  // Counts the terminator too: for "abc", count is 4 and bytes is 8.
  uint32_t count = static_cast<uint32_t>(wcslen(text)) + 1;
  uint64_t bytes = static_cast<uint64_t>(count) * sizeof(char16_t);
  // The product is formed in 64 bits, and where size_t is narrower a larger value is clamped
  // instead of wrapping to a small size that the memcpy below would share.
  size_t size = bytes > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(bytes);
  auto* copy = static_cast<char16_t*>(SharedAlloc(size));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, size);
  IKX_String* string = nullptr;
  // Whatever a failed call left in the out parameter is dropped, so callers test for null alone.
  if (FAILED(CreateString(copy, &string))) string = nullptr;
  SharedFree(copy);
  return string;
}

IKX_String* CreateDirect(const char16_t* text) {
  IKX_String* string = nullptr;
  if (FAILED(CreateString(text, &string))) return nullptr;
  return string;
}

}  // namespace

CKX_StringRef::CKX_StringRef(const char16_t* text) : string_(CreateDirect(text)) {}

CKX_StringRef::CKX_StringRef(CopyTag, const char16_t* text)
    : string_(text == nullptr ? nullptr : CreateThroughCopy(text)) {}

CKX_StringRef::CKX_StringRef(const CKX_StringRef& other) : string_(other.string_) {
  if (string_ != nullptr) string_->AddRef();
}

CKX_StringRef::~CKX_StringRef() { Reset(); }

void CKX_StringRef::Reset() {
  // The slot is cleared before Release runs, so the holder is already empty by then and a second
  // Reset does nothing.
  IKX_String* old = string_;
  string_ = nullptr;
  if (old != nullptr) old->Release();
}

CKX_StringRef CKX_StringRef::Assign(const char16_t* text) {
  // Releasing the old string first may free its text, which is why text must not point into it.
  Reset();
  string_ = CreateDirect(text);
  return *this;
}

CKX_StringRef CKX_StringRef::AssignCopy(const char16_t* text) {
  Reset();
  if (text != nullptr) string_ = CreateThroughCopy(text);
  return *this;
}

CKX_StringRef CKX_StringRef::AssignRef(const CKX_StringRef& other) {
  if (&other != this) {
    // Taken before the release: other may hold the only other reference.
    IKX_String* shared = other.string_;
    if (shared != nullptr) shared->AddRef();
    Reset();
    string_ = shared;
  }
  return *this;
}

CKX_StringRef CKX_StringRef::Append(const CKX_StringRef& other) {
  // Nothing to join: the holder shares the other's string, and stays empty if that is empty too.
  if (string_ == nullptr) {
    string_ = other.string_;
    if (string_ != nullptr) string_->AddRef();
    return *this;
  }
  IKX_String* joined = nullptr;
  // Concat reads the current string, so Reset has to wait until after it. This order also lets a
  // holder be appended to itself. On failure the old text is gone as well.
  if (FAILED(string_->Concat(other.string_, &joined))) joined = nullptr;
  Reset();
  string_ = joined;
  return *this;
}

const char16_t* CKX_StringRef::Text() const {
  if (string_ == nullptr) return nullptr;
  const char16_t* text = nullptr;
  string_->GetText(&text);
  return text;
}

int32_t CKX_StringRef::Length() const {
  if (string_ == nullptr) return 0;
  int32_t length = 0;
  string_->GetLength(&length);
  return length;
}

// The creating call overwrites the slot without releasing what it held, hence the Reset. The
// returned pointer is valid only while this holder lives.
IKX_String** CKX_StringRef::ReleaseForOutput() {
  Reset();
  return &string_;
}
