// Registry calls of the configuration code and the module's own directory.
#include <algorithm>
#include <cstring>

#include "config/config_internal.h"
#include "config/default_table.h"
#include "config/jvm_config_info.h"
#include "config/registry_version.h"
#include "os/library.h"
#include "os/wide.h"

namespace kx_cfg {

TextBuilder& TextBuilder::Add(const CKX_StringRef& piece) {
  if (failed_) return *this;
  bool had_text = text_.Get() != nullptr;
  text_.Append(piece);
  if (had_text && text_.Get() == nullptr) Fail();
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

namespace {

// The thread's registry version (see config/registry_version.h): plain data,
// so that it needs no construction and no destruction at thread end.
struct HeldRoot {
  uintptr_t root;
  uint32_t access;
  IKX_RegKey* key;  // null when the root did not open
};
struct RegistryVersion {
  int depth;
  int count;
  HeldRoot roots[4];  // two hives, each with at most two kinds of access
};
thread_local RegistryVersion t_version = {};

// Only 0 opens a key; a key handed out with any other status is not kept.
HRESULT KeptKey(HRESULT hr, IKX_RegKey** out) {
  if (hr == 0 && *out != nullptr) return hr;
  if (SUCCEEDED(hr) && *out != nullptr) (*out)->Release();
  *out = nullptr;
  return FAILED(hr) ? hr : E_FAIL;
}

HRESULT OpenFromRoot(uintptr_t root, const CKX_StringRef& path, uint32_t access,
                     IKX_RegKey** out) {
  *out = nullptr;
  return KeptKey(OpenRegistryKey(root, path.Get(), access, out), out);
}

// The held root of the scope for root and access, opened on first use; null
// outside a scope, or when it cannot be held.
IKX_RegKey* HeldRootKey(uintptr_t root, uint32_t access) {
  RegistryVersion& version = t_version;
  if (version.depth == 0) return nullptr;
  for (int i = 0; i < version.count; ++i) {
    if (version.roots[i].root == root && version.roots[i].access == access) {
      return version.roots[i].key;
    }
  }
  constexpr int kCapacity = sizeof(version.roots) / sizeof(version.roots[0]);
  if (version.count == kCapacity) return nullptr;
  CKX_StringRef whole(u"");
  IKX_RegKey* key = nullptr;
  if (whole.Get() == nullptr || FAILED(OpenFromRoot(root, whole, access, &key))) key = nullptr;
  version.roots[version.count++] = {root, access, key};
  return key;
}

}  // namespace

RegistryVersionScope::RegistryVersionScope() { ++t_version.depth; }

RegistryVersionScope::~RegistryVersionScope() {
  RegistryVersion& version = t_version;
  if (--version.depth > 0) return;
  for (int i = 0; i < version.count; ++i) {
    if (version.roots[i].key != nullptr) version.roots[i].key->Release();
  }
  version.count = 0;
}

HRESULT OpenRootKeyStatus(uintptr_t root, const char16_t* path, uint32_t access, IKX_RegKey** out) {
  *out = nullptr;
  CKX_StringRef path_string(path);
  if (path_string.Get() == nullptr) return E_OUTOFMEMORY;
  if (IKX_RegKey* held = HeldRootKey(root, access)) {
    return KeptKey(held->OpenSubKey(path_string.Get(), access, out), out);
  }
  return OpenFromRoot(root, path_string, access, out);
}

HRESULT OpenSubKeyPath(IKX_RegKey* parent, const char16_t* path, IKX_RegKey** out) {
  *out = nullptr;
  if (path == nullptr) return E_INVALIDARG;
  CKX_StringRef path_string(path);
  if (path_string.Get() == nullptr) return E_OUTOFMEMORY;
  HRESULT hr = parent->OpenSubKey(path_string.Get(), KEY_READ, out);
  if (FAILED(hr)) *out = nullptr;
  return hr;
}

HRESULT QueryValue(IKX_RegKey* key, const char16_t* name, CKX_StringRef* data) {
  IKX_String** slot = data->ReleaseForOutput();
  CKX_StringRef name_string(name);
  if (name_string.Get() == nullptr) return E_OUTOFMEMORY;
  HRESULT hr = key->QueryStringValue(name_string.Get(), slot);
  if (FAILED(hr)) *slot = nullptr;
  return hr;
}

HRESULT QueryIndexedValue(IKX_RegKey* key, int32_t index, CKX_StringRef* data) {
  char16_t name[33];
  _itow(index, name, 10);
  return QueryValue(key, name, data);
}

HRESULT EnumValue(IKX_RegKey* key, int32_t index, CKX_StringRef* name, CKX_StringRef* data) {
  IKX_String** name_slot = name->ReleaseForOutput();
  IKX_String** data_slot = data->ReleaseForOutput();
  HRESULT hr = key->EnumValue(index, name_slot, data_slot);
  if (FAILED(hr)) {
    *name_slot = nullptr;
    *data_slot = nullptr;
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
  while (values < static_cast<size_t>(INT32_MAX)) {
    HRESULT hr = EnumValue(key, static_cast<int32_t>(values), &name, &data);
    // A value that could not be read for lack of memory is not the end.
    if (hr == E_OUTOFMEMORY) return false;
    if (FAILED(hr)) break;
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

// A counted list as it is assembled: one SharedAlloc buffer that grows by
// doubling, so that a list of many items costs time linear in its length (a
// TextBuilder copies its whole text for every piece). It goes to the result
// as one piece at the end.
class ListText {
 public:
  ListText() = default;
  ~ListText() { SharedFree(buffer_); }
  ListText(const ListText&) = delete;
  ListText& operator=(const ListText&) = delete;

  // Null adds nothing, as an empty holder adds nothing to a TextBuilder.
  // False when memory ran out.
  bool Add(const char16_t* text) {
    if (text == nullptr) return true;
    size_t length = wcslen(text);
    // A string's length with its terminator is a 32-bit count.
    if (length > static_cast<size_t>(INT32_MAX) - 1 - length_) return false;
    if (length_ + length + 1 > capacity_ && !Grow(length_ + length + 1)) return false;
    std::memcpy(buffer_ + length_, text, length * sizeof(char16_t));
    length_ += length;
    buffer_[length_] = 0;
    return true;
  }

  // Adds the list to result (nothing when no piece was added).
  void AddTo(TextBuilder* result) const {
    if (buffer_ == nullptr) return;
    CKX_StringRef list(buffer_);
    if (list.Get() == nullptr) {
      result->Fail();
      return;
    }
    result->Add(list);
  }

 private:
  bool Grow(size_t needed) {
    size_t capacity = std::max(needed, capacity_ == 0 ? size_t{256} : capacity_ * 2);
    auto* grown = static_cast<char16_t*>(SharedAlloc(capacity * sizeof(char16_t)));
    if (grown == nullptr) return false;
    if (buffer_ != nullptr) std::memcpy(grown, buffer_, (length_ + 1) * sizeof(char16_t));
    SharedFree(buffer_);
    buffer_ = grown;
    capacity_ = capacity;
    return true;
  }

  char16_t* buffer_ = nullptr;  // null until a piece was added
  size_t length_ = 0;
  size_t capacity_ = 0;
};

// False when the list cannot be complete: an item that could not be read for
// lack of memory is not a missing one.
bool AppendItem(IKX_RegKey* key, int32_t index, const CKX_StringRef& prefix,
                const char16_t* separator, ListText* list) {
  CKX_StringRef item;
  HRESULT hr = QueryIndexedValue(key, index, &item);
  if (hr == E_OUTOFMEMORY) return false;
  if (hr != 0) return true;
  if (index > 0 && !list->Add(separator)) return false;
  return list->Add(prefix.Text()) && list->Add(item.Text());
}

}  // namespace

void AppendCountedItems(IKX_RegKey* key, int32_t count, const CKX_StringRef& prefix,
                        const char16_t* separator, TextBuilder* result) {
  if (result->Failed()) return;
  ListText list;
  bool complete = true;
  if (count <= kDirectWalkLimit) {
    for (int32_t i = 0; i < count && complete; ++i) {
      complete = AppendItem(key, i, prefix, separator, &list);
    }
  } else {
    int32_t* indexes = nullptr;
    size_t found = 0;
    complete = CollectItemIndexes(key, count, &indexes, &found);
    for (size_t i = 0; i < found && complete; ++i) {
      complete = AppendItem(key, indexes[i], prefix, separator, &list);
    }
    SharedFree(indexes);
  }
  if (!complete) {
    result->Fail();
    return;
  }
  list.AddTo(result);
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
