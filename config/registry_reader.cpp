// The registry reader: the product key, counted value lists with their
// message boxes, the two Java locations with their cache, and the JVM
// configuration keys with the built-in defaults behind them.
#include "config/config_internal.h"
#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "os/ui.h"
#include "os/wide.h"
#include "process/module_state.h"
#include "resources/resource_ids.h"

namespace {

using kx_cfg::kMessageCapacity;
using kx_cfg::QueryValue;
using kx_cfg::ScopedKey;

using kx_profile::kBenchloftKey;
using kx_profile::kCorvennaKey;
using kx_profile::kDevelopmentBranch;
using kx_profile::kLumisheetKey;
using kx_profile::kRuntimeBranch;
constexpr const char16_t* kCountValue = u"Count";
constexpr size_t kKeyPathCapacity = 50;

// Shows a configuration error: the string resource formatted with the
// arguments, captioned with the service title.
void ShowConfigError(const char16_t* caption, UINT id, ...) {
  char16_t message[kMessageCapacity] = {};
  va_list args;
  va_start(args, id);
  kx_cfg::FormatResource(id, message, static_cast<int>(kMessageCapacity), args);
  va_end(args);
  MessageBoxW(nullptr, message, caption, MB_ICONERROR);
}

}  // namespace

bool CKX_JVMConfigInfo::OpenProductKey(uintptr_t root, uint32_t access, IKX_RegKey** out) {
  return OpenProductKeyStatus(root, access, out) == 0;
}

HRESULT CKX_JVMConfigInfo::OpenProductKeyStatus(uintptr_t root, uint32_t access, IKX_RegKey** out) {
  const char16_t* path = kCorvennaKey;
  if (CorvennaFamily == 0) {
    path = kLumisheetKey;
  } else if (JavaHost != 0) {
    path = kBenchloftKey;
  }
  {
    ScopedLock lock(&FieldLock);
    wcscpy_s(ProductKeyPath, kKeyPathCapacity, path);
  }
  return kx_cfg::OpenRootKeyStatus(root, path, access, out);
}

bool CKX_JVMConfigInfo::ReadValueList(uintptr_t root, const char16_t* subkey_path, uint32_t access,
                                      IKX_String** out, bool quiet) {
  kx_cfg::TextBuilder list(u"");
  bool result = true;
  char16_t key_path[kKeyPathCapacity] = {};
  ScopedKey product;
  ScopedKey subkey;
  CKX_StringRef count;
  if (!OpenProductKey(root, access, product.Out())) {
    CopyProductKeyPath(key_path, kKeyPathCapacity);
    if (!quiet) ShowConfigError(ServiceTitle, IDS_ERROR_MISSING_KEY, key_path, u"");
    result = false;
  } else if (FAILED(kx_cfg::OpenSubKeyPath(product.Get(), subkey_path, subkey.Out()))) {
    CopyProductKeyPath(key_path, kKeyPathCapacity);
    if (!quiet) ShowConfigError(ServiceTitle, IDS_ERROR_MISSING_KEY, key_path, subkey_path);
    result = false;
  } else if (FAILED(QueryValue(subkey.Get(), kCountValue, &count))) {
    CopyProductKeyPath(key_path, kKeyPathCapacity);
    if (!quiet) {
      ShowConfigError(ServiceTitle, IDS_ERROR_MISSING_VALUE, key_path, subkey_path, kCountValue);
    }
    result = false;
  } else {
    kx_cfg::AppendCountedItems(subkey.Get(), kx_cfg::CountOf(count), CKX_StringRef(),
                               kx_profile::kListSeparator, &list);
    if (list.Failed()) result = false;
  }
  kx_cfg::HandOut(list.Result(), out);
  return result;
}

bool CKX_JVMConfigInfo::ReadUserClassPath(IKX_String** out) {
  return ReadValueList(KX_HKEY_CURRENT_USER, u"ClassPath", KEY_READ, out, true);
}

bool CKX_JVMConfigInfo::GetJDKLocation(IKX_String** out) {
  return GetLocation(u"JDKLocation", &JDKLocationCache, out);
}

bool CKX_JVMConfigInfo::GetJREBinLocation(IKX_String** out) {
  return GetLocation(u"JREBinLocation", &JREBinLocationCache, out);
}

