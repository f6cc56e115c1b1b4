// What the fuzz targets share: a check that aborts, so that libFuzzer keeps
// the input that broke a property (the sanitizers catch the memory faults),
// and small helpers on UTF-16 text.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define KX_FUZZ_CHECK(condition)                                                         \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

namespace kx_fuzz {

// ASCII letters in the other case: the same name to a reader that ignores case.
inline std::u16string SwapCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& unit : out) {
    if (unit >= u'a' && unit <= u'z') {
      unit = static_cast<char16_t>(unit - 0x20);
    } else if (unit >= u'A' && unit <= u'Z') {
      unit = static_cast<char16_t>(unit + 0x20);
    }
  }
  return out;
}

inline std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

}  // namespace kx_fuzz
