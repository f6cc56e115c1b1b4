/*
 * Releases a held bridge string and reads its text as UTF-8, with an empty result when a call
 * fails.
 */
#include "tools/kxhost/bridge_refs.h"

#include "tools/kxhost/text.h"

namespace kxhost {

void KxString::Reset() {
  if (string_ != nullptr) string_->Release();
  string_ = nullptr;
}

std::string KxString::Utf8() const {
  if (string_ == nullptr) return std::string();
  const char16_t* text = nullptr;
  int32_t length = 0;
  if (string_->GetText(&text) < 0 || text == nullptr) return std::string();
  // Without this check a length of 0 would wrap to a huge size_t below.
  if (string_->GetLength(&length) < 0 || length < 1) return std::string();
  // The length counts the terminator.
  return Utf16ToUtf8(std::u16string_view(text, static_cast<size_t>(length - 1)));
}

}  // namespace kxhost