// Until PATH has been changed every call reads the registry again; after
// that the value read stays cached. The cache is only touched under the
// field lock, so a reader never sees a string that another call released.
bool CKX_JVMConfigInfo::GetLocation(const char16_t* value_name, IKX_String** cache,
                                    IKX_String** out, bool* out_of_memory) {
  HRESULT hr = S_OK;
  ScopedLock lock(&FieldLock);
  if (*cache == nullptr) {
    ScopedKey product;
    ScopedKey java;
    CKX_StringRef value;
    hr = OpenProductKeyStatus(KX_HKEY_LOCAL_MACHINE, KEY_READ, product.Out());
    if (hr == 0) hr = kx_cfg::OpenSubKeyPath(product.Get(), u"Java", java.Out());
    if (SUCCEEDED(hr)) hr = QueryValue(java.Get(), value_name, &value);
    if (SUCCEEDED(hr)) kx_cfg::HandOut(value, cache);
  }
  bool result = SUCCEEDED(hr);
  if (*cache != nullptr) {
    const char16_t* text = nullptr;
    (*cache)->GetText(&text);
    if (FAILED(CreateString(text != nullptr ? text : u"", out))) {
      *out = nullptr;
      hr = E_OUTOFMEMORY;
    }
    if (PathEdited.load() == 0) {
      (*cache)->Release();
      *cache = nullptr;
    }
  }
  if (out_of_memory != nullptr) *out_of_memory = hr == E_OUTOFMEMORY;
  return result;
}

namespace {

// Drops both keys and opens path under the built-in defaults instead.
bool ReopenUnderDefaults(const char16_t* path, ScopedKey* parent, ScopedKey* subkey) {
  subkey->Reset();
  if (!kx_cfg::OpenDefaultKey(parent->Out())) return false;
  return SUCCEEDED(kx_cfg::OpenSubKeyPath(parent->Get(), path, subkey->Out()));
}

}  // namespace

// The defaults stand in for keys that are missing, never for keys that could
// not be read for lack of memory.
bool CKX_JVMConfigInfo::OpenConfigKey(const char16_t* leaf, bool probe_count, IKX_RegKey** parent,
                                      IKX_RegKey** subkey) {
  *parent = nullptr;
  *subkey = nullptr;
  const bool development = DevelopmentHost != 0;
  ScopedKey base;
  ScopedKey sub;
  bool defaults = false;
  HRESULT hr = OpenProductKeyStatus(KX_HKEY_LOCAL_MACHINE, KEY_READ, base.Out());
  if (hr == E_OUTOFMEMORY) return false;
  if (hr != 0) {
    // A development host has no defaults to fall back on.
    if (development) {
      char16_t key_path[kKeyPathCapacity] = {};
      CopyProductKeyPath(key_path, kKeyPathCapacity);
      ReportStartProblem(IDS_ERROR_MISSING_KEY, key_path, u"");
      return false;
    }
    if (!kx_cfg::OpenDefaultKey(base.Out())) return false;
    defaults = true;
  }
  kx_cfg::TextBuilder path(development ? kDevelopmentBranch : kRuntimeBranch);
  path.Add(u"\\").Add(leaf);
  if (path.Failed()) return false;

  hr = kx_cfg::OpenSubKeyPath(base.Get(), path.Text(), sub.Out());
  if (hr == E_OUTOFMEMORY) return false;
  if (FAILED(hr)) {
    if (development) ReportConfigKeyProblem(IDS_ERROR_MISSING_KEY, leaf);
    if (development || defaults) return false;
    if (!ReopenUnderDefaults(path.Text(), &base, &sub)) return false;
  } else if (probe_count && !development) {
    CKX_StringRef count;
    hr = QueryValue(sub.Get(), kCountValue, &count);
    if (hr == E_OUTOFMEMORY) return false;
    if (FAILED(hr) && !ReopenUnderDefaults(path.Text(), &base, &sub)) return false;
  }
  *parent = base.Detach();
  *subkey = sub.Detach();
  return true;
}

void CKX_JVMConfigInfo::ReportConfigKeyProblem(UINT id, const char16_t* leaf,
                                               const char16_t* detail, const char16_t* more) {
  char16_t key_path[kKeyPathCapacity] = {};
  CopyProductKeyPath(key_path, kKeyPathCapacity);
  kx_cfg::TextBuilder path(DevelopmentHost != 0 ? kDevelopmentBranch : kRuntimeBranch);
  path.Add(u"\\").Add(leaf);
  // Without memory for the text there is nothing to tell it with either.
  if (path.Failed() || path.Text() == nullptr) return;
  ReportStartProblem(id, key_path, path.Text(), detail != nullptr ? detail : u"",
                     more != nullptr ? more : u"");
}
