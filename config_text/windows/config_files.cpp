// Reading configuration files on Windows: a regular file, at most
// kMaxConfigFileSize bytes, opened for reading with every kind of sharing so
// that a writer is never locked out (see config_text/config_file.h).
#include <string>
#include <vector>

#include "config_text/config_file.h"
#include "config_text/diagnostics.h"
#include "os/types.h"
#include "os/utf.h"

namespace kx_config_text {
namespace {

std::vector<wchar_t> WidePath(const std::string& path) {
  std::vector<wchar_t> wide(OsUtf8ToUtf16(path.c_str(), nullptr, 0) + 1);
  OsUtf8ToUtf16(path.c_str(), reinterpret_cast<char16_t*>(wide.data()), wide.size());
  return wide;
}

// Closes the handle on every way out.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (valid()) CloseHandle(handle_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

 private:
  HANDLE handle_;
};

HANDLE OpenForReading(const std::string& path) {
  if (path.empty()) return INVALID_HANDLE_VALUE;
  return CreateFileW(WidePath(path).data(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

ptrdiff_t ReadSome(HANDLE file, char* buffer, size_t size, int* error) {
  DWORD n = 0;
  if (!ReadFile(file, buffer, static_cast<DWORD>(size), &n, nullptr)) {
    *error = static_cast<int>(GetLastError());
    return -1;
  }
  return static_cast<ptrdiff_t>(n);
}

}  // namespace

std::string SystemErrorText(int error) {
  char buffer[256] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(error), 0, buffer, sizeof buffer, nullptr);
  while (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n' ||
                        buffer[length - 1] == ' ' || buffer[length - 1] == '.')) {
    --length;
  }
  if (length == 0) return "error " + std::to_string(error);
  return std::string(buffer, length);
}

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  ScopedHandle file(OpenForReading(path));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.valid()) {
    stamp.error =
        path.empty() ? static_cast<int>(ERROR_FILE_NOT_FOUND) : static_cast<int>(GetLastError());
    return stamp;
  }
  if (!GetFileInformationByHandle(file.get(), &info)) {
    stamp.error = static_cast<int>(GetLastError());
    return stamp;
  }
  stamp.device = info.dwVolumeSerialNumber;
  stamp.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.size =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  // 100-nanosecond intervals.
  uint64_t written = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                     info.ftLastWriteTime.dwLowDateTime;
  stamp.modified_seconds = static_cast<int64_t>(written / 10000000u);
  stamp.modified_nanoseconds = static_cast<int64_t>(written % 10000000u) * 100;
  return stamp;
}

std::string ReadConfigBytes(const std::string& path, const ConfigDiagnostics& diagnostics) {
  if (path.empty()) return {};
  ScopedHandle file(OpenForReading(path));
  if (!file.valid()) {
    DWORD error = GetLastError();
    if (!IsMissing(error)) diagnostics.ReportFileError("cannot open", static_cast<int>(error));
    return {};
  }
  // A directory cannot be opened this way; a device or pipe has another type.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    diagnostics.ReportFile("not a regular file; ignored");
    return {};
  }
  return ReadLimitedBytes([&](char* buffer, size_t size,
                              int* error) { return ReadSome(file.get(), buffer, size, error); },
                          0, diagnostics);
}

}  // namespace kx_config_text
