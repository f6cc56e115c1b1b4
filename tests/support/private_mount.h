// Mounts that only the test process sees.
//
// A test that needs a file system the machine does not give it (one that is
// read-only, or full) runs in a mount namespace of its own, entered once for
// the rest of the process and inherited by the programs it starts: root in
// the initial namespace needs only the mount namespace; anyone else becomes
// root of a user namespace of their own first. Call before any thread is
// started. Each call returns false with *why when the namespace cannot be
// had (callers skip then).
#pragma once

#include <string>

namespace kx_test {

// Enters the namespace (once; later calls only confirm it).
bool EnterPrivateMounts(std::string* why);

// A tmpfs of size_bytes over directory (which exists), read-only or not.
bool MountTmpfs(const std::string& directory, size_t size_bytes, bool read_only,
                std::string* why);

// Writes into directory until its file system has no room left.
bool FillFileSystem(const std::string& directory, std::string* why);

}  // namespace kx_test

// In a test body: skips the test where the namespace is not to be had.
#define KX_MOUNT_TMPFS_OR_SKIP(directory, size_bytes, read_only)                       \
  do {                                                                                 \
    std::string kx_why_;                                                               \
    if (!kx_test::MountTmpfs((directory), (size_bytes), (read_only), &kx_why_)) {      \
      GTEST_SKIP() << "needs a mount namespace of its own: " << kx_why_;               \
    }                                                                                  \
  } while (false)
