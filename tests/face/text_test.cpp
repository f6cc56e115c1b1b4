// UTF-8 text and byte arrays: what Java sees of the host's text, what the
// host gets of Java's, null, text that is not UTF-8, and large values.
#include <numeric>
#include <optional>
#include <vector>

#include "tests/face/face_test_support.h"

namespace kx_face_test {
namespace {

using TextTest = FaceTest;

// One text in both encodings, so the same table can drive the tests in either direction.
struct TextCase {
  const char* label;
  // A std::string and not a C string, because some cases hold NUL characters.
  std::string utf8;
  const char* units;  // the UTF-16 code units Java holds, in hex
};

const std::vector<TextCase>& TextCases() {
  // The astral case shows the surrogate arithmetic: U+1F600 less 0x10000 is 0xF600, whose upper
  // ten bits 0x3D give d83d and whose lower ten bits 0x200 give de00. The NUL cases pass their
  // length, since a literal alone would end at the first NUL.
  static const std::vector<TextCase> cases = {
      {"empty", "", ""},
      {"ascii", "abc", "0061 0062 0063"},
      {"latin", "\xC3\xA9t\xC3\xA9", "00e9 0074 00e9"},
      {"cjk", "\xE4\xB8\xAD\xE6\x96\x87", "4e2d 6587"},
      {"astral", "\xF0\x9F\x98\x80!", "d83d de00 0021"},
      {"last code point", "\xF4\x8F\xBF\xBF", "dbff dfff"},
      {"embedded nul", std::string("a\0b\0", 4), "0061 0000 0062 0000"},
      {"lone nul", std::string(1, '\0'), "0000"},
  };
  return cases;
}

TEST_F(TextTest, HostTextArrivesAsItsUtf16) {
  for (const TextCase& c : TextCases()) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(probe.call_static<std::string>("units", c.utf8), c.units);
    EXPECT_EQ(probe.call_static<std::string>("units", std::string_view(c.utf8)), c.units);
    // A C string ends at its first NUL, so the cases that contain one would arrive shortened and
    // are left out for this form.
    if (c.utf8.find('\0') == std::string::npos) {
      EXPECT_EQ(probe.call_static<std::string>("units", c.utf8.c_str()), c.units);
    }
  }
}

TEST_F(TextTest, JavaTextArrivesAsItsUtf8) {
  for (const TextCase& c : TextCases()) {
    SCOPED_TRACE(c.label);
    // Java builds the text from ASCII hex digits, so this checks the way back without depending on
    // how non-ASCII host text is sent.
    EXPECT_EQ(probe.call_static<std::string>("fromUnits", c.units), c.utf8);
    EXPECT_EQ(object.call<std::string>("iText", c.utf8), c.utf8);
    probe.set_static("fsText", c.utf8);
    EXPECT_EQ(probe.get_static<std::string>("fsText"), c.utf8);
    // The field's text makes a full round and is then judged by its code units. Comparing UTF-8
    // alone could miss an error that both directions share.
    EXPECT_EQ(probe.call_static<std::string>("units", probe.get_static<std::string>("fsText")),
              c.units);
    object.set("fiText", c.utf8);
    EXPECT_EQ(object.get<std::string>("fiText"), c.utf8);
  }
}

TEST_F(TextTest, LoneSurrogatesComeOutAsReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  // A surrogate without its partner has no UTF-8 form, so U+FFFD takes its place and the
  // characters around it must survive.
  EXPECT_EQ(probe.call_static<std::string>("fromUnits", "0061 d800 0062"), "a" + replacement + "b");
  // Both halves are present but in the wrong order, so they do not form a pair and each one is
  // replaced.
  EXPECT_EQ(probe.call_static<std::string>("fromUnits", "dc00 d83d"), replacement + replacement);
  // The first unit stands alone while the next two form a pair. The decoder must replace one unit
  // and still recognise the pair that follows it.
  EXPECT_EQ(probe.call_static<std::string>("fromUnits", "de00 d83d de00"),
            replacement + "\xF0\x9F\x98\x80");
}

TEST_F(TextTest, TextThatIsNotUtf8IsRefusedBeforeJavaRuns) {
  // Each entry breaks a different rule. The two overlong forms both spell a slash (0x2F) in more
  // bytes than it needs, the encoded surrogate is U+D800, and F4 90 80 80 would be 0x110000, one
  // past the last code point.
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"truncated", "a\xC3"},
      {"overlong", "\xC0\xAF"},
      {"overlong three bytes", "\xE0\x80\xAF"},
      {"encoded surrogate", "\xED\xA0\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80"},
      {"stray continuation", "\x80"},
      {"not a lead byte", "\xFF"},
  };
  for (const auto& labelled : bad) {
    const std::string& text = labelled.second;
    SCOPED_TRACE(labelled.first);
    // sText would overwrite this marker, so finding it unchanged afterwards shows that the text
    // was refused before the method ran.
    probe.set_static("seen", "untouched");
    const std::string what = KX_EXPECT_ERROR(probe.call_static<std::string>("sText", text),
                                             kx::Error, kInvalidArgument, 0);
    EXPECT_NE(what.find("not valid UTF-8"), std::string::npos) << what;
    EXPECT_EQ(Seen(), "untouched");
    KX_EXPECT_ERROR(object.set("fiText", text), kx::Error, kInvalidArgument, 0);
  }
}

