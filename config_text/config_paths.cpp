// Where the configuration files are: the environment lookup shared by the
// platforms' rules (config_text/posix/config_paths.cpp, config_text/windows/config_paths.cpp).
#include "config_text/config_paths.h"

#include <iterator>
#include <vector>

#include "os/environment.h"
#include "os/utf.h"

namespace kx_config_text {
namespace {

std::string ToUtf8(const char16_t* text) {
  std::string out(OsUtf16ToUtf8(text, nullptr, 0) + 1, '\0');
  out.resize(OsUtf16ToUtf8(text, out.data(), out.size()));
  return out;
}

}  // namespace

std::string EnvironmentValue(const char16_t* name) {
  // Most values fit on the stack: this runs at every thread's end, which
  // then allocates no more than the value.
  char16_t small[256];
  const DWORD needed = GetEnvironmentVariableW(name, small, static_cast<DWORD>(std::size(small)));
  if (needed == 0) return std::string();
  if (needed < std::size(small)) return ToUtf8(small);
  std::vector<char16_t> buffer(needed);
  for (;;) {
    DWORD n = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) return ToUtf8(buffer.data());
    buffer.resize(n);  // the value changed size: retry with what it needs now
  }
}

}  // namespace kx_config_text
