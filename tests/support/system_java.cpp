// A private /usr/lib/jvm for one test process (see system_java.h).
#include "tests/support/system_java.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tests/support/private_mount.h"

namespace kx_test {
namespace {

constexpr char kJvmDirectory[] = "/usr/lib/jvm";
constexpr char kDefaultName[] = "default-java";
// Where the real directory stays visible, inside the fresh one.
constexpr char kOriginalName[] = ".kx-original";

bool Fail(const std::string& what, std::string* why) {
  *why = what + ": " + std::strerror(errno);
  return false;
}

std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

}  // namespace

bool SetSystemDefaultJava(const std::string* target, std::string* why) {
  struct stat status;
  if (target == nullptr && lstat(kSystemJavaHome, &status) != 0) return true;
  if (stat(kJvmDirectory, &status) != 0) return Fail(kJvmDirectory, why);
  std::vector<std::string> names = Entries(kJvmDirectory);
  if (!EnterPrivateMounts(why)) return false;
  // Opened inside the namespace: a bind mount takes its source from there.
  int original = open(kJvmDirectory, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (original < 0) return Fail(kJvmDirectory, why);
  bool ok = true;
  std::string kept = std::string(kJvmDirectory) + "/" + kOriginalName;
  std::string from = "/proc/self/fd/" + std::to_string(original);
  if (ok && mount("tmpfs", kJvmDirectory, "tmpfs", 0, "mode=755") != 0) ok = Fail("tmpfs", why);
  if (ok && mkdir(kept.c_str(), 0755) != 0) ok = Fail(kept, why);
  // Not recursive: that would bring along the fresh directory mounted there.
  if (ok &&
      (mount(from.c_str(), kept.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
       mount(nullptr, kept.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)) {
    ok = Fail("bind " + kept, why);
  }
  close(original);
  for (const std::string& name : names) {
    if (!ok || name == kDefaultName) continue;
    std::string link = std::string(kJvmDirectory) + "/" + name;
    if (symlink((kept + "/" + name).c_str(), link.c_str()) != 0) ok = Fail(link, why);
  }
  if (ok && target != nullptr && symlink(target->c_str(), kSystemJavaHome) != 0) {
    ok = Fail(kSystemJavaHome, why);
  }
  return ok;
}

}  // namespace kx_test
