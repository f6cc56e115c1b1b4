// os/file.h: GetFileAttributesW, _wfopen.
//
// Windows reference: GetFileAttributesW returns INVALID_FILE_ATTRIBUTES on
// failure, FILE_ATTRIBUTE_DIRECTORY for a directory; FILE_ATTRIBUTE_NORMAL
// ("a file that does not have other attributes set") stands here for any
// other file. _wfopen takes the fopen modes; "t" (text) has no meaning on
// POSIX.
#include "os/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using kx_test::TempDir;
using kx_test::ToUtf16;

TEST(GetFileAttributesW, Cases) {
  TempDir root;
  kx_test::WriteFile(root / "file.txt", "x");
  kx_test::WriteFile(root / "Mixed.txt", "x");
  kx_test::WriteFile(root / "caf\xc3\xa9.txt", "x");
  kx_test::MakeDirs(root / "dir");
  ASSERT_EQ(0, symlink((root / "dir").c_str(), (root / "link-to-dir").c_str()));
  ASSERT_EQ(0, symlink((root / "missing").c_str(), (root / "dangling").c_str()));
  struct {
    const char* name;
    std::string path;
    DWORD expected;
  } cases[] = {
      {"file", root / "file.txt", FILE_ATTRIBUTE_NORMAL},
      {"directory", root / "dir", FILE_ATTRIBUTE_DIRECTORY},
      {"directory_trailing_slash", root / "dir/", FILE_ATTRIBUTE_DIRECTORY},
      {"root", "/", FILE_ATTRIBUTE_DIRECTORY},
      {"device_is_not_a_directory", "/dev/null", FILE_ATTRIBUTE_NORMAL},
      {"symlink_followed", root / "link-to-dir", FILE_ATTRIBUTE_DIRECTORY},
      {"dangling_symlink", root / "dangling", INVALID_FILE_ATTRIBUTES},
      {"missing", root / "missing", INVALID_FILE_ATTRIBUTES},
      {"missing_parent", root / "missing/file.txt", INVALID_FILE_ATTRIBUTES},
      {"file_as_directory", root / "file.txt/x", INVALID_FILE_ATTRIBUTES},
      {"case_sensitive", root / "mixed.txt", INVALID_FILE_ATTRIBUTES},
      {"case_exact", root / "Mixed.txt", FILE_ATTRIBUTE_NORMAL},
      {"non_ascii_name", root / "caf\xc3\xa9.txt", FILE_ATTRIBUTE_NORMAL},
      {"empty", "", INVALID_FILE_ATTRIBUTES},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, GetFileAttributesW(ToUtf16(c.path).c_str())) << c.name << ": " << c.path;
  }
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(nullptr)) << "null";
}

TEST(WFopen, Cases) {
  TempDir root;
  kx_test::WriteFile(root / "existing.txt", "hello");
  struct {
    const char* name;
    std::string path;
    const char16_t* mode;
    bool opens;
  } cases[] = {
      {"read", root / "existing.txt", u"r", true},
      {"read_binary", root / "existing.txt", u"rb", true},
      {"read_text", root / "existing.txt", u"rt", true},
      {"read_plus", root / "existing.txt", u"r+", true},
      {"read_missing", root / "missing.txt", u"r", false},
      {"write_creates", root / "new.txt", u"w", true},
      {"append_creates", root / "appended.txt", u"ab", true},
      {"non_ascii_path", root / "\xc3\xbc\xf0\x9f\x98\x80.txt", u"w", true},
      {"into_missing_folder", root / "no/such.txt", u"w", false},
      {"empty_mode", root / "existing.txt", u"", false},
  };
  for (const auto& c : cases) {
    FILE* file = _wfopen(ToUtf16(c.path).c_str(), c.mode);
    EXPECT_EQ(c.opens, file != nullptr) << c.name;
    if (file == nullptr) continue;
    int flags = fcntl(fileno(file), F_GETFD);
    EXPECT_TRUE(flags >= 0 && (flags & FD_CLOEXEC) != 0) << c.name << ": not close-on-exec";
    fclose(file);
  }
  EXPECT_EQ(nullptr, _wfopen(nullptr, u"r")) << "null path";
  EXPECT_EQ(nullptr, _wfopen(ToUtf16(root / "existing.txt").c_str(), nullptr)) << "null mode";
}

TEST(WFopen, ReadsAndWritesTheFile) {
  TempDir root;
  std::u16string path = ToUtf16(root / "data.bin");
  FILE* out = _wfopen(path.c_str(), u"wb");
  ASSERT_NE(nullptr, out);
  fputs("line\n", out);
  fclose(out);
  EXPECT_EQ("line\n", kx_test::ReadFile(root / "data.bin"));
  FILE* in = _wfopen(path.c_str(), u"r");
  ASSERT_NE(nullptr, in);
  char buffer[16] = {};
  ASSERT_NE(nullptr, fgets(buffer, sizeof(buffer), in));
  EXPECT_STREQ("line\n", buffer);
  fclose(in);
}

}  // namespace
