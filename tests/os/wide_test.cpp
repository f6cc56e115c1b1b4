// os/wide.h: the wide text helpers on char16_t.
//
// Windows references (learn.microsoft.com): wnsprintfW returns "the number
// of characters written to the buffer, excluding any terminating NULL
// characters" and a negative value on error (here: the text was cut);
// wcscpy_s/wcscat_s return 0 or an error code and leave an empty
// destination when the result does not fit (ERANGE) or an argument is
// invalid (EINVAL); _wtoi reads "[whitespace] [sign] [digits]", returns 0 if
// nothing converts, INT_MAX/INT_MIN on overflow; _itow takes a radix 2..36,
// with a minus sign only for radix 10 (other radixes show the value's bits);
// wcstok_s skips leading delimiters and returns null when no token is left.
#include "os/wide.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using kx_test::ToUtf8;

// Gives a null pointer a printable value, because building a std::u16string from null is
// undefined.
std::u16string Text(const char16_t* text) { return text == nullptr ? u"(nullptr)" : std::u16string(text); }

// Both functions must order text by unit value, without locale rules: U+00E9 sorts after u"f"
// because 0xE9 is greater than 0x66, and capitals sort before small letters.
TEST(LstrcmpW, Cases) {
  struct {
    const char* name;
    const char16_t* a;
    const char16_t* b;
    int sign;
  } cases[] = {
      {"equal", u"abc", u"abc", 0},
      {"empty", u"", u"", 0},
      {"less", u"abc", u"abd", -1},
      {"greater", u"abd", u"abc", 1},
      {"prefix_is_less", u"ab", u"abc", -1},
      {"longer_is_greater", u"abc", u"ab", 1},
      {"case_matters", u"ABC", u"abc", -1},
      {"ordinal_units", u"\u00e9", u"f", 1},
      {"above_bmp_units", u"\U0001F600", u"\uffff", -1},  // 0xD83D < 0xFFFF
  };
  for (const auto& c : cases) {
    int result = lstrcmpW(c.a, c.b);
    // Only the sign is compared, as the size of a nonzero result is left open. The expression
    // folds it to -1, 0 or 1.
    EXPECT_EQ(c.sign, (result > 0) - (result < 0)) << c.name << " (lstrcmpW)";
    result = wcscmp(c.a, c.b);
    EXPECT_EQ(c.sign, (result > 0) - (result < 0)) << c.name << " (wcscmp)";
  }
}

TEST(CharCase, Cases) {
  // Latin-1 letters change case by 0x20, as in C0 and E0. D7 and F7 are also 0x20 apart but are
  // signs, not letters, and DF and FF are not a case pair, so a plain range shift would damage
  // them.
  struct {
    const char* name;
    const char16_t* text;
    const char16_t* lower;
    const char16_t* upper;
  } cases[] = {
      {"ascii", u"Hello World 09!", u"hello world 09!", u"HELLO WORLD 09!"},
      {"empty", u"", u"", u""},
      {"latin1", u"\u00c0\u00c9\u00d6\u00de\u00e0\u00e9\u00f6\u00fe", u"\u00e0\u00e9\u00f6\u00fe\u00e0\u00e9\u00f6\u00fe",
       u"\u00c0\u00c9\u00d6\u00de\u00c0\u00c9\u00d6\u00de"},
      {"times_and_divide_stay", u"\u00d7\u00f7", u"\u00d7\u00f7", u"\u00d7\u00f7"},
      {"sharp_s_and_y_diaeresis_stay", u"\u00df\u00ff", u"\u00df\u00ff", u"\u00df\u00ff"},
      {"beyond_latin1_stays", u"\u0100\u03a9\U0001F600", u"\u0100\u03a9\U0001F600", u"\u0100\u03a9\U0001F600"},
      {"path", u"C:\\JRE\\BIN\\Client", u"c:\\jre\\bin\\client", u"C:\\JRE\\BIN\\CLIENT"},
  };
  for (const auto& c : cases) {
    // The functions change the text in place, so each gets its own writable copy of the literal.
    std::u16string lower = c.text;
    EXPECT_EQ(&lower[0], CharLowerW(&lower[0])) << c.name << ": CharLowerW returns its argument";
    EXPECT_EQ(std::u16string(c.lower), lower) << c.name << ": CharLowerW";
    std::u16string upper = c.text;
    EXPECT_EQ(&upper[0], _wcsupr(&upper[0])) << c.name << ": _wcsupr returns its argument";
    EXPECT_EQ(std::u16string(c.upper), upper) << c.name << ": _wcsupr";
  }
}

