// Reading environment variables of any length into shared-library strings.
#include "config/config_internal.h"
#include "config/jvm_config_info.h"
#include "os/environment.h"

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

}  // namespace kx_cfg

bool CKX_JVMConfigInfo::ReadEnvironmentVariable(const char16_t* name, IKX_String** out) {
  IKX_String* value = nullptr;
  if (name == nullptr || out == nullptr) return false;
  if (kx_cfg::ReadEnvironment(name, &value) != kx_cfg::EnvRead::kRead) return false;
  *out = value;
  return true;
}
