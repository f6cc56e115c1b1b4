// The one UTF-8 <-> UTF-16 codec of the project, header-only, for the
// platform layer and the host tool alike.
//
// Lenient by design: input that is not well formed (a stray or truncated
// byte, an overlong form, a surrogate or a value above U+10FFFF in UTF-8, an
// unpaired surrogate in UTF-16) becomes U+FFFD, and decoding goes on after
// the maximal invalid prefix (the Unicode "maximal subpart" rule), so a text
// is never refused and never read past its end. The configuration-file
// reader (config_text/) decodes strictly instead, with the C++ face's
// decoder: there a malformed line is reported and skipped, not repaired.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kx_utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point of UTF-8 at *p (before end) and advances *p.
inline char32_t DecodeUtf8(const unsigned char** p, const unsigned char* end) {
  unsigned char lead = *(*p)++;
  if (lead < 0x80) return lead;
  int extra;
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return kReplacement;
  }
  for (int i = 0; i < extra; ++i) {
    // A byte that cannot continue the sequence is not consumed: it is
    // examined afresh. The bounds of the second byte exclude overlong forms,
    // surrogates and values above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (i == 0) {
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    if (*p == end || **p < low || **p > high) return kReplacement;
    cp = (cp << 6) | (*(*p)++ & 0x3F);
  }
  return cp;
}

// Decodes one code point of UTF-16 at *p (before end) and advances *p.
inline char32_t DecodeUtf16(const char16_t** p, const char16_t* end) {
  char32_t unit = *(*p)++;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    if (*p != end && **p >= 0xDC00 && **p <= 0xDFFF) {
      return 0x10000 + ((unit - 0xD800) << 10) + (*(*p)++ - 0xDC00);
    }
    return kReplacement;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) return kReplacement;
  return unit;
}

// The UTF-8 units of a code point (at most U+10FFFF, no surrogate); returns
// their count, 1 to 4.
inline size_t EncodeUtf8(char32_t cp, char (&units)[4]) {
  if (cp < 0x80) {
    units[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    units[0] = static_cast<char>(0xC0 | (cp >> 6));
    units[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    units[0] = static_cast<char>(0xE0 | (cp >> 12));
    units[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    units[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  units[0] = static_cast<char>(0xF0 | (cp >> 18));
  units[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  units[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  units[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// The UTF-16 units of a code point; returns their count, 1 or 2.
inline size_t EncodeUtf16(char32_t cp, char16_t (&units)[2]) {
  if (cp < 0x10000) {
    units[0] = static_cast<char16_t>(cp);
    return 1;
  }
  cp -= 0x10000;
  units[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
  units[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  return 2;
}

inline std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p != end) {
    char16_t units[2];
    out.append(units, EncodeUtf16(DecodeUtf8(&p, end), units));
  }
  return out;
}

inline std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  const char16_t* p = text.data();
  const char16_t* end = p + text.size();
  while (p != end) {
    char units[4];
    out.append(units, EncodeUtf8(DecodeUtf16(&p, end), units));
  }
  return out;
}

}  // namespace kx_utf8