// The capacity counts the terminator, the result does not; a result of -1 means the text was cut.
struct FormatCase {
  const char* name;
  int capacity;
  int result;
  std::u16string stored;
};

TEST(WnsprintfW, Conversions) {
  char16_t buffer[128];
  // The wnsprintfW call is an argument of check, so it has already filled the shared buffer when
  // the body reads it. The expected result is the length of the expected text, without the
  // terminator.
  auto check = [&](const char* name, int result, const char16_t* expected) {
    EXPECT_EQ(static_cast<int>(wcslen(expected)), result) << name;
    EXPECT_EQ(std::u16string(expected), std::u16string(buffer)) << name << ": " << ToUtf8(buffer);
  };
  check("plain", wnsprintfW(buffer, 128, u"plain text"), u"plain text");
  check("string", wnsprintfW(buffer, 128, u"[%s]", u"caf\u00e9"), u"[caf\u00e9]");
  check("null_string", wnsprintfW(buffer, 128, u"[%s]", static_cast<const char16_t*>(nullptr)), u"[(null)]");
  check("empty_string", wnsprintfW(buffer, 128, u"[%s]", u""), u"[]");
  check("decimal", wnsprintfW(buffer, 128, u"%d", 1234), u"1234");
  check("negative", wnsprintfW(buffer, 128, u"%d", -56), u"-56");
  // INT_MIN has no positive counterpart in int, so negating the value before taking its digits
  // would overflow.
  check("int_min", wnsprintfW(buffer, 128, u"%d", INT_MIN), u"-2147483648");
  check("zero", wnsprintfW(buffer, 128, u"%d", 0), u"0");
  // The same bits read as a signed int would print -1.
  check("unsigned", wnsprintfW(buffer, 128, u"%u", 4294967295u), u"4294967295");
  check("percent", wnsprintfW(buffer, 128, u"100%%"), u"100%");
  check("mixed", wnsprintfW(buffer, 128, u"%s=%d (%u%%)", u"x", -1, 7u), u"x=-1 (7%)");
  // An unsupported conversion is copied as text and takes no argument, so the 5 is still there for
  // the %d that follows.
  check("unsupported_copied", wnsprintfW(buffer, 128, u"%x %d", 5), u"%x 5");
  check("trailing_percent", wnsprintfW(buffer, 128, u"50%"), u"50%");
  check("empty_format", wnsprintfW(buffer, 128, u""), u"");
}

TEST(WnsprintfW, BoundedOutput) {
  // The full text has 11 units and needs a capacity of 12. With a capacity of 8, 7 units are kept
  // and the cut falls inside the second argument: "name=va".
  const FormatCase cases[] = {
      {"ample", 32, 11, u"name=value!"},
      {"exact_fit", 12, 11, u"name=value!"},
      {"cut_by_one", 11, -1, u"name=value"},
      {"cut_in_argument", 8, -1, u"name=va"},
      {"cut_in_literal", 3, -1, u"na"},
      {"only_terminator", 1, -1, u""},
  };
  for (const FormatCase& c : cases) {
    std::vector<char16_t> buffer(static_cast<size_t>(c.capacity) + 2, u'#');
    EXPECT_EQ(c.result, wnsprintfW(buffer.data(), c.capacity, u"%s=%s!", u"name", u"value")) << c.name;
    EXPECT_EQ(c.stored, std::u16string(buffer.data())) << c.name;
    EXPECT_EQ(u'#', buffer[static_cast<size_t>(c.capacity)]) << c.name << ": wrote past the capacity";
  }
  // Numbers are cut too.
  char16_t small[4];
  // The leading digits are kept: three of them and the terminator fill the four units.
  EXPECT_EQ(-1, wnsprintfW(small, 4, u"%d", 123456)) << "cut_number";
  EXPECT_EQ(std::u16string(u"123"), small) << "cut_number";
  char16_t untouched = u'#';
  // With no room even for the terminator, the call reports a cut and leaves the memory alone.
  EXPECT_EQ(-1, wnsprintfW(&untouched, 0, u"x")) << "capacity_zero";
  EXPECT_EQ(u'#', untouched) << "capacity_zero: wrote";
}

