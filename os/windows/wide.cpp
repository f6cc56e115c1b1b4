// Wide text helpers of Windows (see os/wide.h): case mapping and the locale's
// multibyte text come from the system. The rest is in common/wide.cpp: our
// own bounded copies, tokeniser, number reader and formatter, because the
// runtime's secure functions end the process on a buffer too small, its
// wcstok keeps its position in a global, and its _wtoi does not saturate.
#include "os/wide.h"

#include <cstdlib>

#include "os/windows/wide_cast.h"

using kx_os::Utf16;
using kx_os::Wide;

char16_t* CharLowerW(char16_t* text) {
  if (text == nullptr) return text;
  return Utf16(::CharLowerW(Wide(text)));
}

char16_t* _wcsupr(char16_t* text) {
  if (text == nullptr) return text;
  return Utf16(::_wcsupr(Wide(text)));
}

size_t mbstowcs(char16_t* destination, const char* source, size_t count) {
  if (source == nullptr) return static_cast<size_t>(-1);
  return ::mbstowcs(Wide(destination), source, count);
}
