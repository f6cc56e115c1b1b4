#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "tests/kxshr/kxshr_test_util.h"

namespace kxshr_test {
namespace {

const char kIni[] =
    "; product settings\n"
    "# another comment\n"
    "[KX]\n"
    "KXJRENOTUSECURRENT = 1\n"
    "Path=\"/opt/with spaces\"  \n"
    "Twice=first\n"
    "twice=second\n"
    "[Other]\n"
    "Path=other\n"
    "[kx]\n"
    "Twice=third\n"
    "Later=in a group named again\n";

std::u16string Read(const char16_t* group, const char16_t* name, const char16_t* fallback,
                    int capacity, int* count) {
  char16_t buffer[64];
  *count = ReadProductSetting(group, name, fallback, buffer, capacity);
  return buffer;
}

class KxshrProductSettings : public ConfigDirTest {};

TEST_F(KxshrProductSettings, ReadsSettingsOrTheFallback) {
  Write("kx170.ini", kIni);
  struct Case {
    const char16_t* group;
    const char16_t* name;
    const char16_t* fallback;
    int capacity;
    std::u16string expected;
  } cases[] = {
      {u"KX", u"KXJRENOTUSECURRENT", u"0", 2, u"1"},
      {u"kx", u"kxjrenotusecurrent", u"0", 2, u"1"},
      {u"KX", u"Path", u"", 64, u"/opt/with spaces"},
      {u"Other", u"Path", u"", 64, u"other"},
      {u"KX", u"Twice", u"", 64, u"first"},
      {u"KX", u"Later", u"", 64, u"in a group named again"},
      {u"KX", u"Path", u"", 5, u"/opt"},  // cut to capacity - 1
      {u"KX", u"Path", u"", 1, u""},
      {u"KX", u"Missing", u"fallback", 64, u"fallback"},
      {u"KX", u"Missing", u"fallback", 4, u"fal"},
      {u"Nowhere", u"Path", u"0", 2, u"0"},
      {u"KX", u"Missing", nullptr, 64, u""},
      {nullptr, u"Path", u"fb", 64, u"fb"},
  };
  for (const Case& c : cases) {
    int count = -1;
    std::u16string value = Read(c.group, c.name, c.fallback, c.capacity, &count);
    EXPECT_EQ(value, c.expected) << kx_test::ToUtf8(c.name) << " capacity " << c.capacity;
    EXPECT_EQ(count, static_cast<int>(c.expected.size())) << kx_test::ToUtf8(c.name);
  }
}

TEST_F(KxshrProductSettings, StoresNothingWithoutABuffer) {
  Write("kx170.ini", kIni);
  char16_t buffer[2] = {u'#', u'#'};
  EXPECT_EQ(ReadProductSetting(u"KX", u"Path", u"x", buffer, 0), 0);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(ReadProductSetting(u"KX", u"Path", u"x", nullptr, 2), 0);
}

TEST_F(KxshrProductSettings, MissingFileGivesTheFallback) {
  int count = -1;
  EXPECT_EQ(Read(u"KX", u"KXJRENOTUSECURRENT", u"0", 2, &count), u"0");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(SuppressJvmDetach(), 0);
  EXPECT_EQ(UseJvmWebConfig(), 0);
}

TEST_F(KxshrProductSettings, SwitchesAreOnForANonZeroNumber) {
  struct Case {
    const char* value;
    int expected;
  } cases[] = {{"1", 1},  {"0", 0},   {"2", 1}, {" 1 ", 1},
               {"-1", 1}, {"yes", 0}, {"", 0},  {"007", 1}};
  int version = 0;
  for (const Case& c : cases) {
    // A different size each time: the file is read again.
    std::string padding(static_cast<size_t>(++version), ';');
    Write("kx170.ini",
          padding + "\n[kx]\nsuppressjvmdetach=" + c.value + "\nUSEJVMWEBCONFIG=" + c.value + "\n");
    EXPECT_EQ(SuppressJvmDetach(), c.expected) << c.value;
    EXPECT_EQ(UseJvmWebConfig(), c.expected) << c.value;
  }
  unlink(File("kx170.ini").c_str());
  EXPECT_EQ(SuppressJvmDetach(), 0);
}

// A configuration folder whose name is not UTF-8 (a Latin-1 "\xe9") is the
// folder the variable names, byte for byte.
TEST_F(KxshrProductSettings, AFolderNamedInOtherBytesIsRead) {
  const std::string folder = dir_ / "caf\xe9";
  kx_test::WriteFile(folder + "/kx170.ini", "[KX]\nSuppressJvmDetach=1\n");
  kx_test::SetEnv("KX170_CONFIG_DIR", folder.c_str());
  EXPECT_EQ(SuppressJvmDetach(), 1);
}

// The setting is read at every thread's end: however the file changes, the
// next read sees it, also after many reads of an unchanged file and in a
// process forked from one that reads it.
TEST_F(KxshrProductSettings, EveryChangeIsSeenByTheNextRead) {
  const std::string on = "[KX]\nSuppressJvmDetach=1\n";
  const std::string off = "[KX]\nSuppressJvmDetach=0\n; another version\n";
  const std::string path = File("kx170.ini");
  const struct {
    const char* label;
    std::function<void()> change;
    int expected;
  } changes[] = {
      {"written anew", [&] { Write("kx170.ini", off); }, 0},
      {"replaced by a rename",
       [&] {
         Write("kx170.ini.new", on);
         ASSERT_EQ(rename(File("kx170.ini.new").c_str(), path.c_str()), 0);
       },
       1},
      {"removed", [&] { unlink(path.c_str()); }, 0},
      {"made again", [&] { Write("kx170.ini", on + "; made again\n"); }, 1},
      {"emptied", [&] { Write("kx170.ini", "; nothing set\n"); }, 0},
      {"appended to",
       [&] {
         FILE* file = std::fopen(path.c_str(), "a");
         ASSERT_NE(file, nullptr);
         std::fputs("[KX]\nSuppressJvmDetach=1\n", file);
         std::fclose(file);
       },
       1},
  };
  Write("kx170.ini", on);
  for (const auto& c : changes) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(SuppressJvmDetach(), 1 - c.expected) << c.label;
    c.change();
    EXPECT_EQ(SuppressJvmDetach(), c.expected) << c.label;
  }

  // A child reads, changes the file and reads again; the parent then sees the change.
  Write("kx170.ini", on);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(SuppressJvmDetach(), 1);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool right = SuppressJvmDetach() == 1;
    Write("kx170.ini", off);
    right = right && SuppressJvmDetach() == 0;
    _exit(right ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's reads";
  EXPECT_EQ(SuppressJvmDetach(), 0) << "the child's change";
}

}  // namespace
}  // namespace kxshr_test
