// JVM option assembly: class path, boot class path additions, the output
// hooks, the configured options, the "-D" properties and the abort hook, as
// narrow texts.
#include <cstring>

#include "config/config_internal.h"
#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "config/registry_version.h"
#include "os/file.h"
#include "os/library.h"
#include "os/wide.h"
#include "process/module_registry.h"
#include "process/module_state.h"
#include "resources/resource_ids.h"

namespace {

using kx_cfg::kPathCapacity;
using kx_cfg::ScopedKey;
using kx_cfg::TextBuilder;

constexpr const char16_t* kOptionKey = u"KXJVMconfig";

// The Java runtime's deployment jars, added to the boot class path.
constexpr const char16_t* kDeploymentJars[] = {u"deploy.jar", u"javaws.jar", u"plugin.jar"};

// The boot class path directory: the loaded runtime library's directory,
// cut at the client marker, + the library folder. Empty when the library or
// its directory is unknown, or the result does not fit.
void ReadBootLibraryDirectory(char16_t (&directory)[kPathCapacity]) {
  directory[0] = 0;
  if (ModuleRegistry == nullptr) return;
  HMODULE runtime = ModuleRegistry->LoadCachedLibrary(kx_profile::kJvmLibraryName);
  if (runtime == nullptr) return;
  char16_t path[kPathCapacity] = {};
  DWORD length = GetModuleFileNameW(runtime, path, kPathCapacity);
  if (length == 0 || length >= kPathCapacity) return;
  if (GetPathDirectory(path, directory, kPathCapacity) == 0) {
    directory[0] = 0;
    return;
  }
  if (kx_profile::kBootDirUpperCase) _wcsupr(directory);
  if (char16_t* cut = wcsstr(directory, kx_profile::kBootCutMarker)) *cut = 0;
  if (wcscat_s(directory, kPathCapacity, kx_profile::kBootLibDir) != 0) directory[0] = 0;
}

// A narrow copy of text in a block of exactly its length + 1; null on failure.
char* MakeNarrowOption(const char16_t* text) {
  if (text == nullptr) return nullptr;
  char* converted = ToNarrowString(text, 0);
  if (converted == nullptr) return nullptr;
  size_t size = std::strlen(converted) + 1;
  auto* option = static_cast<char*>(SharedAlloc(size));
  if (option != nullptr) std::memcpy(option, converted, size);
  SharedFree(converted);
  return option;
}

// The option records as they are made. Owns the block and every option
// string until they are handed out in one block of the exact count.
class OptionList {
 public:
  OptionList() = default;
  ~OptionList() {
    for (size_t i = 0; i < size_; ++i) SharedFree(items_[i].optionString);
    SharedFree(items_);
  }
  OptionList(const OptionList&) = delete;
  OptionList& operator=(const OptionList&) = delete;

  bool Add(const char16_t* text, void* extra_info) {
    if (size_ == capacity_ && !Grow()) return false;
    char* option = MakeNarrowOption(text);
    if (option == nullptr) return false;
    items_[size_].optionString = option;
    items_[size_].extraInfo = extra_info;
    ++size_;
    return true;
  }

  bool HandOut(JavaVMOption** options, int32_t* count) {
    auto* block = static_cast<JavaVMOption*>(SharedAlloc(size_ * sizeof(JavaVMOption)));
    if (block == nullptr) return false;
    std::memcpy(block, items_, size_ * sizeof(JavaVMOption));
    *options = block;
    *count = static_cast<int32_t>(size_);
    SharedFree(items_);
    items_ = nullptr;
    size_ = capacity_ = 0;
    return true;
  }

 private:
  // The list grows with the values actually read, so a "Count" far beyond
  // them never sizes a block.
  bool Grow() {
    if (size_ >= static_cast<size_t>(INT32_MAX) / 2) return false;
    size_t capacity = capacity_ == 0 ? 16 : capacity_ * 2;
    auto* items = static_cast<JavaVMOption*>(SharedAlloc(capacity * sizeof(JavaVMOption)));
    if (items == nullptr) return false;
    if (size_ > 0) std::memcpy(items, items_, size_ * sizeof(JavaVMOption));
    SharedFree(items_);
    items_ = items;
    capacity_ = capacity;
    return true;
  }

