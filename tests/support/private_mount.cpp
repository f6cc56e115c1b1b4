// Mounts that only the test process sees (see private_mount.h).
#include "tests/support/private_mount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace kx_test {
namespace {

bool Fail(const std::string& what, std::string* why) {
  *why = what + ": " + std::strerror(errno);
  return false;
}

bool WriteProcFile(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  file.close();
  return static_cast<bool>(file);
}

bool g_entered = false;

}  // namespace

bool EnterPrivateMounts(std::string* why) {
  if (g_entered) return true;
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWNS | CLONE_NEWUSER) != 0) {
    return Fail("unshare", why);
  }
  if (uid != 0 && (!WriteProcFile("/proc/self/setgroups", "deny") ||
                   !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                   !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))) {
    return Fail("user namespace maps", why);
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return Fail("private mounts", why);
  }
  g_entered = true;
  return true;
}

bool MountTmpfs(const std::string& directory, size_t size_bytes, bool read_only,
                std::string* why) {
  if (!EnterPrivateMounts(why)) return false;
  const std::string options = "mode=755,size=" + std::to_string(size_bytes);
  if (mount("tmpfs", directory.c_str(), "tmpfs", read_only ? MS_RDONLY : 0, options.c_str()) != 0) {
    return Fail("tmpfs on " + directory, why);
  }
  return true;
}

bool FillFileSystem(const std::string& directory, std::string* why) {
  const std::string path = directory + "/filler";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(path, why);
  std::vector<char> block(4096, 'x');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  const bool full = errno == ENOSPC;
  // What is left of a block: written byte by byte, up to the last one.
  while (full && write(fd, block.data(), 1) > 0) {
  }
  close(fd);
  return full || Fail("filling " + directory, why);
}

}  // namespace kx_test
