// Reading configuration files on POSIX: a regular file, at most
// kMaxConfigFileSize bytes, opened so that no special file can block the
// reader (see config_text/config_file.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "config_text/config_file.h"
#include "config_text/diagnostics.h"

namespace kx_config_text {
namespace {

// Closes the descriptor on every way out.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// One read(2), again when a signal cut it short.
ptrdiff_t ReadSome(int fd, char* buffer, size_t size, int* error) {
  for (;;) {
    ssize_t n = read(fd, buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;  // nothing more without blocking
    *error = errno;
    return -1;
  }
}

// strerror_r has two signatures (XSI returns int, GNU returns the text).
[[maybe_unused]] const char* PickErrorText(int result, const char* buffer) {
  return result == 0 ? buffer : "unknown error";
}
[[maybe_unused]] const char* PickErrorText(const char* result, const char*) { return result; }

}  // namespace

std::string SystemErrorText(int error) {
  char buffer[128] = {};
  return PickErrorText(strerror_r(error, buffer, sizeof buffer), buffer);
}

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    stamp.error = errno;
    return stamp;
  }
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.modified_seconds = info.st_mtim.tv_sec;
  stamp.modified_nanoseconds = info.st_mtim.tv_nsec;
  return stamp;
}

std::string ReadConfigBytes(const std::string& path, const ConfigDiagnostics& diagnostics) {
  // O_NONBLOCK: a FIFO or device in place of the file must not block the reader.
  ScopedFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno != ENOENT && errno != ENOTDIR) diagnostics.ReportFileError("cannot open", errno);
    return {};
  }
  struct stat info;
  if (fstat(fd.get(), &info) != 0) {
    diagnostics.ReportFileError("cannot examine", errno);
    return {};
  }
  if (!S_ISREG(info.st_mode)) {
    diagnostics.ReportFile("not a regular file; ignored");
    return {};
  }
  return ReadLimitedBytes([&](char* buffer, size_t size,
                              int* error) { return ReadSome(fd.get(), buffer, size, error); },
                          info.st_size, diagnostics);
}

}  // namespace kx_config_text
