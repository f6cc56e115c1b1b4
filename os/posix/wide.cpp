// Wide text helpers of POSIX (see os/wide.h): case mapping of ASCII and
// Latin-1 letters, and the C locale's multibyte text. The rest is in
// common/wide.cpp.
#include "os/wide.h"

#include <cstring>
#include <cwchar>

namespace {

char16_t ToLower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  return c;
}

char16_t ToUpper(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  return c;
}

}  // namespace

char16_t* CharLowerW(char16_t* text) {
  if (text == nullptr) return text;
  for (char16_t* p = text; *p != 0; ++p) *p = ToLower(*p);
  return text;
}

char16_t* _wcsupr(char16_t* text) {
  if (text == nullptr) return text;
  for (char16_t* p = text; *p != 0; ++p) *p = ToUpper(*p);
  return text;
}

size_t mbstowcs(char16_t* destination, const char* source, size_t count) {
  if (source == nullptr) return static_cast<size_t>(-1);
  std::mbstate_t state{};
  size_t stored = 0;
  const char* p = source;
  size_t left = std::strlen(source);
  for (;;) {
    wchar_t c = 0;
    size_t used = std::mbrtowc(&c, p, left + 1, &state);
    if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) return static_cast<size_t>(-1);
    if (c == 0) break;
    p += used;
    left -= used;
    char32_t cp = static_cast<char32_t>(c);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return static_cast<size_t>(-1);
    size_t units = cp >= 0x10000 ? 2 : 1;
    if (destination != nullptr) {
      if (stored + units > count) break;  // a pair is never split
      if (units == 2) {
        destination[stored] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        destination[stored + 1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        destination[stored] = static_cast<char16_t>(cp);
      }
    }
    stored += units;
  }
  if (destination != nullptr && stored < count) destination[stored] = 0;
  return stored;
}
