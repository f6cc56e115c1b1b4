// The web configuration of the JVM: where its log goes, from the [Web]
// JvmLogFile setting of the product settings file kx170.ini.
#include <string>
#include <string_view>

#include "config_text/config_paths.h"
#include "config_text/diagnostics.h"
#include "config_text/ini_file.h"
#include "os/export.h"
#include "platform/kxrth.h"

namespace {

// log_path holds 260 characters and a terminator; the caller passes no size.
constexpr size_t kMaxLogPath = 260;

}  // namespace

// Returns 1 when a path was stored; otherwise log_path holds an empty text.
// extra is neither read nor written. A setting too long for log_path is
// reported and not used: a cut path would name some other file.
extern "C" KX_API_EXPORT int KX_RTGetJvmWebConfig(char16_t* log_path, char16_t* /*extra*/) {
  if (log_path == nullptr) return 0;
  log_path[0] = 0;
  try {
    std::string file = kx_config_text::ProductSettingsFile();
    kx_config_text::IniFile settings = kx_config_text::LoadIniFile(file);
    const char16_t* found = settings.Find(u"Web", u"JvmLogFile");
    std::u16string_view value = found != nullptr ? found : u"";
    if (value.empty()) return 0;
    if (value.size() > kMaxLogPath) {
      kx_config_text::ConfigDiagnostics(file).ReportFile(
          "[Web] JvmLogFile is longer than 260 characters; ignored");
      return 0;
    }
    value.copy(log_path, value.size());
    log_path[value.size()] = 0;
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

// The export has the type the caller looks it up as.
[[maybe_unused]] static constexpr KX_RTGetJvmWebConfigFn kExportType = &KX_RTGetJvmWebConfig;
