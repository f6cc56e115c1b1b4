#include "config_text/diagnostics.h"

#include <cstdio>

namespace kx_config_text {
namespace {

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
  WriteLine(file_ + ": " + message + ": " + SystemErrorText(error) + "\n");
}

}  // namespace kx_config_text
