// Windows: the file is looked at on every read (see kxshr/file_watch.h).
#include "kxshr/file_watch.h"

namespace kx_shr {

FileWatch::~FileWatch() = default;

void FileWatch::Stop() noexcept {}

void FileWatch::Watch(const std::string&) noexcept {}

bool FileWatch::Unchanged() noexcept { return false; }

}  // namespace kx_shr
