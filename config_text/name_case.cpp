#include "config_text/name_case.h"

namespace kx_config_text {

char16_t FoldCase(char16_t unit) {
  if (unit >= u'A' && unit <= u'Z') return static_cast<char16_t>(unit + 0x20);
  if (unit < 0xC0) return unit;
  if (unit <= 0xDE && unit != 0xD7) return static_cast<char16_t>(unit + 0x20);  // Latin-1
  if (unit >= 0x391 && unit <= 0x3A9 && unit != 0x3A2)
    return static_cast<char16_t>(unit + 0x20);                                    // Greek
  if (unit >= 0x410 && unit <= 0x42F) return static_cast<char16_t>(unit + 0x20);  // Cyrillic
  if (unit >= 0x400 && unit <= 0x40F) return static_cast<char16_t>(unit + 0x50);
  return unit;
}

std::u16string FoldedName(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& unit : folded) unit = FoldCase(unit);
  return folded;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

}  // namespace kx_config_text
