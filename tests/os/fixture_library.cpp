// A plain shared library for the loader tests. When KX_OS_FIXTURE_MARK names
// a file, loading the library appends its own path to it, so that a test
// sees whether a planted copy was ever run.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#define KX_FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

KX_FIXTURE_EXPORT int KxOsFixtureValue() { return 42; }
extern "C" {
__attribute__((visibility("default"))) int kx_os_fixture_data = 7;
}

namespace {

__attribute__((constructor)) void LeaveMark() {
  const char* mark = std::getenv("KX_OS_FIXTURE_MARK");
  if (mark == nullptr || mark[0] == 0) return;
  Dl_info info;
  const char* self = dladdr(reinterpret_cast<void*>(&LeaveMark), &info) != 0 && info.dli_fname
                         ? info.dli_fname
                         : "?";
  int file = open(mark, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (file < 0) return;
  ssize_t ignored = write(file, self, std::strlen(self));
  ignored = write(file, "\n", 1);
  (void)ignored;
  close(file);
}

}  // namespace
