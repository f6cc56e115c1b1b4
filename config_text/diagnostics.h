// Problems found in a configuration file go to standard error, one line each,
// "file:line: message" (or "file: message" for the file as a whole). The
// readers report every bad line once per version of the file and go on.
#pragma once

#include <string>

namespace kx_config_text {

class ConfigDiagnostics {
 public:
  explicit ConfigDiagnostics(std::string file) : file_(std::move(file)) {}

  void Report(int line, const std::string& message) const;
  void ReportFile(const std::string& message) const;
  // The message followed by ": " and the text of the system error code
  // (errno on POSIX, a Win32 error code on Windows).
  void ReportFileError(const std::string& message, int error) const;

  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// The system's text for an error code of the platform's file reader
// (config_text/posix/config_files.cpp, config_text/windows/config_files.cpp).
std::string SystemErrorText(int error);

}  // namespace kx_config_text
