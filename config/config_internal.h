// Small helpers shared by the configuration object's files: scoped keys and
// locks, and registry calls that leave an out parameter null on failure.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "config/profile.h"
#include "config/string_ref.h"
#include "os/sync.h"
#include "os/types.h"
#include "platform/kxshr.h"

namespace kx_cfg {

// Capacities of the fixed buffers, in wide characters. The log path is a
// folder path with the log's file name: 261 on Windows, as the runtime
// library's log setting fills it.
constexpr size_t kPathCapacity = kx_profile::kPathCapacity;
constexpr size_t kFileNameCapacity = 261;
constexpr size_t kLogPathCapacity = kPathCapacity + 1;
constexpr size_t kMessageCapacity = 512;

// The string resource id formatted with args (wvnsprintfW) into message,
// which holds capacity characters; a text that does not fit is cut.
void FormatResource(UINT id, char16_t* message, int capacity, va_list args);

// Owns one reference to a registry key.
class ScopedKey {
 public:
  ScopedKey() = default;
  ~ScopedKey() { Reset(); }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;

  IKX_RegKey* Get() const { return key_; }
  // Releases the held key and returns the empty slot for a creating call.
  IKX_RegKey** Out() {
    Reset();
    return &key_;
  }
  IKX_RegKey* Detach() {
    IKX_RegKey* key = key_;
    key_ = nullptr;
    return key;
  }
  void Reset() {
    IKX_RegKey* old = key_;
    key_ = nullptr;
    if (old != nullptr) old->Release();
  }

 private:
  IKX_RegKey* key_ = nullptr;
};

// Builds a text piece by piece with CKX_StringRef. Unlike a bare holder, it
// remembers a failed step: once a piece cannot be made or joined, the result
// stays empty, so that a text with a piece left out is never used.
class TextBuilder {
 public:
  TextBuilder() = default;
  explicit TextBuilder(const CKX_StringRef& start) : text_(start) {}
  explicit TextBuilder(const char16_t* start) { Add(start); }
  TextBuilder(const TextBuilder&) = delete;
  TextBuilder& operator=(const TextBuilder&) = delete;

  // An empty holder adds nothing.
  TextBuilder& Add(const CKX_StringRef& piece);
  TextBuilder& Add(const char16_t* literal);
  // Empty when a step failed.
  const CKX_StringRef& Result() const { return text_; }
  const char16_t* Text() const { return text_.Text(); }
  bool Failed() const { return failed_; }
  // Gives the text up: it stays empty from now on.
  void Fail();

 private:
  CKX_StringRef text_;
  bool failed_ = false;
};

// Gives *out a reference of its own to the held string (null when empty).
inline void HandOut(const CKX_StringRef& text, IKX_String** out) {
  *out = text.Get();
  if (*out != nullptr) (*out)->AddRef();
}

// The number in a "Count" value (the leading decimal number; 0 for none).
int32_t CountOf(const CKX_StringRef& value);

// The shared library's calls, with the out parameter null whenever the
// status is negative (a failed call's out is never trusted or released).
// OpenRegistryKey: 0 with the key open, otherwise a negative status
// (E_OUTOFMEMORY when the path string could not be made). Only a status of
// exactly 0 counts as open.
HRESULT OpenRootKeyStatus(uintptr_t root, const char16_t* path, uint32_t access, IKX_RegKey** out);
inline bool OpenRootKey(uintptr_t root, const char16_t* path, uint32_t access, IKX_RegKey** out) {
  return OpenRootKeyStatus(root, path, access, out) == 0;
}
HRESULT OpenSubKeyPath(IKX_RegKey* parent, const char16_t* path, IKX_RegKey** out);
HRESULT QueryValue(IKX_RegKey* key, const char16_t* name, CKX_StringRef* data);
HRESULT QueryIndexedValue(IKX_RegKey* key, int32_t index, CKX_StringRef* data);
HRESULT EnumValue(IKX_RegKey* key, int32_t index, CKX_StringRef* name, CKX_StringRef* data);
// The default-backed key over KX_DefaultRegistry; true when it opened.
bool OpenDefaultKey(IKX_RegKey** out);

// Appends the items "0" .. count - 1 of a counted list that are present
// (QueryStringValue exactly 0), each as prefix + value and, after index 0,
// preceded by separator. Missing items are skipped. A large count is walked
// by the values the key holds, so that it cannot stall the caller.
void AppendCountedItems(IKX_RegKey* key, int32_t count, const CKX_StringRef& prefix,
                        const char16_t* separator, TextBuilder* result);

// What reading an environment variable found. kUnreadable: the variable is
// set but its value could not be had (memory ran out, or the value grew
// between the two reads).
enum class EnvRead { kMissing, kRead, kUnreadable };
// Reads a variable of any length; *out receives a new string only on kRead.
// Unset and empty variables are kMissing.
EnvRead ReadEnvironment(const char16_t* name, IKX_String** out);
// The same for a variable that names a directory, such as JAVA_HOME: where
// the profile asks for it, a relative value is made absolute against the
// current directory now (it is kept as it stands when that cannot be read).
EnvRead ReadEnvironmentDirectory(const char16_t* name, IKX_String** out);

// The directory of this module's own file (the executable's, when no module
// of that name is loaded), without a trailing separator. False when the
// path is unreadable or does not fit.
bool ReadOwnModuleDirectory(char16_t (&directory)[kPathCapacity]);

}  // namespace kx_cfg