TEST(Wcslen, Cases) {
  EXPECT_EQ(0u, wcslen(u"")) << "empty";
  EXPECT_EQ(3u, wcslen(u"abc")) << "ascii";
  EXPECT_EQ(2u, wcslen(u"\U0001F600")) << "pair counts two units";
}

// Exactly count units are written: a short source is padded with zeros, and a source of count
// units or more leaves no terminator.
TEST(Wcsncpy, Cases) {
  struct {
    const char* name;
    const char16_t* source;
    size_t count;
    std::u16string written;  // exactly count units
  } cases[] = {
      {"shorter_pads_zeros", u"ab", 5, std::u16string(u"ab\0\0\0", 5)},
      {"exact_not_terminated", u"abc", 3, u"abc"},
      {"longer_cut_not_terminated", u"abcdef", 4, u"abcd"},
      {"empty_source", u"", 2, std::u16string(2, u'\0')},
      {"count_zero", u"abc", 0, u""},
  };
  for (const auto& c : cases) {
    std::vector<char16_t> buffer(c.count + 2, u'#');
    EXPECT_EQ(buffer.data(), wcsncpy(buffer.data(), c.source, c.count)) << c.name;
    // The length is given explicitly, because the result may lack a terminator or hold several
    // zeros.
    EXPECT_EQ(c.written, std::u16string(buffer.data(), c.count)) << c.name;
    EXPECT_EQ(u'#', buffer[c.count]) << c.name << ": wrote past the count";
  }
}

TEST(WcscpyS, Cases) {
  // The capacity includes the terminator, so "abc" needs 4. A failed copy stores no partial text
  // but leaves an empty string.
  struct {
    const char* name;
    size_t capacity;
    const char16_t* source;
    int result;
    std::u16string stored;
  } cases[] = {
      {"fits", 8, u"abc", 0, u"abc"},
      {"exact_fit", 4, u"abc", 0, u"abc"},
      {"too_small", 3, u"abc", ERANGE, u""},
      {"empty_source", 1, u"", 0, u""},
      {"null_source", 4, nullptr, EINVAL, u""},
  };
  for (const auto& c : cases) {
    std::vector<char16_t> buffer(c.capacity + 2, u'#');
    EXPECT_EQ(c.result, wcscpy_s(buffer.data(), c.capacity, c.source)) << c.name;
    EXPECT_EQ(c.stored, std::u16string(buffer.data())) << c.name;
    EXPECT_EQ(u'#', buffer[c.capacity]) << c.name << ": wrote past the capacity";
  }
  EXPECT_EQ(EINVAL, wcscpy_s(nullptr, 4, u"a")) << "null destination";
  char16_t one = u'#';
  // The destination is valid here, but a capacity of zero forbids even the write that would empty
  // it.
  EXPECT_EQ(EINVAL, wcscpy_s(&one, 0, u"a")) << "capacity zero";
  EXPECT_EQ(u'#', one) << "capacity zero: wrote";
}

