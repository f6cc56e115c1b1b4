// os/ui.h: LoadStringW over the registered table, MessageBoxW on stderr.
//
// Windows reference (learn.microsoft.com, LoadStringW): "The string is
// truncated and null-terminated if it is longer than the number of
// characters specified"; the return value is "the number of characters
// copied into the buffer ..., not including the terminating null
// character", and zero "if the string resource does not exist".
#include "os/ui.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

const OsStringResource kTable[] = {
    {1, u"Hello"},
    {2, u""},
    {7, u"caf\u00e9 \U0001F600"},
    {65535, u"last"},
};

TEST(LoadStringW, Cases) {
  OsRegisterStringTable(kTable, sizeof(kTable) / sizeof(kTable[0]));
  struct {
    const char* name;
    UINT id;
    int capacity;
    int result;
    const char16_t* stored;
  } cases[] = {
      {"fits", 1, 16, 5, u"Hello"},
      {"exact_fit", 1, 6, 5, u"Hello"},
      {"cut_by_one", 1, 5, 4, u"Hell"},
      {"cut", 1, 3, 2, u"He"},
      {"capacity_one", 1, 1, 0, u""},
      {"empty_string", 2, 8, 0, u""},
      {"non_ascii", 7, 16, 7, u"caf\u00e9 \U0001F600"},
      {"large_id", 65535, 8, 4, u"last"},
      {"missing", 3, 8, 0, u""},
      {"missing_zero_id", 0, 8, 0, u""},
  };
  for (const auto& c : cases) {
    std::vector<char16_t> buffer(static_cast<size_t>(c.capacity) + 2, u'#');
    EXPECT_EQ(c.result, LoadStringW(nullptr, c.id, buffer.data(), c.capacity)) << c.name;
    EXPECT_EQ(std::u16string(c.stored), std::u16string(buffer.data())) << c.name;
    EXPECT_EQ(u'#', buffer[static_cast<size_t>(c.capacity)]) << c.name << ": wrote past the capacity";
  }
  char16_t untouched[2] = {u'#', u'#'};
  EXPECT_EQ(0, LoadStringW(nullptr, 1, untouched, 0)) << "capacity_zero";
  EXPECT_EQ(u'#', untouched[0]) << "capacity_zero: wrote";
  EXPECT_EQ(0, LoadStringW(nullptr, 1, nullptr, 8)) << "null buffer";
}

TEST(LoadStringW, RegisteringReplacesTheTable) {
  const OsStringResource other[] = {{1, u"Other"}};
  OsRegisterStringTable(kTable, 4);
  OsRegisterStringTable(other, 1);
  char16_t buffer[16];
  EXPECT_EQ(5, LoadStringW(nullptr, 1, buffer, 16));
  EXPECT_EQ(std::u16string(u"Other"), buffer);
  EXPECT_EQ(0, LoadStringW(nullptr, 7, buffer, 16)) << "id of the old table";
  OsRegisterStringTable(nullptr, 0);
  EXPECT_EQ(0, LoadStringW(nullptr, 1, buffer, 16)) << "no table";
}

// Runs MessageBoxW with standard error redirected to a file; returns what
// was written.
std::string CaptureMessageBox(const char16_t* text, const char16_t* caption, int* result) {
  kx_test::TempDir root;
  std::string path = root / "stderr.txt";
  fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  dup2(file, STDERR_FILENO);
  close(file);
  *result = MessageBoxW(nullptr, text, caption, MB_OK | MB_ICONERROR);
  dup2(saved, STDERR_FILENO);
  close(saved);
  return kx_test::ReadFile(path);
}

TEST(MessageBoxW, Cases) {
  struct {
    const char* name;
    const char16_t* text;
    const char16_t* caption;
    std::string written;
  } cases[] = {
      {"plain", u"Cannot start the JVM", u"KX Module", "KX Module: Cannot start the JVM\n"},
      {"utf8", u"caf\u00e9 \U0001F600", u"\u00dc", "\xc3\x9c: caf\xc3\xa9 \xf0\x9f\x98\x80\n"},
      {"empty_text", u"", u"Caption", "Caption: \n"},
      {"null_caption", u"Text", nullptr, ": Text\n"},
  };
  for (const auto& c : cases) {
    int result = 0;
    EXPECT_EQ(c.written, CaptureMessageBox(c.text, c.caption, &result)) << c.name;
    EXPECT_EQ(IDOK_RESULT, result) << c.name;
  }
}

}  // namespace
