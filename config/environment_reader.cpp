// Reading environment variables of any length into shared-library strings.
#include "config/config_internal.h"
#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "os/environment.h"
#include "os/file.h"

namespace {

constexpr DWORD kFirstReadCapacity = 1024;
// Larger values are not taken for environment text (and keep the size
// arithmetic far from overflow).
constexpr DWORD kLargestValue = 1u << 24;

// A block of wide characters from the shared heap, freed with the object.
class Block {
 public:
  Block() = default;
  ~Block() { SharedFree(text_); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  // A new block of capacity characters in place of the old one; false when
  // none could be had.
  bool Reset(DWORD capacity) {
    SharedFree(text_);
    text_ = static_cast<char16_t*>(SharedAlloc(static_cast<size_t>(capacity) * sizeof(char16_t)));
    return text_ != nullptr;
  }
  char16_t* text() const { return text_; }

 private:
  char16_t* text_ = nullptr;
};

// current directory + separator + relative, in place of *path (left alone
// when the directory cannot be read). "./" in front adds nothing.
void MakeAbsolute(const char16_t* relative, CKX_StringRef* path) {
  char16_t directory[kx_cfg::kPathCapacity] = {};
  DWORD length = GetCurrentDirectoryW(kx_cfg::kPathCapacity, directory);
  if (length == 0 || length >= kx_cfg::kPathCapacity) return;
  const char16_t separator = kx_profile::kPathSeparator[0];
  while (relative[0] == u'.' && relative[1] == separator) relative += 2;
  kx_cfg::TextBuilder absolute(directory);
  if (relative[0] != 0 && !(relative[0] == u'.' && relative[1] == 0)) {
    absolute.Add(kx_profile::kPathSeparator).Add(relative);
  }
  if (!absolute.Failed() && absolute.Text() != nullptr) path->AssignRef(absolute.Result());
}

}  // namespace

namespace kx_cfg {

// Up to two calls: a value that grows between them does not fit the second
// block either and counts as unreadable.
EnvRead ReadEnvironment(const char16_t* name, IKX_String** out) {
  Block block;
  if (!block.Reset(kFirstReadCapacity)) return EnvRead::kUnreadable;
  DWORD result = GetEnvironmentVariableW(name, block.text(), kFirstReadCapacity);
  if (result >= kFirstReadCapacity) {
    if (result > kLargestValue) return EnvRead::kUnreadable;
    DWORD capacity = result + 1;
    if (!block.Reset(capacity)) return EnvRead::kUnreadable;
    result = GetEnvironmentVariableW(name, block.text(), capacity);
    if (result >= capacity) return EnvRead::kUnreadable;
  }
  if (result == 0) return EnvRead::kMissing;
  IKX_String* value = nullptr;
  if (FAILED(CreateString(block.text(), &value)) || value == nullptr) return EnvRead::kUnreadable;
  *out = value;
  return EnvRead::kRead;
}

EnvRead ReadEnvironmentDirectory(const char16_t* name, IKX_String** out) {
  CKX_StringRef value;
  EnvRead read = ReadEnvironment(name, value.ReleaseForOutput());
  if (read != EnvRead::kRead) return read;
  const char16_t* text = value.Text();
  if (kx_profile::kAbsoluteJavaHome && text[0] != kx_profile::kPathSeparator[0]) {
    MakeAbsolute(text, &value);
  }
  HandOut(value, out);
  return *out != nullptr ? EnvRead::kRead : EnvRead::kUnreadable;
}

}  // namespace kx_cfg

bool CKX_JVMConfigInfo::ReadEnvironmentVariable(const char16_t* name, IKX_String** out) {
  IKX_String* value = nullptr;
  if (name == nullptr || out == nullptr) return false;
  if (kx_cfg::ReadEnvironment(name, &value) != kx_cfg::EnvRead::kRead) return false;
  *out = value;
  return true;
}
