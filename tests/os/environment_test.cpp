// os/environment.h: GetEnvironmentVariableW, SetEnvironmentVariableW.
//
// Windows reference (learn.microsoft.com, GetEnvironmentVariableW): "If the
// function succeeds, the return value is the number of characters stored in
// the buffer ..., not including the terminating null character. If lpBuffer
// is not large enough to hold the data, the return value is the buffer size,
// in characters, required to hold the string and its terminating null
// character". A missing variable gives 0; so does an empty value (there is
// nothing but the terminator to store).
#include "os/environment.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using kx_test::ToUtf8;

constexpr char16_t kName[] = u"KX_OS_TEST_VARIABLE";

struct GetCase {
  const char* name;
  const char* value;  // UTF-8 in the process environment; null: unset
  DWORD capacity;
  DWORD result;
  // Buffer contents up to the terminator, or null when the buffer must be
  // left as it was (the value did not fit).
  const char16_t* stored;
};

TEST(GetEnvironmentVariableW, Cases) {
  const GetCase cases[] = {
      {"unset", nullptr, 10, 0, u""},
      {"empty_value", "", 10, 0, u""},
      {"fits", "abc", 10, 3, u"abc"},
      {"exact_fit", "abc", 4, 3, u"abc"},
      {"one_too_small", "abc", 3, 4, nullptr},
      {"much_too_small", "abcdefgh", 2, 9, nullptr},
      {"capacity_zero", "abc", 0, 4, nullptr},
      {"latin1", "caf\xc3\xa9", 5, 4, u"caf\u00e9"},
      {"non_bmp_counts_two_units", "a\xf0\x9f\x98\x80", 4, 3, u"a\U0001F600"},
      {"non_bmp_too_small", "a\xf0\x9f\x98\x80", 3, 4, nullptr},
      {"invalid_utf8_kept_as_its_byte", "a\xff/", 4, 3, u"a\xDCFF/"},
  };
  for (const GetCase& c : cases) {
    kx_test::SetEnv("KX_OS_TEST_VARIABLE", c.value);
    std::vector<char16_t> buffer(c.capacity + 2, u'#');
    DWORD result = GetEnvironmentVariableW(kName, buffer.data(), c.capacity);
    EXPECT_EQ(c.result, result) << c.name;
    if (c.stored != nullptr) {
      EXPECT_EQ(std::u16string(c.stored), std::u16string(buffer.data())) << c.name;
    } else {
      EXPECT_EQ(u'#', buffer[0]) << c.name << ": wrote although the value did not fit";
    }
    EXPECT_EQ(u'#', buffer[c.capacity]) << c.name << ": wrote past the capacity";
  }
  kx_test::SetEnv("KX_OS_TEST_VARIABLE", nullptr);
}

TEST(GetEnvironmentVariableW, InvalidArguments) {
  kx_test::SetEnv("KX_OS_TEST_VARIABLE", "abc");
  char16_t buffer[8] = {u'#'};
  EXPECT_EQ(0u, GetEnvironmentVariableW(nullptr, buffer, 8)) << "null name";
  EXPECT_EQ(0u, GetEnvironmentVariableW(u"", buffer, 8)) << "empty name";
  EXPECT_EQ(4u, GetEnvironmentVariableW(kName, nullptr, 0)) << "null buffer asks for the size";
  kx_test::SetEnv("KX_OS_TEST_VARIABLE", nullptr);
}

TEST(SetEnvironmentVariableW, Cases) {
  struct {
    const char* name;
    const char16_t* variable;
    const char16_t* value;
    BOOL result;
    const char* visible;  // getenv afterwards; null: unset
  } cases[] = {
      {"set", kName, u"one", TRUE, "one"},
      {"replace", kName, u"two", TRUE, "two"},
      {"empty_value_is_kept", kName, u"", TRUE, ""},
      {"utf8_in_the_environment", kName, u"\u00e9\U0001F600", TRUE, "\xc3\xa9\xf0\x9f\x98\x80"},
      {"lone_surrogate_replaced", kName, u"a\xD800", TRUE, "a\xef\xbf\xbd"},
      {"null_removes", kName, nullptr, TRUE, nullptr},
      {"remove_again", kName, nullptr, TRUE, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, SetEnvironmentVariableW(c.variable, c.value)) << c.name;
    const char* seen = std::getenv("KX_OS_TEST_VARIABLE");
    if (c.visible == nullptr) {
      EXPECT_EQ(nullptr, seen) << c.name;
    } else {
      ASSERT_NE(nullptr, seen) << c.name;
      EXPECT_EQ(std::string(c.visible), seen) << c.name;
    }
  }
  EXPECT_FALSE(SetEnvironmentVariableW(nullptr, u"x")) << "null name";
  EXPECT_FALSE(SetEnvironmentVariableW(u"", u"x")) << "empty name";
  EXPECT_FALSE(SetEnvironmentVariableW(u"KX_OS=BAD", u"x")) << "name with '='";
}

TEST(SetEnvironmentVariableW, RoundTrip) {
  const char16_t* values[] = {u"plain", u"with space", u"\u00fc\u00df", u"\U00010348x"};
  for (const char16_t* value : values) {
    ASSERT_TRUE(SetEnvironmentVariableW(kName, value));
    char16_t buffer[32];
    DWORD length = GetEnvironmentVariableW(kName, buffer, 32);
    EXPECT_EQ(std::u16string(value), std::u16string(buffer, length)) << ToUtf8(value);
  }
  SetEnvironmentVariableW(kName, nullptr);
}

// Environment values are bytes: a value that is not UTF-8 read, extended and
// written back keeps every byte.
TEST(SetEnvironmentVariableW, BytesThatAreNotUtf8AreWrittenBackAsTheyWere) {
  const std::string old = "/opt/caf\xe9/bin:/usr/bin:\xff\xfe:/x\xc3";
  kx_test::SetEnv("KX_OS_TEST_VARIABLE", old.c_str());
  char16_t buffer[64];
  DWORD length = GetEnvironmentVariableW(kName, buffer, 64);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, 64u);
  std::u16string value = u"/new/\u00e9:" + std::u16string(buffer, length);
  ASSERT_TRUE(SetEnvironmentVariableW(kName, value.c_str()));
  const char* seen = std::getenv("KX_OS_TEST_VARIABLE");
  ASSERT_NE(nullptr, seen);
  EXPECT_EQ("/new/\xc3\xa9:" + old, std::string(seen));
  SetEnvironmentVariableW(kName, nullptr);
}

// A reader never sees a value that no writer set.
TEST(SetEnvironmentVariableW, ReadersSeeWholeValues) {
  const std::u16string first(200, u'a');
  const std::u16string second(300, u'b');
  ASSERT_TRUE(SetEnvironmentVariableW(kName, first.c_str()));
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) SetEnvironmentVariableW(kName, (i % 2 ? first : second).c_str());
    stop = true;
  });
  int bad = 0;
  char16_t buffer[512];
  while (!stop) {
    DWORD length = GetEnvironmentVariableW(kName, buffer, 512);
    std::u16string seen(buffer, length < 512 ? length : 0);
    if (seen != first && seen != second) ++bad;
  }
  writer.join();
  EXPECT_EQ(0, bad);
  SetEnvironmentVariableW(kName, nullptr);
}

}  // namespace
