// Which path names the running program on a POSIX system, as the module and
// its host tool both decide it: the path it was started by (the name given to
// execve, made absolute) when that still names the running file, so that a
// link such as /usr/local/bin/kx170 -> /opt/kx/kx170-1.2 keeps the name the
// installer gave it; otherwise (a relative name after a change of directory,
// a link changed since, a descriptor) the running file itself, with every
// link resolved.
#pragma once

#ifndef _WIN32

#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace kx_product {

// The running program's path into out, 0-terminated; its length, or 0 when
// it cannot be had in capacity bytes.
inline size_t ExecutablePathInto(char* out, size_t capacity) {
  const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (started != nullptr && started[0] != 0) {
    size_t length = 0;
    if (started[0] != '/' && getcwd(out, capacity) != nullptr) {
      length = std::strlen(out);
      while (started[0] == '.' && started[1] == '/') started += 2;
      if (length == 0 || out[length - 1] != '/') out[length++] = '/';
    }
    const size_t rest = std::strlen(started);
    struct stat named;
    struct stat running;
    if ((started[0] == '/' || length > 0) && length + rest < capacity) {
      std::memcpy(out + length, started, rest + 1);
      if (stat(out, &named) == 0 && stat("/proc/self/exe", &running) == 0 &&
          named.st_dev == running.st_dev && named.st_ino == running.st_ino) {
        return length + rest;
      }
    }
  }
  const ssize_t length = readlink("/proc/self/exe", out, capacity - 1);
  if (length <= 0) return 0;
  out[length] = 0;
  return static_cast<size_t>(length);
}

}  // namespace kx_product

#endif  // _WIN32
