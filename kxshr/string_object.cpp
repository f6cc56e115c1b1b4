/*
 * Makes the library's string objects, each one block holding the object and then its UTF-16 text
 * with a terminator. Create fills the text before handing the object out, and the methods here
 * only read it afterwards, so Concat builds a new string instead of changing either operand.
 */
#include "kxshr/string_object.h"

#include <atomic>
#include <cstdint>
#include <new>

#include "kxshr/results.h"
#include "kxshr/shared_object.h"

namespace kx_shr {
namespace {

// GetLength reports the count with the terminator as a 32-bit number.
constexpr size_t kMaxLength = INT32_MAX - 1;

class StringObject final : public SharedObject<IKX_String, StringObject> {
 public:
  static HRESULT Create(std::u16string_view first, std::u16string_view second, IKX_String** out) {
    *out = nullptr;
    // Testing first alone keeps the subtraction from wrapping, and subtracting rather than adding
    // keeps the sum from overflowing.
    if (first.size() > kMaxLength || second.size() > kMaxLength - first.size())
      return E_OUTOFMEMORY;
    size_t length = first.size() + second.size();
    // One unit more than the length, for the terminator: "ab" and "c" give length 3 and 8 bytes of
    // text.
    void* block = SharedAlloc(sizeof(StringObject) + (length + 1) * sizeof(char16_t));
    if (block == nullptr) return E_OUTOFMEMORY;
    auto* string = new (block) StringObject(static_cast<int32_t>(length));
    char16_t* text = string->Text();
    first.copy(text, first.size());
    second.copy(text + first.size(), second.size());
    text[length] = 0;
    *out = string;
    return S_OK;
  }

  HRESULT Reserved3() override { return kNotImplemented; }
  HRESULT Reserved4() override { return kNotImplemented; }
  HRESULT Reserved7() override { return kNotImplemented; }
  HRESULT Reserved8() override { return kNotImplemented; }

  // The pointer leads into this object's own block, so it is valid only while the caller holds a
  // reference.
  HRESULT GetText(const char16_t** out) override {
    if (out == nullptr) return kNullPointer;
    *out = Text();
    return S_OK;
  }

  // Counts the terminator: "ab" gives 3.
  HRESULT GetLength(int32_t* out) override {
    if (out == nullptr) return kNullPointer;
    *out = length_ + 1;
    return S_OK;
  }

  // A null other adds nothing, so the result is a copy of this text.
  HRESULT Concat(IKX_String* other, IKX_String** out) override {
    if (out == nullptr) return kNullPointer;
    return Create(std::u16string_view(Text(), static_cast<size_t>(length_)), TextOf(other), out);
  }

 private:
  friend class SharedObject<IKX_String, StringObject>;  // destroys it at the last Release
  explicit StringObject(int32_t length) : length_(length) {}
  ~StringObject() = default;

  // The characters follow the object in the same block.
  char16_t* Text() { return reinterpret_cast<char16_t*>(this + 1); }

  int32_t length_;  // without the terminator
};

// Text() starts at this + 1, which is aligned for char16_t only if the object's size is a multiple
// of that alignment.
static_assert(sizeof(StringObject) % alignof(char16_t) == 0, "text follows the object");

}  // namespace

HRESULT NewString(std::u16string_view first, std::u16string_view second, IKX_String** out) {
  return StringObject::Create(first, second, out);
}

// Borrows the text without taking a reference, so the string must outlive the view. The view ends
// at the first NUL; a null string or a failed GetText gives an empty view.
std::u16string_view TextOf(IKX_String* string) {
  const char16_t* text = nullptr;
  if (string == nullptr || string->GetText(&text) < 0 || text == nullptr) return {};
  return std::u16string_view(text);
}

}  // namespace kx_shr

extern "C" KXSHR_API HRESULT CreateString(const char16_t* text, IKX_String** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  // Tested after *out is cleared, so a null text still leaves the caller a null result.
  if (text == nullptr) return E_INVALIDARG;
  return kx_shr::NewString(std::u16string_view(text), out);
}
