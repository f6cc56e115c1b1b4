// Whether a configuration file may have changed since it was last looked at,
// told without looking at it: CachedFile asks this before it compares the
// file's stamp, which costs a file-system call on every read (the product
// setting is read at every thread's end).
//
// On Linux the file's directory is watched with inotify: no event since the
// last question means no change, as an edit queues its event before the
// write or rename returns. Where no watch can be had (no directory, no
// descriptor left, another process after fork, a queue that overflowed), and
// at least once a second in any case, the answer is "may have changed", so
// that what a watch cannot see (a file system that sends no events, a parent
// directory replaced) is still found within a second. Elsewhere the answer
// is always "may have changed". Not thread-safe: its owner's lock guards it.
#pragma once

#include <string>

namespace kx_shr {

class FileWatch {
 public:
  FileWatch() = default;
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Watches path from now on (in place of any earlier one), before its owner
  // looks at the file. Allocates nothing; without a watch it leaves none.
  void Watch(const std::string& path) noexcept;
  // False when the file may have changed since Watch or the last false
  // answer; the owner then looks at the file.
  bool Unchanged() noexcept;

 private:
  void Stop() noexcept;

  int fd_ = -1;
  int pid_ = 0;
  long long checked_ = 0;  // when the owner last looked at the file, in ms
};

}  // namespace kx_shr
