// The system registry through advapi32, read only, behind IKX_RegKey.
//
// Keys answer as the .reg-file registry of the POSIX build does: only values
// of type REG_SZ are strings; EnumValue numbers the key's string values (the
// system's own order, which Windows does not define), skipping values of
// other types; a null name is the key's default value; a null or empty path
// opens the key itself. Failures are HRESULTs made from the Win32 error.
#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "kxshr/key_object.h"
#include "kxshr/results.h"
#include "kxshr/string_object.h"
#include "platform/kxshr.h"

namespace kx_shr {
namespace {

HRESULT FromWin32(LONG error) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return kNotFound;
  if (error == ERROR_NO_MORE_ITEMS) return kNoMoreItems;
  return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
}

// Only the read rights and the choice of registry view are passed on: the
// library never writes.
REGSAM ReadAccess(uint32_t access) {
  return KEY_READ | (access & (KEY_WOW64_64KEY | KEY_WOW64_32KEY));
}

// The roots come as 32-bit handle values, possibly sign-extended to 64 bits.
HKEY RootKey(uintptr_t root) {
  auto low = static_cast<uint32_t>(root);
  uint64_t high = static_cast<uint64_t>(root) >> 32;
  if (high != 0 && high != 0xFFFFFFFFu) return nullptr;
  if (low == KX_HKEY_LOCAL_MACHINE) return HKEY_LOCAL_MACHINE;
  if (low == KX_HKEY_CURRENT_USER) return HKEY_CURRENT_USER;
  return nullptr;
}

// A terminated copy of a caller's string (registry names are counted by
// the system up to the terminator).
std::u16string OwnedText(IKX_String* text) { return std::u16string(TextOf(text)); }

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// REG_SZ data as text: the byte count need not be even nor include the
// terminator, and trailing terminators are not part of the text.
std::u16string StringData(const std::vector<BYTE>& bytes, DWORD size) {
  size_t units = size / sizeof(char16_t);
  std::u16string text(units, u'\0');
  for (size_t i = 0; i < units; ++i) {
    text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  while (!text.empty() && text.back() == 0) text.pop_back();
  size_t inner = text.find(u'\0');
  if (inner != std::u16string::npos) text.resize(inner);
  return text;
}

HRESULT NewKey(HKEY key, IKX_RegKey** out);

class RegistryKey final : public KeyObject<RegistryKey> {
 public:
  explicit RegistryKey(HKEY key) : key_(key) {}

  HRESULT OpenSubKey(IKX_String* path, uint32_t access, IKX_RegKey** out) override {
    if (out == nullptr) return kNullPointer;
    *out = nullptr;
    return Guarded([&] { return OpenKey(key_, OwnedText(path), access, out); });
  }

  // Either out may be null when the caller wants only the other.
  HRESULT EnumValue(int32_t index, IKX_String** name, IKX_String** data) override {
    if (name != nullptr) *name = nullptr;
    if (data != nullptr) *data = nullptr;
    if (index < 0) return kNoMoreItems;
    return Guarded([&] { return FindStringValue(index, name, data); });
  }

  HRESULT QueryStringValue(IKX_String* name, IKX_String** data) override {
    if (data == nullptr) return kNullPointer;
    *data = nullptr;
    return Guarded([&] {
      std::u16string value_name = OwnedText(name);
      DWORD type = 0;
      DWORD size = 0;
      std::vector<BYTE> bytes;
      for (;;) {
        LONG error = RegQueryValueExW(key_, Wide(value_name), nullptr, &type,
                                      bytes.empty() ? nullptr : bytes.data(), &size);
        if (error == ERROR_SUCCESS && (!bytes.empty() || size == 0)) break;
        if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA) return FromWin32(error);
        bytes.resize(size + sizeof(char16_t));  // the value may grow between the calls
        size = static_cast<DWORD>(bytes.size());
      }
      if (type != REG_SZ) return kNotAString;
      return NewString(StringData(bytes, size), data);
    });
  }

  static HRESULT OpenKey(HKEY parent, const std::u16string& path, uint32_t access,
                         IKX_RegKey** out) {
    HKEY key = nullptr;
    LONG error = RegOpenKeyExW(parent, Wide(path), 0, ReadAccess(access), &key);
    if (error != ERROR_SUCCESS) return FromWin32(error);
    return NewKey(key, out);
  }

 private:
  friend class SharedObject<IKX_RegKey, RegistryKey>;  // destroys it at the last Release
  ~RegistryKey() { RegCloseKey(key_); }

  // The index-th value of type REG_SZ, counted in the system's order.
  HRESULT FindStringValue(int32_t index, IKX_String** name, IKX_String** data) {
    DWORD max_name = 0;
    DWORD max_data = 0;
    LONG error = RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, &max_name, &max_data, nullptr, nullptr);
    if (error != ERROR_SUCCESS) return FromWin32(error);
    std::vector<wchar_t> name_buffer(max_name + 1);
    std::vector<BYTE> bytes(max_data + sizeof(char16_t));
    int32_t strings_seen = 0;
    for (DWORD i = 0;;) {
      DWORD name_length = static_cast<DWORD>(name_buffer.size());
      DWORD size = static_cast<DWORD>(bytes.size());
      DWORD type = 0;
      error = RegEnumValueW(key_, i, name_buffer.data(), &name_length, nullptr, &type, bytes.data(),
                            &size);
      if (error == ERROR_MORE_DATA) {  // a value grew since the query: try it again
        name_buffer.resize(name_buffer.size() * 2);
        bytes.resize(bytes.size() * 2 > size ? bytes.size() * 2 : size + sizeof(char16_t));
        continue;
      }
      if (error != ERROR_SUCCESS) return FromWin32(error);
      ++i;
      if (type != REG_SZ) continue;
      if (strings_seen++ != index) continue;
      std::u16string_view value_name(reinterpret_cast<const char16_t*>(name_buffer.data()),
                                     name_length);
      return NewValueStrings(value_name, StringData(bytes, size), name, data);
    }
  }

  HKEY key_;
};

HRESULT NewKey(HKEY key, IKX_RegKey** out) {
  void* block = SharedAlloc(sizeof(RegistryKey));
  if (block == nullptr) {
    RegCloseKey(key);
    return E_OUTOFMEMORY;
  }
  *out = new (block) RegistryKey(key);
  return S_OK;
}

}  // namespace
}  // namespace kx_shr

extern "C" KXSHR_API HRESULT OpenRegistryKey(uintptr_t root, IKX_String* path, uint32_t access,
                                             IKX_RegKey** out) {
  using namespace kx_shr;
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  HKEY root_key = RootKey(root);
  if (root_key == nullptr || path == nullptr) return E_INVALIDARG;
  return Guarded([&] { return RegistryKey::OpenKey(root_key, OwnedText(path), access, out); });
}
