#include "kxshr/file_watch.h"

#include <limits.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace kx_shr {
namespace {

constexpr long long kLongestTrust = 1000;  // ms

long long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads every queued event; true when there was none.
bool Quiet(int fd) {
  alignas(inotify_event) char buffer[4096];
  bool quiet = true;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      quiet = false;
      continue;
    }
    return quiet && n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

}  // namespace

FileWatch::~FileWatch() { Stop(); }

void FileWatch::Stop() noexcept {
  // A descriptor from before a fork is the parent's too: the child leaves it.
  if (fd_ >= 0 && pid_ == getpid()) close(fd_);
  fd_ = -1;
}

void FileWatch::Watch(const std::string& path) noexcept {
  Stop();
  checked_ = NowMs();
  // The directory holds the file, whether or not the file is there.
  char directory[PATH_MAX];
  const size_t slash = path.rfind('/');
  if (path.empty() || slash == std::string::npos || slash >= sizeof directory) return;
  std::memcpy(directory, path.data(), slash == 0 ? 1 : slash);
  directory[slash == 0 ? 1 : slash] = 0;
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return;
  constexpr uint32_t kEvents = IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MODIFY |
                               IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                               IN_ONLYDIR;
  if (inotify_add_watch(fd, directory, kEvents) < 0) {
    close(fd);
    return;
  }
  fd_ = fd;
  pid_ = getpid();
}

bool FileWatch::Unchanged() noexcept {
  if (fd_ < 0 || pid_ != getpid()) return false;
  const long long now = NowMs();
  // Quiet runs first: what is queued now is covered by the look that follows.
  if (Quiet(fd_) && now - checked_ < kLongestTrust) return true;
  checked_ = now;
  return false;
}

}  // namespace kx_shr
