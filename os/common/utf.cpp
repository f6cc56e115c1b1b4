// UTF-16 <-> UTF-8 conversion (see os/utf.h), with the project's codec
// (common/utf8.h) and the byte escape of environment values on top.
#include "os/utf.h"

#include <cstring>

#include "common/utf8.h"

namespace {

// A byte b of text that is not UTF-8 travels as the lone surrogate U+DC00 + b
// (only 0x80 .. 0xFF occur: ASCII is always valid).
constexpr char32_t kEscapeBase = 0xDC00;
constexpr char32_t kEscapedFirst = 0xDC80;
constexpr char32_t kEscapedLast = 0xDCFF;

// Appends whole code points to a bounded output while counting the whole
// result. A code point whose units do not all fit is not stored, nor is
// anything after it, so a cut output never ends in a partial sequence.
template <typename Unit>
class BoundedOut {
 public:
  BoundedOut(Unit* out, size_t capacity)
      : out_(out),
        terminate_(out != nullptr && capacity > 0),
        room_(terminate_ ? capacity - 1 : 0) {}
  void Put(const Unit* units, size_t count) {
    if (!full_ && needed_ + count <= room_) {
      for (size_t i = 0; i < count; ++i) out_[needed_ + i] = units[i];
      stored_ = needed_ + count;
    } else {
      full_ = true;
    }
    needed_ += count;
  }
  size_t Finish() {
    if (terminate_) out_[stored_] = 0;
    return needed_;
  }

 private:
  Unit* out_;
  bool terminate_;
  size_t room_;  // units that may be stored before the terminator
  size_t needed_ = 0;
  size_t stored_ = 0;
  bool full_ = false;
};

// bytes: a lone U+DC80 .. U+DCFF stands for the byte it carries. (A low
// surrogate where a code point starts is always lone: the codec takes the
// low half of a pair together with its high half.)
size_t EncodeUtf16(const char16_t* text, char* out, size_t capacity, bool bytes) {
  BoundedOut<char> result(out, capacity);
  if (text == nullptr) return result.Finish();
  const char16_t* end = text;
  while (*end != 0) ++end;
  for (const char16_t* p = text; p != end;) {
    if (bytes && *p >= kEscapedFirst && *p <= kEscapedLast) {
      char byte = static_cast<char>(*p++ - kEscapeBase);
      result.Put(&byte, 1);
      continue;
    }
    char units[4];
    result.Put(units, kx_utf8::EncodeUtf8(kx_utf8::DecodeUtf16(&p, end), units));
  }
  return result.Finish();
}

// A U+FFFD that the text spells out itself, not one that stands for an
// invalid sequence.
bool SpellsReplacement(const unsigned char* p) {
  return p[0] == 0xEF && p[1] == 0xBF && p[2] == 0xBD;
}

// bytes: each byte that starts no valid sequence becomes U+DC00 + byte.
size_t DecodeUtf8Text(const char* text, char16_t* out, size_t capacity, bool bytes) {
  BoundedOut<char16_t> result(out, capacity);
  if (text == nullptr) return result.Finish();
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + std::strlen(text);
  while (p != end) {
    const unsigned char* start = p;
    char32_t cp = kx_utf8::DecodeUtf8(&p, end);
    if (bytes && cp == kx_utf8::kReplacement && !SpellsReplacement(start)) {
      cp = kEscapeBase + *start;
      p = start + 1;
    }
    char16_t units[2];
    result.Put(units, kx_utf8::EncodeUtf16(cp, units));
  }
  return result.Finish();
}

}  // namespace

size_t OsUtf16ToUtf8(const char16_t* text, char* out, size_t capacity) {
  return EncodeUtf16(text, out, capacity, false);
}

size_t OsUtf16ToBytes(const char16_t* text, char* out, size_t capacity) {
  return EncodeUtf16(text, out, capacity, true);
}

size_t OsUtf8ToUtf16(const char* text, char16_t* out, size_t capacity) {
  return DecodeUtf8Text(text, out, capacity, false);
}

size_t OsBytesToUtf16(const char* text, char16_t* out, size_t capacity) {
  return DecodeUtf8Text(text, out, capacity, true);
}
