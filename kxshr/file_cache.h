// A parsed configuration file, read again when the file changes.
//
// Get compares the file's stamp (inode, size, modification time) with the
// one of the cached version and parses the file again only when it differs,
// so a file's problems are reported once per version. Looking costs one
// stat call; a watch of the folder (inotify) would save it, but closing an
// inotify descriptor waits for the kernel's grace period, which the process
// then pays at its exit (10 to 20 ms). The result is shared: a reload
// replaces the cached pointer but never frees what a caller still holds.
// Thread-safe.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "config_text/config_file.h"

namespace kx_shr {

template <typename T>
class CachedFile {
 public:
  // Reads and parses the file; a missing or unreadable file gives an empty T.
  using Loader = std::shared_ptr<const T> (*)(const std::string& path);

  explicit CachedFile(Loader loader) : loader_(loader) {}

  // Never null. An empty path stands for a file that does not exist.
  std::shared_ptr<const T> Get(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    kx_config_text::FileStamp stamp = kx_config_text::StampOf(path);
    if (!value_ || path != path_ || stamp != stamp_) {
      value_ = loader_(path);  // on a throw the cache stays as it was
      path_ = path;
      stamp_ = stamp;
    }
    return value_;
  }

 private:
  Loader loader_;
  std::mutex mutex_;
  std::string path_;                 // guarded by mutex_
  kx_config_text::FileStamp stamp_;  // guarded by mutex_
  std::shared_ptr<const T> value_;   // guarded by mutex_
};

}  // namespace kx_shr
