/*
 * Checks the shared library's reference-counted UTF-16 strings through their interface calls:
 * text, length, counts, joining and error results. Most tests hold their strings in StringPtr,
 * while raw pointers appear where a count or an output value is itself under test. Leak checks
 * read LiveBlocks first and compare at the end, so each string must be released before the second
 * reading.
 */
#include "tests/kxshr/kxshr_test_util.h"

namespace kxshr_test {
namespace {

constexpr HRESULT kNotImplemented = static_cast<HRESULT>(0x80004001u);
constexpr GUID kUnknownId = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kOtherId = {
    0x76C5133D, 0x2502, 0x4A2A, {0xBC, 0x55, 0xF0, 0x3A, 0xFE, 0xB1, 0xB5, 0xAF}};

int32_t LengthOf(IKX_String* string) {
  // Starts at -1, which is no valid length, so a call that stores nothing cannot pass.
  int32_t length = -1;
  EXPECT_EQ(string->GetLength(&length), S_OK);
  return length;
}

TEST(KxshrString, HoldsTheTextAndCountsTheTerminator) {
  struct Case {
    std::u16string text;
    // Counts UTF-16 units plus the terminator: in the last case five letters, a space and a
    // surrogate pair make 8, plus 1 is 9.
    int32_t length;
  } cases[] = {{u"", 1}, {u"abc", 4}, {u"Gr\u00FC\u00DFe \U0001F600", 9}};
  for (const Case& c : cases) {
    StringPtr string = MakeString(c.text);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(TextOf(string.get()), c.text);
    EXPECT_EQ(LengthOf(string.get()), c.length) << kx_test::ToUtf8(c.text);
  }
}

TEST(KxshrString, ReferenceCountingReturnsTheNewCountAndFreesAtZero) {
  int64_t base = LiveBlocks();
  IKX_String* string = nullptr;
  ASSERT_EQ(CreateString(u"shared", &string), S_OK);
  EXPECT_EQ(LiveBlocks(), base + 1);
  // Creation already gave the caller one reference, so the first AddRef returns 2 and three
  // Releases are needed.
  EXPECT_EQ(string->AddRef(), 2u);
  EXPECT_EQ(string->AddRef(), 3u);
  EXPECT_EQ(string->Release(), 2u);
  EXPECT_EQ(string->Release(), 1u);
  EXPECT_EQ(string->Release(), 0u);
  EXPECT_EQ(LiveBlocks(), base);
}

TEST(KxshrString, CreateStringRejectsNullArguments) {
  // A non-null marker, not to be dereferenced: it shows that the failing call itself stores null.
  IKX_String* string = reinterpret_cast<IKX_String*>(uintptr_t{1});
  EXPECT_EQ(CreateString(nullptr, &string), E_INVALIDARG);
  EXPECT_EQ(string, nullptr);
  EXPECT_EQ(CreateString(u"x", nullptr), E_INVALIDARG);
}

TEST(KxshrString, ConcatMakesANewStringAndTreatsNullAsEmpty) {
  int64_t base = LiveBlocks();
  {
    StringPtr left = MakeString(u"ab");
    StringPtr right = MakeString(u"cd");
    StringPtr empty = MakeString(u"");
    struct Case {
      IKX_String* other;
      std::u16string expected;
    } cases[] = {
        {right.get(), u"abcd"}, {nullptr, u"ab"}, {empty.get(), u"ab"}, {left.get(), u"abab"}};
    for (const Case& c : cases) {
      IKX_String* joined = nullptr;
      ASSERT_EQ(left->Concat(c.other, &joined), S_OK);
      // Takes over the reference Concat returned, so each joined string is freed before the next
      // case.
      StringPtr owned(joined);
      // Holds for the null and empty cases too, where returning left with an added reference would
      // give the same text.
      EXPECT_NE(joined, left.get());
      EXPECT_EQ(TextOf(joined), c.expected);
      EXPECT_EQ(LengthOf(joined), static_cast<int32_t>(c.expected.size() + 1));
    }
    EXPECT_EQ(TextOf(left.get()), u"ab");
    EXPECT_EQ(TextOf(right.get()), u"cd");
  }
  EXPECT_EQ(LiveBlocks(), base);
}

TEST(KxshrString, ConcatFailureStoresNull) {
  StringPtr left = MakeString(u"ab");
  IKX_String* joined = reinterpret_cast<IKX_String*>(uintptr_t{1});
  // Must follow MakeString, whose own allocation would otherwise use up the failure.
  SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, 1);
  EXPECT_EQ(left->Concat(nullptr, &joined), E_OUTOFMEMORY);
  EXPECT_EQ(joined, nullptr);
}

TEST(KxshrString, ReservedSlotsAndInterfaces) {
  StringPtr string = MakeString(u"x");
  EXPECT_EQ(string->Reserved3(), kNotImplemented);
  EXPECT_EQ(string->Reserved4(), kNotImplemented);
  EXPECT_EQ(string->Reserved7(), kNotImplemented);
  EXPECT_EQ(string->Reserved8(), kNotImplemented);

  void* self = nullptr;
  ASSERT_EQ(string->QueryInterface(kUnknownId, &self), S_OK);
  EXPECT_EQ(self, string.get());
  EXPECT_EQ(string->Release(), 1u);  // the reference QueryInterface added
  // self still holds the string's address here, so the null check proves that the failed query
  // cleared it.
  EXPECT_EQ(string->QueryInterface(kOtherId, &self), E_NOINTERFACE);
  EXPECT_EQ(self, nullptr);
}

}  // namespace
}  // namespace kxshr_test
