// UTF-8 and UTF-16 for the kx face. Java strings are UTF-16; the face speaks
// UTF-8 std::string. Text going in must be well-formed UTF-8 (so nothing is
// silently replaced); text coming out is exact, except that a surrogate
// without its partner, which Java strings may hold, becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kx::detail {

// Writes the UTF-16 form of text to out, which has room for text.size()
// units (never more are needed), and stores their count. False when text is
// not well-formed UTF-8: a truncated or overlong sequence, an encoded
// surrogate, a value past U+10FFFF or a byte that starts nothing.
inline bool utf8_to_utf16(std::string_view text, char16_t* out, std::size_t* count) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  std::size_t n = 0;
  while (p < end) {
    const unsigned lead = *p++;
    if (lead < 0x80) {
      out[n++] = static_cast<char16_t>(lead);
      continue;
    }
    std::size_t extra;
    char32_t value;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, value = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - p) < extra) return false;
    for (std::size_t i = 0; i < extra; ++i) {
      const unsigned next = *p++;
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    if (value >= 0x10000) {
      value -= 0x10000;
      out[n++] = static_cast<char16_t>(0xD800 + (value >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    } else {
      out[n++] = static_cast<char16_t>(value);
    }
  }
  *count = n;
  return true;
}

// The UTF-8 form of count UTF-16 units (embedded U+0000 included).
inline std::string utf16_to_utf8(const char16_t* units, std::size_t count) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char32_t value = units[i];
    if (value >= 0xD800 && value <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      value = 0x10000 + ((value - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (value >= 0xD800 && value <= 0xDFFF) {
      value = 0xFFFD;
    }
    if (value < 0x80) {
      out += static_cast<char>(value);
    } else if (value < 0x800) {
      out += static_cast<char>(0xC0 | (value >> 6));
      out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
      out += static_cast<char>(0xE0 | (value >> 12));
      out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (value >> 18));
      out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (value & 0x3F));
    }
  }
  return out;
}

// UTF-16 text that lives on the stack when it is short.
class Utf16Buffer {
 public:
  Utf16Buffer() = default;
  Utf16Buffer(const Utf16Buffer&) = delete;
  Utf16Buffer& operator=(const Utf16Buffer&) = delete;

  // Room for n units and a terminator.
  char16_t* reserve(std::size_t n) {
    if (n < sizeof inline_ / sizeof inline_[0]) return inline_;
    heap_.resize(n + 1);
    return heap_.data();
  }

 private:
  char16_t inline_[128];
  std::u16string heap_;
};

}  // namespace kx::detail
