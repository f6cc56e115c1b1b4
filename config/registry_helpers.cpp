// Registry calls of the configuration code and the module's own directory.
#include <algorithm>

#include "config/config_internal.h"
#include "config/default_registry.h"
#include "config/jvm_config_info.h"
#include "os/library.h"
#include "os/wide.h"

namespace kx_cfg {

TextBuilder& TextBuilder::Add(const CKX_StringRef& piece) {
  if (failed_) return *this;
  bool hadText = text_.Get() != nullptr;
  text_.Append(piece);
  if (hadText && text_.Get() == nullptr) Fail();
  return *this;
}

TextBuilder& TextBuilder::Add(const char16_t* literal) {
  if (failed_) return *this;
  CKX_StringRef piece(literal);
  if (piece.Get() == nullptr) {
    Fail();
    return *this;
  }
  return Add(piece);
}

void TextBuilder::Fail() {
  text_.ReleaseForOutput();
  failed_ = true;
}

int32_t CountOf(const CKX_StringRef& value) {
  const char16_t* text = value.Text();
  return text == nullptr ? 0 : _wtoi(text);
}

HRESULT OpenRootKeyStatus(uintptr_t root, const char16_t* path, uint32_t access, IKX_RegKey** out) {
  *out = nullptr;
  CKX_StringRef pathString(path);
  if (pathString.Get() == nullptr) return E_OUTOFMEMORY;
  HRESULT hr = OpenRegistryKey(root, pathString.Get(), access, out);
  if (hr == 0 && *out != nullptr) return hr;
  // Only 0 opens the key; a key handed out with any other status is not kept.
  if (SUCCEEDED(hr) && *out != nullptr) (*out)->Release();
  *out = nullptr;
  return FAILED(hr) ? hr : E_FAIL;
}

HRESULT OpenSubKeyPath(IKX_RegKey* parent, const char16_t* path, IKX_RegKey** out) {
  *out = nullptr;
  if (path == nullptr) return E_INVALIDARG;
  CKX_StringRef pathString(path);
  if (pathString.Get() == nullptr) return E_OUTOFMEMORY;
  HRESULT hr = parent->OpenSubKey(pathString.Get(), KEY_READ, out);
  if (FAILED(hr)) *out = nullptr;
  return hr;
}

HRESULT QueryValue(IKX_RegKey* key, const char16_t* name, CKX_StringRef* data) {
  IKX_String** slot = data->ReleaseForOutput();
  CKX_StringRef nameString(name);
  if (nameString.Get() == nullptr) return E_OUTOFMEMORY;
  HRESULT hr = key->QueryStringValue(nameString.Get(), slot);
  if (FAILED(hr)) *slot = nullptr;
  return hr;
}

HRESULT QueryIndexedValue(IKX_RegKey* key, int32_t index, CKX_StringRef* data) {
  char16_t name[33];
  _itow(index, name, 10);
  return QueryValue(key, name, data);
}

HRESULT EnumValue(IKX_RegKey* key, int32_t index, CKX_StringRef* name, CKX_StringRef* data) {
  IKX_String** nameSlot = name->ReleaseForOutput();
  IKX_String** dataSlot = data->ReleaseForOutput();
  HRESULT hr = key->EnumValue(index, nameSlot, dataSlot);
  if (FAILED(hr)) {
    *nameSlot = nullptr;
    *dataSlot = nullptr;
  }
  return hr;
}

bool OpenDefaultKey(IKX_RegKey** out) {
  *out = nullptr;
  HRESULT hr = OpenDefaultRegistry(KX_DefaultRegistry, out);
  if (FAILED(hr)) *out = nullptr;
  return *out != nullptr;
}

namespace {

// Up to this count every index is asked for; above it only the indexes that
// name a value of the key, which gives the same list.
constexpr int32_t kDirectWalkLimit = 4096;

// The index that a value name stands for, as _itow writes it (decimal digits,
// no sign, no leading zero), when it is below count; -1 otherwise.
int32_t IndexOfName(const char16_t* name, int32_t count) {
  if (name == nullptr || name[0] == 0 || (name[0] == u'0' && name[1] != 0)) return -1;
  int64_t index = 0;
  for (const char16_t* c = name; *c != 0; ++c) {
    if (*c < u'0' || *c > u'9') return -1;
    index = index * 10 + (*c - u'0');
    if (index >= count) return -1;
  }
  return static_cast<int32_t>(index);
}

// The item indexes below count that name a value of the key, ascending, in
// a SharedAlloc block; false when memory ran out.
bool CollectItemIndexes(IKX_RegKey* key, int32_t count, int32_t** indexes, size_t* found) {
  *indexes = nullptr;
  *found = 0;
  CKX_StringRef name;
  CKX_StringRef data;
  size_t values = 0;
  while (values < static_cast<size_t>(INT32_MAX) &&
         SUCCEEDED(EnumValue(key, static_cast<int32_t>(values), &name, &data))) {
    ++values;
  }
  if (values == 0) return true;
  *indexes = static_cast<int32_t*>(SharedAlloc(values * sizeof(int32_t)));
  if (*indexes == nullptr) return false;
  for (size_t i = 0; i < values; ++i) {
    HRESULT hr = EnumValue(key, static_cast<int32_t>(i), &name, &data);
    if (hr == E_OUTOFMEMORY) {
      SharedFree(*indexes);
      *indexes = nullptr;
      *found = 0;
      return false;
    }
    if (FAILED(hr)) break;
    int32_t index = IndexOfName(name.Text(), count);
    if (index >= 0) (*indexes)[(*found)++] = index;
  }
  std::sort(*indexes, *indexes + *found);
  *found = static_cast<size_t>(std::unique(*indexes, *indexes + *found) - *indexes);
  return true;
}

void AppendItem(IKX_RegKey* key, int32_t index, const CKX_StringRef& prefix,
                const char16_t* separator, TextBuilder* result) {
  CKX_StringRef item;
  HRESULT hr = QueryIndexedValue(key, index, &item);
  // An item that could not be read is not a missing one: the list would be
  // wrong without it.
  if (hr == E_OUTOFMEMORY) result->Fail();
  if (hr != 0) return;
  if (index > 0) result->Add(separator);
  result->Add(prefix).Add(item);
}

}  // namespace

void AppendCountedItems(IKX_RegKey* key, int32_t count, const CKX_StringRef& prefix,
                        const char16_t* separator, TextBuilder* result) {
  if (count <= kDirectWalkLimit) {
    for (int32_t i = 0; i < count && !result->Failed(); ++i) {
      AppendItem(key, i, prefix, separator, result);
    }
    return;
  }
  int32_t* indexes = nullptr;
  size_t found = 0;
  if (!CollectItemIndexes(key, count, &indexes, &found)) {
    result->Fail();
    return;
  }
  for (size_t i = 0; i < found && !result->Failed(); ++i) {
    AppendItem(key, indexes[i], prefix, separator, result);
  }
  SharedFree(indexes);
}

bool ReadOwnModuleDirectory(char16_t (&directory)[kPathCapacity]) {
  char16_t path[kPathCapacity] = {};
  // A module loaded under another file name is not found: the null handle
  // then names the executable, whose directory is used instead.
  HMODULE module = GetModuleHandleW(OwnModuleName);
  DWORD length = GetModuleFileNameW(module, path, kPathCapacity);
  // A cut path would name some other directory.
  if (length == 0 || length >= kPathCapacity) return false;
  directory[0] = 0;
  return GetPathDirectory(path, directory, kPathCapacity) != 0;
}

}  // namespace kx_cfg
