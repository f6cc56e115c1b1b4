#include "tests/kxshr/kxshr_test_util.h"

namespace kxshr_test {

StringPtr MakeString(const std::u16string& text) {
  IKX_String* string = nullptr;
  EXPECT_EQ(CreateString(text.c_str(), &string), S_OK);
  return StringPtr(string);
}

std::u16string TextOf(IKX_String* string) {
  const char16_t* text = nullptr;
  if (string == nullptr || string->GetText(&text) != S_OK || text == nullptr) return u"(none)";
  return text;
}

int64_t LiveBlocks() { return SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0); }

KeyPtr OpenKey(uintptr_t root, const std::u16string& path, HRESULT* hr) {
  StringPtr name = MakeString(path);
  IKX_RegKey* key = nullptr;
  HRESULT result = OpenRegistryKey(root, name.get(), KEY_READ, &key);
  if (hr != nullptr) *hr = result;
  return KeyPtr(key);
}

KeyPtr OpenSubKey(IKX_RegKey* key, const std::u16string& path, HRESULT* hr) {
  StringPtr name = MakeString(path);
  IKX_RegKey* sub = nullptr;
  HRESULT result = key->OpenSubKey(name.get(), KEY_READ, &sub);
  if (hr != nullptr) *hr = result;
  return KeyPtr(sub);
}

std::u16string QueryString(IKX_RegKey* key, const char16_t* name, HRESULT* hr) {
  StringPtr name_string = name != nullptr ? MakeString(name) : nullptr;
  IKX_String* data = nullptr;
  HRESULT result = key->QueryStringValue(name_string.get(), &data);
  if (hr != nullptr) *hr = result;
  StringPtr owned(data);
  return result == S_OK ? TextOf(data) : u"";
}

std::string Utf16LeFile(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

void ConfigDirTest::SetUp() {
  kx_test::SetEnv("KX170_CONFIG_DIR", dir_.path().c_str());
  live_at_start_ = LiveBlocks();
}

void ConfigDirTest::TearDown() {
  EXPECT_EQ(LiveBlocks(), live_at_start_) << "blocks left unreleased";
}

}  // namespace kxshr_test