TEST(WcscatS, Cases) {
  struct {
    const char* name;
    std::u16string initial;  // terminated in the buffer unless unterminated
    bool unterminated;
    size_t capacity;
    const char16_t* source;
    int result;
    std::u16string stored;
  } cases[] = {
      {"fits", u"ab", false, 8, u"cd", 0, u"abcd"},
      {"exact_fit", u"ab", false, 5, u"cd", 0, u"abcd"},
      {"too_small", u"ab", false, 4, u"cd", ERANGE, u""},
      {"onto_empty", u"", false, 3, u"cd", 0, u"cd"},
      {"empty_source", u"ab", false, 3, u"", 0, u"ab"},
      {"destination_unterminated", u"abcd", true, 4, u"x", EINVAL, u""},
      {"null_source", u"ab", false, 8, nullptr, EINVAL, u""},
  };
  for (const auto& c : cases) {
    std::vector<char16_t> buffer(c.capacity + 2, u'#');
    std::copy(c.initial.begin(), c.initial.end(), buffer.begin());
    // Without this zero the four units "abcd" fill the whole capacity of 4. The function then
    // finds no end of the existing text within its limit and has to report EINVAL.
    if (!c.unterminated) buffer[c.initial.size()] = 0;
    EXPECT_EQ(c.result, wcscat_s(buffer.data(), c.capacity, c.source)) << c.name;
    // If a failing call did not empty the destination, the buffer might hold no zero, and building
    // a string from it would read past the vector. The text is therefore read only after success
    // or when it is known to be empty.
    if (c.result == 0 || buffer[0] == 0) {
      EXPECT_EQ(c.stored, std::u16string(buffer.data())) << c.name;
    } else {
      ADD_FAILURE() << c.name << ": the destination was not emptied";
    }
    EXPECT_EQ(u'#', buffer[c.capacity]) << c.name << ": wrote past the capacity";
  }
}

TEST(Wcsstr, Cases) {
  // In overlapping_retry the match at offset 0 fails on the third unit. The search must go on from
  // offset 1, not from behind the mismatch, or it would miss "aab". An empty part is found at the
  // start.
  struct {
    const char* name;
    const char16_t* text;
    const char16_t* part;
    int offset;  // -1: not found
  } cases[] = {
      {"middle", u"C:\\JRE\\BIN\\CLIENT", u"\\BIN", 6},
      {"start", u"abc", u"ab", 0},
      {"end", u"abc", u"bc", 1},
      {"whole", u"abc", u"abc", 0},
      {"first_of_two", u"abab", u"ab", 0},
      {"overlapping_retry", u"aaab", u"aab", 1},
      {"missing", u"abc", u"abd", -1},
      {"longer_part", u"ab", u"abc", -1},
      {"empty_part", u"abc", u"", 0},
      {"empty_text", u"", u"a", -1},
      {"case_matters", u"ABC", u"b", -1},
  };
  for (const auto& c : cases) {
    const char16_t* found = wcsstr(c.text, c.part);
    EXPECT_EQ(c.offset, found == nullptr ? -1 : static_cast<int>(found - c.text)) << c.name;
    std::u16string mutable_text = c.text;
    // The same cases run through the call on writable text, which returns a writable pointer.
    char16_t* mutable_found = wcsstr(&mutable_text[0], c.part);
    EXPECT_EQ(c.offset, mutable_found == nullptr ? -1 : static_cast<int>(mutable_found - mutable_text.data()))
        << c.name << " (non-const)";
  }
}

