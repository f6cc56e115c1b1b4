// Helpers of the shared library's tests: owning pointers for its objects and
// a private configuration directory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/kxshr.h"
#include "tests/support/test_support.h"

namespace kxshr_test {

struct ReleaseObject {
  template <typename T>
  void operator()(T* object) const {
    if (object != nullptr) object->Release();
  }
};
using StringPtr = std::unique_ptr<IKX_String, ReleaseObject>;
using KeyPtr = std::unique_ptr<IKX_RegKey, ReleaseObject>;

StringPtr MakeString(const std::u16string& text);
std::u16string TextOf(IKX_String* string);
int64_t LiveBlocks();

// Opens a key; null when that fails (hr, when given, receives the result).
KeyPtr OpenKey(uintptr_t root, const std::u16string& path, HRESULT* hr = nullptr);
KeyPtr OpenSubKey(IKX_RegKey* key, const std::u16string& path, HRESULT* hr = nullptr);
// The text of a string value; hr receives the result of the query.
std::u16string QueryString(IKX_RegKey* key, const char16_t* name, HRESULT* hr = nullptr);

// The bytes of text as UTF-16LE with a byte-order mark.
std::string Utf16LeFile(const std::u16string& text);

// A fresh directory named by KX170_CONFIG_DIR for the test's .reg and .ini
// files. Checks at the end that the test released every block it took.
class ConfigDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string File(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::string& bytes) const {
    kx_test::WriteFile(File(name), bytes);
  }

  kx_test::TempDir dir_;

 private:
  int64_t live_at_start_ = 0;
};

}  // namespace kxshr_test