TEST_F(TextTest, NullStringsNeedAnOptional) {
  // The message has to name the type that accepts null, so that a caller learns the remedy from
  // the error.
  const std::string what =
      KX_EXPECT_ERROR(probe.call_static<std::string>("nothing"), kx::Error, kNullPointer, 0);
  EXPECT_NE(what.find("std::optional<std::string>"), std::string::npos) << what;
  EXPECT_EQ(probe.call_static<std::optional<std::string>>("nothing"), std::nullopt);
  EXPECT_EQ(probe.call_static<std::optional<std::string>>("sText", "x"), "x");
  // In the other direction an empty optional and a null C string both become Java null, not an
  // empty string.
  EXPECT_EQ(probe.call_static<std::string>("units", std::optional<std::string>()), "null");
  EXPECT_EQ(probe.call_static<std::string>("units", static_cast<const char*>(nullptr)), "null");
  probe.set_static("fsText", std::optional<std::string>());
  EXPECT_EQ(probe.get_static<std::optional<std::string>>("fsText"), std::nullopt);
}

TEST_F(TextTest, LongTextCrossesWhole) {
  const std::string astral = "\xF0\x9F\x98\x80";
  const std::string text = probe.call_static<std::string>("repeat", astral, 100000);
  // This must hold before the next line: with fewer than four bytes, size() - 4 would wrap round
  // and substr would throw.
  ASSERT_EQ(text.size(), astral.size() * 100000);
  EXPECT_EQ(text.substr(text.size() - 4), astral);
  std::string big(1 << 20, 'x');
  // A conversion that relied on a terminator would cut the text to 12345 characters here.
  big[12345] = '\0';
  EXPECT_EQ(probe.call_static<std::string>("sText", big), big);
}

TEST_F(TextTest, ByteArraysCrossBothWays) {
  std::vector<std::uint8_t> all(256);
  std::iota(all.begin(), all.end(), 0);
  std::vector<std::uint8_t> large(1 << 20);
  // The bytes run 3, 10, 17 and so on, and since 7 is odd they repeat only after 256 steps. A copy
  // shifted by fewer places than that does not compare equal.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7 + 3);
  using Bytes = std::vector<std::uint8_t>;
  for (const Bytes& bytes : {Bytes{}, Bytes{0x00, 0x80, 0xFF}, all, large}) {
    SCOPED_TRACE(bytes.size());
    EXPECT_EQ(probe.call_static<Bytes>("sBytes", kx::sig("([B)[B"), bytes), bytes);
    EXPECT_EQ(object.call<Bytes>("iBytes", kx::sig("([B)[B"), bytes), bytes);
    probe.set_static("fsBytes", kx::sig("[B"), bytes);
    EXPECT_EQ(probe.get_static<Bytes>("fsBytes", kx::sig("[B")), bytes);
  }
  // A round trip can hide a mistake made in both directions, so Java's own hex view is checked
  // too. 0x80 and 0xFF are the values that turn negative as Java bytes.
  probe.call_static<Bytes>("sBytes", kx::sig("([B)[B"), Bytes{0x00, 0x7F, 0x80, 0xFF});
  EXPECT_EQ(Seen(), "007f80ff");
}

TEST_F(TextTest, NullByteArraysNeedAnOptional) {
  using Bytes = std::vector<std::uint8_t>;
  // Null is not the same as empty: the empty array above comes back as an empty vector, while a
  // null array needs the optional.
  KX_EXPECT_ERROR(probe.call_static<Bytes>("noBytes", kx::sig("()[B")), kx::Error, kNullPointer, 0);
  EXPECT_EQ(probe.call_static<std::optional<Bytes>>("noBytes", kx::sig("()[B")), std::nullopt);
  EXPECT_EQ(probe.call_static<std::string>("hex", kx::sig("([B)Ljava/lang/String;"),
                                           std::optional<Bytes>()),
            "null");
}

}  // namespace
}  // namespace kx_face_test