TEST(Wcstok, Cases) {
  struct {
    const char* name;
    const char16_t* text;
    const char16_t* delimiters;
    std::vector<std::u16string> tokens;
  } cases[] = {
      {"simple", u"a;b;c", u";", {u"a", u"b", u"c"}},
      {"leading_and_trailing", u";;a;b;;", u";", {u"a", u"b"}},
      {"empty_tokens_skipped", u"a;;;b", u";", {u"a", u"b"}},
      {"several_delimiters", u"a b,c\td", u" ,\t", {u"a", u"b", u"c", u"d"}},
      {"no_delimiter", u"abc", u";", {u"abc"}},
      {"only_delimiters", u";;;", u";", {}},
      {"empty", u"", u";", {}},
      {"path_list", u"/usr/lib/jvm:/opt/java", u":", {u"/usr/lib/jvm", u"/opt/java"}},
  };
  for (const auto& c : cases) {
    // wcstok ends each token by writing a zero into the text, so it can't work on the literal.
    std::u16string text = c.text;
    // Makes the terminator an element of the string, so that the empty case also has a writable
    // first unit.
    text.push_back(0);
    std::vector<std::u16string> tokens;
    char16_t* context = nullptr;
    // Only the first call passes the text; later ones pass null and go on from the position kept
    // in context.
    for (char16_t* token = wcstok(&text[0], c.delimiters, &context); token != nullptr;
         token = wcstok(nullptr, c.delimiters, &context)) {
      tokens.push_back(token);
      // Stops a tokenizer that never reaches the end; the longest expected list has 4 tokens.
      if (tokens.size() > 10) break;
    }
    EXPECT_EQ(c.tokens, tokens) << c.name;
    // A finished context must stay finished.
    EXPECT_EQ(nullptr, wcstok(nullptr, c.delimiters, &context)) << c.name << ": after the end";
  }
}

// Splits each item with a second context while the outer split is still under way. If the position
// were shared, the inner loop would overwrite it and "b=2" would be lost.
TEST(Wcstok, IsReentrant) {
  std::u16string outer = u"a=1;b=2";
  std::vector<std::u16string> seen;
  char16_t* outer_context = nullptr;
  for (char16_t* item = wcstok(&outer[0], u";", &outer_context); item != nullptr;
       item = wcstok(nullptr, u";", &outer_context)) {
    char16_t* inner_context = nullptr;
    for (char16_t* part = wcstok(item, u"=", &inner_context); part != nullptr;
         part = wcstok(nullptr, u"=", &inner_context)) {
      seen.push_back(part);
    }
  }
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"1", u"b", u"2"}), seen);
}

