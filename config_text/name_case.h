// Names of registry keys, registry values and INI entries match without
// regard to case, as on Windows. Folding covers ASCII, Latin-1, Greek and
// Cyrillic letters.
#pragma once

#include <string>
#include <string_view>

namespace kx_config_text {

char16_t FoldCase(char16_t unit);
std::u16string FoldedName(std::u16string_view name);
bool SameName(std::u16string_view a, std::u16string_view b);

}  // namespace kx_config_text
