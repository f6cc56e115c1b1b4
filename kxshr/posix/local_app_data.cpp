// Special folders. Only the local application data folder (28) exists on
// Linux: $XDG_DATA_HOME, else $HOME/.local/share.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "common/product_table.h"
#include "config_text/config_paths.h"
#include "os/utf.h"
#include "platform/kxshr.h"

namespace {

// An XDG base directory must be absolute; a relative one is ignored.
std::string LocalDataFolder() {
  std::string xdg = kx_config_text::EnvironmentValue(kx_product::kLocalDataVariable);
  std::string folder;
  if (!xdg.empty() && xdg[0] == '/') {
    folder = xdg;
  } else {
    std::string home = kx_config_text::EnvironmentValue(u"HOME");
    if (home.empty() || home[0] != '/') return std::string();
    folder = home + kx_product::kLocalDataUnderHome;
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p; the folders made are private to the user, as application data is.
bool MakeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return IsDirectory(path);
}

int FindFolder(char16_t* buffer, int capacity, bool create) {
  std::string folder = LocalDataFolder();
  if (folder.empty()) return 0;
  // Nothing is made for a path the caller could not be told.
  if (OsBytesToUtf16(folder.c_str(), nullptr, 0) >= static_cast<size_t>(capacity)) return 0;
  if (create ? !MakeDirectories(folder) : !IsDirectory(folder)) return 0;
  OsBytesToUtf16(folder.c_str(), buffer, static_cast<size_t>(capacity));
  return 1;
}

}  // namespace

// Non-zero when the folder exists (made first when create is set) and its
// path fits the buffer; otherwise the buffer holds an empty text.
extern "C" KXSHR_API int GetSpecialFolder(int folder, char16_t* buffer, int capacity,
                                          int /*unused*/, int create) {
  if (buffer == nullptr || capacity <= 0) return 0;
  buffer[0] = 0;
  if (folder != KX_FOLDER_LOCAL_APPDATA) return 0;
  try {
    return FindFolder(buffer, capacity, create != 0);
  } catch (const std::exception&) {
    return 0;
  }
}