TEST(Wtoi, Cases) {
  // At most one sign is accepted, and digits must follow it directly, so "+-1" and "- 1" give 0.
  // The huge values don't fit in 64 bits either, so summing in a wider type without a limit would
  // still wrap instead of saturating.
  struct {
    const char* name;
    const char16_t* text;
    int value;
  } cases[] = {
      {"positive", u"123", 123},
      {"negative", u"-2309", -2309},
      {"plus_sign", u"+42", 42},
      {"leading_spaces", u"  \t 17", 17},
      {"leading_newline", u"\n\r 8", 8},
      {"trailing_text", u"12abc", 12},
      {"trailing_space", u"  -2309 ", -2309},
      {"zero", u"0", 0},
      {"leading_zeros", u"007", 7},
      {"no_digits", u"abc", 0},
      {"empty", u"", 0},
      {"sign_only", u"-", 0},
      {"double_sign", u"+-1", 0},
      {"space_after_sign", u"- 1", 0},
      {"int_max", u"2147483647", INT_MAX},
      {"int_min", u"-2147483648", INT_MIN},
      {"overflow_saturates", u"2147483648", INT_MAX},
      {"underflow_saturates", u"-2147483649", INT_MIN},
      {"huge_saturates", u"3336402735171707160320", INT_MAX},
      {"huge_negative_saturates", u"-3336402735171707160320", INT_MIN},
      {"fullwidth_digits_are_not_digits", u"\uff11", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, _wtoi(c.text)) << c.name;
  EXPECT_EQ(0, _wtoi(nullptr)) << "null";
}

TEST(Itow, Cases) {
  // Outside radix 10 a negative value is shown as its 32 bits: -255 is 2^32 - 255, or ffffff01. A
  // radix outside 2..36 gives an empty string, and the buffer is still returned.
  struct {
    const char* name;
    int value;
    int radix;
    const char16_t* text;
  } cases[] = {
      {"decimal", 12345, 10, u"12345"},
      {"zero", 0, 10, u"0"},
      {"negative_decimal", -255, 10, u"-255"},
      {"int_max", INT_MAX, 10, u"2147483647"},
      {"int_min", INT_MIN, 10, u"-2147483648"},
      {"binary_negative_is_bits", -255, 2, u"11111111111111111111111100000001"},
      {"hex_negative_is_bits", -255, 16, u"ffffff01"},
      {"hex", 255, 16, u"ff"},
      {"octal", 8, 8, u"10"},
      {"binary", 5, 2, u"101"},
      {"radix_36", 35, 36, u"z"},
      {"radix_36_two_digits", 36, 36, u"10"},
      {"binary_int_min", INT_MIN, 2, u"10000000000000000000000000000000"},
      {"radix_too_small", 5, 1, u""},
      {"radix_too_large", 5, 37, u""},
  };
  for (const auto& c : cases) {
    // The longest result is INT_MIN in radix 2: 32 digits and the terminator make 33 units.
    char16_t buffer[34];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(buffer, _itow(c.value, buffer, c.radix)) << c.name << ": returns the buffer";
    EXPECT_EQ(std::u16string(c.text), Text(buffer)) << c.name;
  }
}

// Multibyte text in a UTF-8 locale. The locale is restored afterwards.
class MbstowcsUtf8 : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* current = setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the string it returned.
    saved_ = current == nullptr ? "C" : current;
    // Skipping in SetUp keeps the test body from running in a locale where multibyte text would
    // convert differently.
    if (setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  }
  // The locale belongs to the whole process, so a changed one would leak into later tests.
  void TearDown() override { setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST_F(MbstowcsUtf8, Cases) {
  // The typed null selects the char16_t version, not the standard one for wchar_t.
  char16_t* const kCount = nullptr;
  // In pair_not_split two of three units are used and the pair needs two more, so the conversion
  // stops at 2 and the free unit takes a terminator.
  struct {
    const char* name;
    const char* source;
    size_t count;
    size_t result;
    std::u16string stored;
  } cases[] = {
      {"ascii", "abc", 8, 3, u"abc"},
      {"non_bmp_pair", "a\xc3\xa9\xf0\x9f\x98\x80", 8, 4, u"a\u00e9\U0001F600"},
      {"exact_count_not_terminated", "abc", 3, 3, u"abc"},
      {"pair_not_split", "a\xc3\xa9\xf0\x9f\x98\x80", 3, 2, u"a\u00e9"},
      {"pair_exactly", "\xf0\x9f\x98\x80", 2, 2, u"\U0001F600"},
      {"cut", "abcdef", 4, 4, u"abcd"},
      {"empty", "", 4, 0, u""},
      {"count_zero", "abc", 0, 0, u""},
  };
  for (const auto& c : cases) {
    std::vector<char16_t> buffer(c.count + 2, u'#');
    EXPECT_EQ(c.result, mbstowcs(buffer.data(), c.source, c.count)) << c.name;
    EXPECT_EQ(c.stored, std::u16string(buffer.data(), c.result)) << c.name;
    // A terminator is stored only if the text leaves room for it. When all units are used, the one
    // after them must still be the filler.
    if (c.result < c.count) {
      EXPECT_EQ(u'\0', buffer[c.result]) << c.name << ": not terminated although there was room";
    } else {
      EXPECT_EQ(u'#', buffer[c.count]) << c.name << ": wrote past the count";
    }
  }
  // With a null destination the count of 0 is not a limit: 1 + 1 + 2 units are reported.
  EXPECT_EQ(4u, mbstowcs(kCount, "a\xc3\xa9\xf0\x9f\x98\x80", 0)) << "null destination counts units";
  EXPECT_EQ(0u, mbstowcs(kCount, "", 0)) << "null destination, empty";
  char16_t buffer[8];
  // One bad sequence fails the whole call, even though the "a" before it is valid.
  EXPECT_EQ(static_cast<size_t>(-1), mbstowcs(buffer, "a\xff", 8)) << "invalid byte";
  EXPECT_EQ(static_cast<size_t>(-1), mbstowcs(buffer, "a\xe2\x82", 8)) << "truncated sequence";
  // Counting checks the input just as converting does.
  EXPECT_EQ(static_cast<size_t>(-1), mbstowcs(kCount, "\xc0\x80", 0)) << "overlong, counting";
}

}  // namespace
