#include <algorithm>
#include <iterator>

#include "tests/kxshr/kxshr_test_util.h"

namespace kxshr_test {
namespace {

struct PathCase {
  std::u16string path;
  bool has_directory;
  std::u16string directory;
  bool has_file_name;
  std::u16string fileName;
};

const PathCase kPathCases[] = {
    {u"/usr/lib/jvm/lib/server/libjvm.so", true, u"/usr/lib/jvm/lib/server", true, u"libjvm.so"},
    {u"/x", true, u"/", true, u"x"},
    {u"/", true, u"/", false, u""},
    {u"a/b", true, u"a", true, u"b"},
    {u"/a//b", true, u"/a", true, u"b"},
    {u"/a/b/", true, u"/a/b", false, u""},
    {u"kx170", false, u"", true, u"kx170"},
    {u"C:\\dir\\file.exe", false, u"", true, u"C:\\dir\\file.exe"},  // "\" is no separator here
    {u"", false, u"", false, u""},
};

TEST(KxshrPathParts, SplitsDirectoryAndFileName) {
  for (const PathCase& c : kPathCases) {
    std::string name = kx_test::ToUtf8(c.path);
    char16_t buffer[261];
    buffer[0] = u'?';
    EXPECT_EQ(GetPathDirectory(c.path.c_str(), buffer, 260) != 0, c.has_directory) << name;
    EXPECT_EQ(std::u16string(buffer), c.directory) << name;
    buffer[0] = u'?';
    EXPECT_EQ(GetPathFileName(c.path.c_str(), buffer, 261) != 0, c.has_file_name) << name;
    EXPECT_EQ(std::u16string(buffer), c.fileName) << name;
  }
}

// The part and its terminator must fit; nothing is written past capacity.
TEST(KxshrPathParts, NeverWritesPastCapacity) {
  const char16_t* path = u"/opt/jdk/libjvm.so";  // directory 8 characters, file name 9
  struct Case {
    int (*split)(const char16_t*, char16_t*, int);
    int fits;
  } cases[] = {{GetPathDirectory, 9}, {GetPathFileName, 10}};
  for (const Case& c : cases) {
    for (int capacity : {c.fits - 1, c.fits}) {
      char16_t buffer[16];
      std::fill(std::begin(buffer), std::end(buffer), u'#');
      int result = c.split(path, buffer, capacity);
      EXPECT_EQ(result != 0, capacity == c.fits) << capacity;
      if (result == 0) {
        EXPECT_EQ(buffer[0], 0);
      }
      for (int i = capacity; i < 16; ++i) EXPECT_EQ(buffer[i], u'#') << capacity << " at " << i;
    }
  }
}

TEST(KxshrPathParts, RejectsMissingArguments) {
  char16_t buffer[8] = {u'#'};
  for (auto split : {GetPathDirectory, GetPathFileName}) {
    EXPECT_EQ(split(nullptr, buffer, 8), 0);
    EXPECT_EQ(split(u"/a/b", nullptr, 8), 0);
    EXPECT_EQ(split(u"/a/b", buffer, 0), 0);
    EXPECT_EQ(split(u"/a/b", buffer, -1), 0);
    EXPECT_EQ(buffer[0], u'#');
  }
}

}  // namespace
}  // namespace kxshr_test