  JavaVMOption* items_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// The "-Dname=value" texts of ReadJVMProperties, freed with the list.
struct PropertyList {
  ~PropertyList() {
    for (int32_t i = 0; i < count; ++i) SharedFree(texts[i]);
    SharedFree(texts);
  }
  char16_t** texts = nullptr;
  int32_t count = 0;
};

// The number of values of the key: EnumValue succeeds up to the last one.
// False when a value could not be read (rather than a list cut short).
bool CountValues(IKX_RegKey* key, int32_t* count) {
  *count = 0;
  CKX_StringRef name;
  CKX_StringRef data;
  while (*count < INT32_MAX) {
    HRESULT hr = kx_cfg::EnumValue(key, *count, &name, &data);
    if (hr == E_OUTOFMEMORY) return false;
    if (FAILED(hr)) break;
    ++*count;
  }
  return true;
}

// "-D" + name + "=" + value of the index-th value, in a block of exactly that
// size; null when the value is gone or no block could be had.
char16_t* MakeProperty(IKX_RegKey* key, int32_t index) {
  CKX_StringRef name;
  CKX_StringRef data;
  if (FAILED(kx_cfg::EnumValue(key, index, &name, &data))) return nullptr;
  const char16_t* name_text = name.Text() != nullptr ? name.Text() : u"";
  const char16_t* data_text = data.Text() != nullptr ? data.Text() : u"";
  size_t name_length = wcslen(name_text);
  size_t data_length = wcslen(data_text);
  size_t count = 2 + name_length + 1 + data_length + 1;
  auto* text = static_cast<char16_t*>(SharedAlloc(count * sizeof(char16_t)));
  if (text == nullptr) return nullptr;
  char16_t* at = text;
  *at++ = u'-';
  *at++ = u'D';
  std::memcpy(at, name_text, name_length * sizeof(char16_t));
  at += name_length;
  *at++ = u'=';
  std::memcpy(at, data_text, data_length * sizeof(char16_t));
  at[data_length] = 0;
  return text;
}

// host_class_path + ":" + class_path, or class_path alone for an empty host
// part.
void JoinHostClassPath(const char16_t* host_class_path, const CKX_StringRef& class_path,
                       TextBuilder* joined) {
  if (host_class_path != nullptr && host_class_path[0] != 0) {
    joined->Add(host_class_path).Add(kx_profile::kListSeparator);
  }
  joined->Add(class_path);
}

// Every value "0" .. count - 1 of the option key, each of which must exist;
// *missing is the first that does not (-1 for any other failure).
bool AddConfiguredOptions(IKX_RegKey* subkey, int32_t count, OptionList* options,
                          int32_t* missing) {
  *missing = -1;
  for (int32_t i = 0; i < count; ++i) {
    CKX_StringRef value;
    HRESULT hr = kx_cfg::QueryIndexedValue(subkey, i, &value);
    if (hr != 0) {
      if (hr != E_OUTOFMEMORY) *missing = i;
      return false;
    }
    if (!options->Add(value.Text() != nullptr ? value.Text() : u"", nullptr)) return false;
  }
  return true;
}

}  // namespace

bool CKX_JVMConfigInfo::BuildBootClassPathOption(IKX_String** out) {
  *out = nullptr;
  char16_t directory_buffer[kPathCapacity];
  ReadBootLibraryDirectory(directory_buffer);
  // Without the runtime's own folder the jar names would resolve against the
  // root of the current drive: nothing is added.
  if (directory_buffer[0] == 0) return true;
  CKX_StringRef directory(directory_buffer);
  if (directory.Get() == nullptr) return false;
  // Only the jars that are there: the JVM drops missing entries anyway, and
  // any appended boot class path at all costs every start the class data
  // archive's module graph (a fifth of a small program's start).
  TextBuilder option(u"-Xbootclasspath/a:");
  bool any = false;
  for (const char16_t* jar : kDeploymentJars) {
    TextBuilder path(directory);
    path.Add(kx_profile::kPathSeparator).Add(jar);
    if (path.Failed()) return false;
    if (GetFileAttributesW(path.Text()) == INVALID_FILE_ATTRIBUTES) continue;
    if (any) option.Add(kx_profile::kListSeparator);
    option.Add(path.Result());
    any = true;
  }
  if (!any) return true;
  if (option.Failed()) return false;
  kx_cfg::HandOut(option.Result(), out);
  return true;
}

bool CKX_JVMConfigInfo::ReadJVMProperties(char16_t*** properties, int32_t* count) {
  *properties = nullptr;
  *count = 0;
  ScopedKey parent;
  ScopedKey subkey;
  if (!OpenConfigKey(u"KXJVMprops", false, parent.Out(), subkey.Out())) return false;
  int32_t total = 0;
  if (!CountValues(subkey.Get(), &total)) return false;
  if (total == 0) return true;
  PropertyList list;
  list.texts = static_cast<char16_t**>(SharedAlloc(static_cast<size_t>(total) * sizeof(char16_t*)));
  if (list.texts == nullptr) return false;
  for (; list.count < total; ++list.count) {
    char16_t* text = MakeProperty(subkey.Get(), list.count);
    // A value that went away since it was counted: the key changed under us.
    if (text == nullptr) return false;
    list.texts[list.count] = text;
  }
  *properties = list.texts;
  *count = list.count;
  list.texts = nullptr;
  list.count = 0;
  return true;
}

bool CKX_JVMConfigInfo::BuildJavaVMOptions(JavaVMOption** options, int32_t* count,
                                           const char16_t* host_class_path) {
  *options = nullptr;
  *count = 0;
  // The class path, the properties and the option list of one version.
  kx_cfg::RegistryVersionScope one_version;
  CKX_StringRef boot;
  CKX_StringRef class_path;
  if (!BuildBootClassPathOption(boot.ReleaseForOutput())) return false;
  if (!BuildClassPath(class_path.ReleaseForOutput())) return false;
  TextBuilder full_class_path;
  JoinHostClassPath(host_class_path, class_path, &full_class_path);

  PropertyList properties;
  if (!ReadJVMProperties(&properties.texts, &properties.count)) return false;
  ScopedKey parent;
  ScopedKey subkey;
  if (!OpenConfigKey(kOptionKey, true, parent.Out(), subkey.Out())) return false;
  CKX_StringRef count_text;
  HRESULT hr = kx_cfg::QueryValue(subkey.Get(), u"Count", &count_text);
  if (FAILED(hr)) {
    if (hr != E_OUTOFMEMORY) ReportConfigKeyProblem(IDS_ERROR_MISSING_VALUE, kOptionKey, u"Count");
    return false;
  }
  // A negative count would size the list below its fixed part: refused.
  int32_t configured = kx_cfg::CountOf(count_text);
  if (configured < 0) {
    ReportConfigKeyProblem(IDS_ERROR_NEGATIVE_COUNT, kOptionKey, count_text.Text());
    return false;
  }

  TextBuilder class_path_option(u"-Djava.class.path=");
  class_path_option.Add(full_class_path.Result());
  if (full_class_path.Failed() || class_path_option.Failed()) return false;
  OptionList list;
  if (!list.Add(class_path_option.Text(), nullptr) ||
      (boot.Get() != nullptr && !list.Add(boot.Text(), nullptr)) ||
      !list.Add(u"vfprintf", VfprintfHook) || !list.Add(u"exit", ExitHook)) {
    return false;
  }
  int32_t missing = -1;
  if (!AddConfiguredOptions(subkey.Get(), configured, &list, &missing)) {
    if (missing >= 0) {
      char16_t index[12];
      _itow(missing, index, 10);
      ReportConfigKeyProblem(IDS_ERROR_MISSING_ITEM, kOptionKey, index, count_text.Text());
    }
    return false;
  }
  for (int32_t j = 0; j < properties.count; ++j) {
    if (!list.Add(properties.texts[j], nullptr)) return false;
  }
  // Last, so that every other option keeps its place.
  if (!list.Add(u"abort", AbortHook)) return false;
  return list.HandOut(options, count);
}
