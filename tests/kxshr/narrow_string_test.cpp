#include "tests/kxshr/kxshr_test_util.h"

namespace kxshr_test {
namespace {

TEST(KxshrNarrowString, ConvertsToUtf8InABlockOfTheLibrary) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string expected;
  } cases[] = {
      {"empty", u"", ""},
      {"ascii", u"-Xmx128m", "-Xmx128m"},
      {"latin", u"/home/j\u00FCrgen", "/home/j\xC3\xBCrgen"},
      {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"lone surrogate", std::u16string(1, char16_t(0xD800)) + u"x", "\xEF\xBF\xBDx"},
  };
  int64_t base = LiveBlocks();
  for (const Case& c : cases) {
    char* narrow = ToNarrowString(c.text.c_str(), 0);
    ASSERT_NE(narrow, nullptr) << c.name;
    EXPECT_EQ(std::string(narrow), c.expected) << c.name;
    EXPECT_EQ(LiveBlocks(), base + 1) << c.name;
    SharedFree(narrow);
  }
  EXPECT_EQ(LiveBlocks(), base);
}

TEST(KxshrNarrowString, NullTextGivesNull) { EXPECT_EQ(ToNarrowString(nullptr, 0), nullptr); }

}  // namespace
}  // namespace kxshr_test
