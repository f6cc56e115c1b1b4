// Product settings: the [Group] Name=Value entries of kx170.ini, read again
// when the file changes.
#include <algorithm>
#include <memory>
#include <string_view>

#include "common/no_destructor.h"
#include "config_text/config_paths.h"
#include "config_text/ini_file.h"
#include "kxshr/file_cache.h"
#include "os/wide.h"
#include "platform/kxshr.h"

namespace kx_shr {
namespace {

using kx_common::NoDestructor;
using kx_config_text::IniFile;

std::shared_ptr<const IniFile> LoadSettings(const std::string& path) {
  return std::make_shared<const IniFile>(kx_config_text::LoadIniFile(path));
}

std::shared_ptr<const IniFile> CurrentSettings() {
  static NoDestructor<CachedFile<IniFile>> cache(&LoadSettings);
  return cache.get()->Get(kx_config_text::ProductSettingsFile());
}

// Non-zero when the [KX] setting is a non-zero number. A file that cannot be
// read counts as not set.
int NumberSetting(const char16_t* name) {
  try {
    std::shared_ptr<const IniFile> settings = CurrentSettings();
    const char16_t* value = settings->Find(u"KX", name);
    return value != nullptr && _wtoi(value) != 0 ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

}  // namespace kx_shr

extern "C" KXSHR_API int ReadProductSetting(const char16_t* group, const char16_t* name,
                                            const char16_t* fallback, char16_t* buffer,
                                            int capacity) {
  using namespace kx_shr;
  if (buffer == nullptr || capacity <= 0) return 0;
  std::u16string_view value = fallback != nullptr ? fallback : u"";
  std::shared_ptr<const kx_config_text::IniFile> settings;  // keeps value alive
  try {
    if (group != nullptr && name != nullptr) {
      settings = CurrentSettings();
      if (const char16_t* found = settings->Find(group, name)) value = found;
    }
  } catch (const std::exception&) {
    // Out of memory while reading the file: answer with the fallback.
  }
  size_t count = std::min(value.size(), static_cast<size_t>(capacity) - 1);
  value.copy(buffer, count);
  buffer[count] = 0;
  return static_cast<int>(count);
}

extern "C" KXSHR_API int SuppressJvmDetach(void) {
  return kx_shr::NumberSetting(u"SuppressJvmDetach");
}

extern "C" KXSHR_API int UseJvmWebConfig(void) { return kx_shr::NumberSetting(u"UseJvmWebConfig"); }
