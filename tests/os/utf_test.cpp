// os/utf.h: OsUtf16ToUtf8, OsUtf8ToUtf16, OsBytesToUtf16, OsUtf16ToBytes.
//
// Reference: Unicode 15, chapter 3 (D92 well-formed UTF-8, "U+FFFD
// substitution of maximal subparts"): an ill-formed sequence is replaced by
// one U+FFFD per maximal subpart; lone surrogates are not encodable.
#include "os/utf.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Spells out bytes for failure messages, where ill-formed text would not print: "\xc3\xa9" gives
// "c3 a9 ". The loop variable is unsigned char because a signed char of 0xc3 would be widened to a
// negative int and print as ffffffc3.
std::string Hex(const std::string& bytes) {
  std::string out;
  // Two digits, a space and the terminator.
  char digits[4];
  for (unsigned char c : bytes) {
    snprintf(digits, sizeof(digits), "%02x ", c);
    out += digits;
  }
  return out;
}

std::string Hex(const std::u16string& units) {
  std::string out;
  char digits[6];
  for (char16_t c : units) {
    snprintf(digits, sizeof(digits), "%04x ", static_cast<unsigned>(c));
    out += digits;
  }
  return out;
}

// One conversion from UTF-16. The text is passed through c_str(), so it must not contain a zero
// unit: the conversion would end there.
struct ToUtf8Case {
  const char* name;
  std::u16string text;
  std::string expected;
};

