#include "kxshr/config_text/diagnostics.h"

#include <cstdio>
#include <cstring>

namespace kx_config {
namespace {

// strerror_r has two signatures (XSI returns int, GNU returns the text).
[[maybe_unused]] const char* PickErrorText(int result, const char* buffer) {
  return result == 0 ? buffer : "unknown error";
}
[[maybe_unused]] const char* PickErrorText(const char* result, const char*) { return result; }

// One write per diagnostic, so that lines from several threads do not mix.
void WriteLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void ConfigDiagnostics::Report(int line, const std::string& message) const {
  WriteLine(file_ + ":" + std::to_string(line) + ": " + message + "\n");
}

void ConfigDiagnostics::ReportFile(const std::string& message) const {
  WriteLine(file_ + ": " + message + "\n");
}

void ConfigDiagnostics::ReportFileError(const std::string& message, int error) const {
  char buffer[128] = {};
  const char* text = PickErrorText(strerror_r(error, buffer, sizeof buffer), buffer);
  WriteLine(file_ + ": " + message + ": " + text + "\n");
}

}  // namespace kx_config
