#include <sys/stat.h>

#include "os/utf.h"
#include "tests/kxshr/kxshr_test_util.h"

namespace kxshr_test {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class KxshrSpecialFolder : public ::testing::Test {
 protected:
  int Get(int create, int capacity = 260, int folder = KX_FOLDER_LOCAL_APPDATA) {
    buffer_[0] = u'#';
    return GetSpecialFolder(folder, buffer_, capacity, 1, create);
  }
  std::string Path() const { return kx_test::ToUtf8(buffer_); }

  kx_test::TempDir dir_;
  char16_t buffer_[260];
};

TEST_F(KxshrSpecialFolder, IsTheXdgDataFolderWithoutTrailingSeparator) {
  kx_test::MakeDirs(dir_ / "data");
  kx_test::SetEnv("XDG_DATA_HOME", (dir_.path() + "/data//").c_str());
  EXPECT_NE(Get(0), 0);
  EXPECT_EQ(Path(), dir_ / "data");
}

TEST_F(KxshrSpecialFolder, FallsBackToTheHomeFolder) {
  kx_test::MakeDirs(dir_ / ".local/share");
  kx_test::SetEnv("HOME", dir_.path().c_str());
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    kx_test::SetEnv("XDG_DATA_HOME", xdg);
    EXPECT_NE(Get(0), 0) << (xdg ? xdg : "unset");
    EXPECT_EQ(Path(), dir_ / ".local/share");
  }
}

// A folder whose name is not UTF-8 (a Latin-1 "\xe9") is made and handed out
// so that its name goes back to the same bytes (as the module opens files).
TEST_F(KxshrSpecialFolder, AFolderNamedInOtherBytesKeepsThem) {
  const std::string folder = dir_ / "caf\xe9";
  kx_test::SetEnv("XDG_DATA_HOME", folder.c_str());
  EXPECT_NE(Get(1), 0);
  EXPECT_TRUE(IsDirectory(folder));
  char bytes[260];
  OsUtf16ToBytes(buffer_, bytes, sizeof bytes);
  EXPECT_EQ(std::string(bytes), folder);
}

// The module asks without create first and creates only when that fails.
TEST_F(KxshrSpecialFolder, AMissingFolderIsFoundOnlyOnceCreated) {
  std::string folder = dir_ / "new/a/b";
  kx_test::SetEnv("XDG_DATA_HOME", folder.c_str());
  EXPECT_EQ(Get(0), 0);
  EXPECT_EQ(Path(), "");
  EXPECT_FALSE(IsDirectory(folder));
  EXPECT_NE(Get(1), 0);
  EXPECT_EQ(Path(), folder);
  struct stat info;
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_NE(Get(0), 0);
  EXPECT_NE(Get(1), 0);  // exists already
}

TEST_F(KxshrSpecialFolder, Failures) {
  kx_test::WriteFile(dir_ / "file", "x");
  kx_test::SetEnv("XDG_DATA_HOME", (dir_ / "file/sub").c_str());
  EXPECT_EQ(Get(1), 0) << "a file is in the way";
  EXPECT_EQ(Path(), "");

  std::string folder = dir_ / "not-made";
  kx_test::SetEnv("XDG_DATA_HOME", folder.c_str());
  EXPECT_EQ(Get(1, static_cast<int>(folder.size())), 0) << "path does not fit";
  EXPECT_FALSE(IsDirectory(folder));
  EXPECT_NE(Get(1, static_cast<int>(folder.size()) + 1), 0);

  EXPECT_EQ(Get(0, 260, 26), 0) << "other folders do not exist here";
  EXPECT_EQ(GetSpecialFolder(KX_FOLDER_LOCAL_APPDATA, nullptr, 260, 1, 0), 0);
  kx_test::SetEnv("XDG_DATA_HOME", nullptr);
  kx_test::SetEnv("HOME", nullptr);
  EXPECT_EQ(Get(1), 0) << "no home";
}

}  // namespace
}  // namespace kxshr_test