TEST(OsUtf16ToUtf8, Conversions) {
  // A pair combines as 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00): D83D DE00 gives 0x10000
  // + 0xF400 + 0x200 = U+1F600. In high_high_low the first D800 has no low unit after it and is
  // replaced alone, while the second still pairs with DC00 to give U+10000.
  const ToUtf8Case cases[] = {
      {"empty", u"", ""},
      {"ascii", u"abc", "abc"},
      {"two_bytes", u"\u00e9", "\xc3\xa9"},
      {"two_bytes_top", u"\u07ff", "\xdf\xbf"},
      {"three_bytes", u"\u20ac", "\xe2\x82\xac"},
      {"three_bytes_top", u"\uffff", "\xef\xbf\xbf"},
      {"pair_first", u"\U00010000", "\xf0\x90\x80\x80"},
      {"pair_emoji", u"\U0001F600", "\xf0\x9f\x98\x80"},
      {"pair_last", u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
      {"lone_high", std::u16string(u"a") + char16_t(0xD800) + u"b", "a\xef\xbf\xbd" "b"},
      {"lone_high_at_end", std::u16string(u"a") + char16_t(0xDBFF), "a\xef\xbf\xbd"},
      {"lone_low", std::u16string(u"a") + char16_t(0xDC00) + u"b", "a\xef\xbf\xbd" "b"},
      {"reversed_pair", std::u16string() + char16_t(0xDC00) + char16_t(0xD800),
       "\xef\xbf\xbd\xef\xbf\xbd"},
      {"high_high_low", std::u16string() + char16_t(0xD800) + char16_t(0xD800) + char16_t(0xDC00),
       "\xef\xbf\xbd\xf0\x90\x80\x80"},
  };
  for (const ToUtf8Case& c : cases) {
    // A null buffer with capacity zero only measures. The result leaves out the terminator, hence
    // the + 1 in the allocation below.
    size_t needed = OsUtf16ToUtf8(c.text.c_str(), nullptr, 0);
    EXPECT_EQ(c.expected.size(), needed) << c.name << ": needed";
    // The filler holds no zero, so the terminator that ends the string read back must come from
    // the conversion.
    std::vector<char> buffer(needed + 1, '#');
    EXPECT_EQ(needed, OsUtf16ToUtf8(c.text.c_str(), buffer.data(), buffer.size())) << c.name;
    std::string got(buffer.data());
    EXPECT_EQ(c.expected, got) << c.name << ": " << Hex(got);
  }
}

struct ToUtf16Case {
  const char* name;
  std::string text;
  std::u16string expected;
};

TEST(OsUtf8ToUtf16, Conversions) {
  const char16_t r = 0xFFFD;
  // The number of U+FFFD depends on how far a sequence stays valid. E2 82 is a correct start of a
  // three-byte character, so it gives one replacement. E0 80 80 gives three, because 80 may not
  // follow E0: the lead is replaced alone, then each stray continuation byte.
  const ToUtf16Case cases[] = {
      {"empty", "", u""},
      {"ascii", "abc", u"abc"},
      {"two_bytes", "\xc3\xa9", u"\u00e9"},
      {"three_bytes", "\xe2\x82\xac", u"\u20ac"},
      {"four_bytes", "\xf0\x9f\x98\x80", u"\U0001F600"},
      {"four_bytes_last", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
      {"stray_continuation", "a\x80" "b", std::u16string(u"a") + r + u"b"},
      {"invalid_lead_ff", "\xff", std::u16string(1, r)},
      {"overlong_c0", "\xc0\x80", std::u16string(2, r)},
      {"overlong_e0", "\xe0\x80\x80", std::u16string(3, r)},
      {"overlong_f0", "\xf0\x80\x80\x80", std::u16string(4, r)},
      {"surrogate_encoded", "\xed\xa0\x80", std::u16string(3, r)},
      {"above_10ffff", "\xf4\x90\x80\x80", std::u16string(4, r)},
      {"f5_lead", "\xf5\x80\x80\x80", std::u16string(4, r)},
      {"truncated_at_end", "a\xe2\x82", std::u16string(u"a") + r},
      {"truncated_before_ascii", "\xe2\x82" "b", std::u16string(1, r) + u"b"},
      {"truncated_four", "\xf0\x9f\x98" "x", std::u16string(1, r) + u"x"},
  };
  for (const ToUtf16Case& c : cases) {
    size_t needed = OsUtf8ToUtf16(c.text.c_str(), nullptr, 0);
    EXPECT_EQ(c.expected.size(), needed) << c.name << ": needed";
    std::vector<char16_t> buffer(needed + 1, u'#');
    EXPECT_EQ(needed, OsUtf8ToUtf16(c.text.c_str(), buffer.data(), buffer.size())) << c.name;
    std::u16string got(buffer.data());
    EXPECT_EQ(c.expected, got) << c.name << ": " << Hex(got);
  }
}

// Bytes that are not UTF-8 each become U+DC00 + byte and come back as they
// were; valid text is decoded as UTF-8.
TEST(OsBytesToUtf16, EveryByteStringSurvivesTheRoundTrip) {
  // The escape for one raw byte: 0xE9 becomes U+DCE9. The result is a lone low surrogate, which
  // well-formed UTF-8 can't produce, so an escape is never confused with decoded text.
  auto e = [](unsigned char byte) { return static_cast<char16_t>(0xDC00 + byte); };
  // In surrogate_encoded, ED B2 80 spells U+DC80. If it were decoded, the way back would write the
  // single byte 80, so its three bytes are escaped one by one. In lead_before_valid, the first C3
  // is escaped alone and the second one still starts a valid character. A spelled-out U+FFFD is
  // valid text and stays as it is.
  const ToUtf16Case cases[] = {
      {"ascii", "/usr/bin", u"/usr/bin"},
      {"utf8", "caf\xc3\xa9 \xf0\x9f\x98\x80", u"caf\u00e9 \U0001F600"},
      {"latin1", "/opt/caf\xe9/bin", std::u16string(u"/opt/caf") + e(0xe9) + u"/bin"},
      {"replacement_spelled_out", "\xef\xbf\xbd", u"\uFFFD"},
      {"stray_continuation", "a\x80", std::u16string(u"a") + e(0x80)},
      {"ff", "\xff", std::u16string(1, e(0xff))},
      {"overlong", "\xc0\x80", std::u16string() + e(0xc0) + e(0x80)},
      {"surrogate_encoded", "\xed\xb2\x80", std::u16string() + e(0xed) + e(0xb2) + e(0x80)},
      {"truncated", "\xe2\x82/", std::u16string() + e(0xe2) + e(0x82) + u"/"},
      {"lead_before_valid", "\xc3\xc3\xa9", std::u16string() + e(0xc3) + u"\u00e9"},
  };
  for (const ToUtf16Case& c : cases) {
    size_t needed = OsBytesToUtf16(c.text.c_str(), nullptr, 0);
    std::vector<char16_t> units(needed + 1, u'#');
    EXPECT_EQ(needed, OsBytesToUtf16(c.text.c_str(), units.data(), units.size())) << c.name;
    std::u16string got(units.data());
    EXPECT_EQ(c.expected, got) << c.name << ": " << Hex(got);
    // The way back starts from the converted text, not from the expected one, so the comparison
    // below covers the whole round trip.
    size_t size = OsUtf16ToBytes(got.c_str(), nullptr, 0);
    std::vector<char> bytes(size + 1, '#');
    EXPECT_EQ(size, OsUtf16ToBytes(got.c_str(), bytes.data(), bytes.size())) << c.name;
    EXPECT_EQ(c.text, std::string(bytes.data()))
        << c.name << ": " << Hex(std::string(bytes.data()));
  }
}

// Only U+DC80 .. U+DCFF stand for bytes; other lone surrogates are replaced
// as OsUtf16ToUtf8 replaces them.
TEST(OsUtf16ToBytes, OnlyEscapedBytesAreWrittenRaw) {
  // DC7F and DD00 are the direct neighbours of the range. Bytes below 0x80 are ASCII and need no
  // escape, which is why the range starts at DC80.
  const ToUtf8Case cases[] = {
      {"escaped", std::u16string(u"a") + char16_t(0xDCE9), "a\xe9"},
      {"low_below_the_range", std::u16string(1, char16_t(0xDC7F)), "\xef\xbf\xbd"},
      {"low_above_the_range", std::u16string(1, char16_t(0xDD00)), "\xef\xbf\xbd"},
      {"lone_high", std::u16string(1, char16_t(0xD800)), "\xef\xbf\xbd"},
      {"pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
  };
  for (const ToUtf8Case& c : cases) {
    // There is no measuring call here; 16 is more than the longest expected output plus its
    // terminator.
    std::vector<char> buffer(16, '#');
    EXPECT_EQ(c.expected.size(), OsUtf16ToBytes(c.text.c_str(), buffer.data(), buffer.size()));
    EXPECT_EQ(c.expected, std::string(buffer.data())) << c.name;
  }
}

TEST(OsUtf16ToUtf8, BoundedOutput) {
  // "a" + U+00E9 (2 bytes) + U+1F600 (4 bytes): 7 bytes in all.
  const std::u16string text = u"a\u00e9\U0001F600";
  // The capacity includes the terminator. With 7, the text alone would fill the buffer, so the
  // whole four-byte character is dropped and 3 bytes remain. A cut falls between characters, never
  // inside one.
  struct {
    const char* name;
    size_t capacity;
    std::string stored;
  } cases[] = {
      {"ample", 16, "a\xc3\xa9\xf0\x9f\x98\x80"},
      {"exact", 8, "a\xc3\xa9\xf0\x9f\x98\x80"},
      {"cut_inside_last", 7, "a\xc3\xa9"},
      {"cut_after_second", 4, "a\xc3\xa9"},
      {"cut_inside_second", 3, "a"},
      {"only_terminator", 1, ""},
  };
  for (const auto& c : cases) {
    // The two spare elements keep the check at index capacity inside the vector.
    std::vector<char> buffer(c.capacity + 2, '#');
    // The full length comes back even when the output is cut, so a caller can tell truncation by a
    // result that is not below the capacity.
    EXPECT_EQ(7u, OsUtf16ToUtf8(text.c_str(), buffer.data(), c.capacity)) << c.name << ": needed";
    EXPECT_EQ(c.stored, std::string(buffer.data())) << c.name;
    EXPECT_EQ('#', buffer[c.capacity]) << c.name << ": wrote past the capacity";
  }
  char untouched = '#';
  // The pointer is valid but the capacity is zero, so not even a terminator may be stored.
  EXPECT_EQ(7u, OsUtf16ToUtf8(text.c_str(), &untouched, 0)) << "capacity_zero";
  EXPECT_EQ('#', untouched) << "capacity_zero: wrote";
}

TEST(OsUtf8ToUtf16, BoundedOutput) {
  // "ab" + U+1F600 (a pair) + "c": 5 units.
  const std::string text = "ab\xf0\x9f\x98\x80" "c";
  // A capacity of 4 leaves 3 units for text: "ab" and half of the pair. A lone surrogate must not
  // be stored, so the output stops after "ab".
  struct {
    const char* name;
    size_t capacity;
    std::u16string stored;
  } cases[] = {
      {"ample", 9, u"ab\U0001F600c"},
      {"exact", 6, u"ab\U0001F600c"},
      {"cut_last", 5, u"ab\U0001F600"},
      {"pair_not_split", 4, u"ab"},
      {"only_terminator", 1, u""},
  };
  for (const auto& c : cases) {
    std::vector<char16_t> buffer(c.capacity + 2, u'#');
    EXPECT_EQ(5u, OsUtf8ToUtf16(text.c_str(), buffer.data(), c.capacity)) << c.name << ": needed";
    EXPECT_EQ(c.stored, std::u16string(buffer.data())) << c.name;
    EXPECT_EQ(u'#', buffer[c.capacity]) << c.name << ": wrote past the capacity";
  }
  EXPECT_EQ(0u, OsUtf8ToUtf16(nullptr, nullptr, 0)) << "null text";
  EXPECT_EQ(0u, OsUtf16ToUtf8(nullptr, nullptr, 0)) << "null text";
}

}  // namespace
