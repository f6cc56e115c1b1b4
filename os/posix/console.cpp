// Standard output and error as descriptors (see os/console.h).
#include "os/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool OsStandardStreamOpen(int stream) {
  if (stream != STDOUT_FILENO && stream != STDERR_FILENO) return false;
  return fcntl(stream, F_GETFD) != -1;
}

bool OsWriteStandardStream(int stream, const char* data, size_t size) {
  if (stream != STDOUT_FILENO && stream != STDERR_FILENO) return false;
  while (size > 0) {
    const ssize_t written = write(stream, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}
