// Malformed .reg and .ini files: every bad line is reported once, on
// standard error, with the file and line; the rest of the file is still read;
// nothing crashes or hangs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/kxshr/kxshr_test_util.h"

namespace kxshr_test {
namespace {

constexpr char kHeader[] = "Windows Registry Editor Version 5.00\n";
// The line that must survive every bad line before it.
constexpr char kGood[] = "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"Good\"=\"yes\"\n";

struct BadFile {
  const char* name;
  std::string bytes;
  // Where the one diagnostic points: ":3: " for line 3, ": " for the file.
  const char* where;
  bool good_survives;
};

std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

std::vector<BadFile> BadRegFiles() {
  std::string h = kHeader;
  std::string g = kGood;
  std::string big_line = "\"Big\"=\"" + std::string(6u << 20, 'x');  // 6 MiB, never closed
  return {
      {"unterminated data quote", h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"Bad\"=\"abc\n" + g,
       ":3: ", true},
      {"unterminated name quote", h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"Bad=\"1\"\n" + g,
       ":3: ", true},
      {"unterminated section", h + "[HKEY_LOCAL_MACHINE\\Software\\T\n\"Lost\"=\"1\"\n" + g,
       ":2: ", true},
      {"text after section", h + "[HKEY_LOCAL_MACHINE\\Software\\T] x\n" + g, ":2: ", true},
      {"bad escape", h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"Bad\"=\"C:\\dir\"\n" + g,
       ":3: ", true},
      {"missing equals", h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"a\" \"b\"\n" + g, ":3: ", true},
      {"text after data", h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"a\"=\"b\"c\n" + g,
       ":3: ", true},
      {"stray text", h + "garbage here\n" + g, ":2: ", true},
      {"stray bytes", h + "\x01\x02\x7F\n" + g, ":2: ", true},
      {"invalid utf-8", h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"Bad\"=\"\x80\xC3\"\n" + g,
       ":3: ", true},
      {"overlong utf-8", h + "\"\xC0\xAF\"=\"x\"\n" + g, ":2: ", true},
      {"nul byte",
       h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"Bad\"=\"a" + std::string(1, '\0') + "b\"\n" + g,
       ":3: ", true},
      {"bad dword", h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"D\"=dword:xyz\n" + g, ":3: ", true},
      {"long dword", h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"D\"=dword:123456789\n" + g,
       ":3: ", true},
      {"bad hex", h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"H\"=hex:01,zz\n" + g, ":3: ", true},
      {"bad hex type", h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"H\"=hex(q):01\n" + g,
       ":3: ", true},
      {"odd hex(1) string", h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"H\"=hex(1):41\n" + g,
       ":3: ", true},
      {"bad continued hex", h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"H\"=hex:01,\\\n  zz\n" + g,
       ":3: ", true},
      {"unknown type", h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"Q\"=qword:1\n" + g, ":3: ", true},
      {"value deletion", h + "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"Old\"=-\n" + g, ":3: ", true},
      {"key deletion", h + "[-HKEY_LOCAL_MACHINE\\Software\\Old]\n" + g, ":2: ", true},
      {"other root", h + "[HKEY_CURRENT_USER\\Software\\T]\n\"Lost\"=\"1\"\n" + g, ":2: ", true},
      {"unknown root", h + "[HKEY_NOWHERE\\Software\\T]\n\"Lost\"=\"1\"\n" + g, ":2: ", true},
      {"value before any key", h + "\"Lost\"=\"1\"\n" + g, ":2: ", true},
      {"repeated header", h + h + g, ":2: ", true},
      {"too deep", h + "[HKEY_LOCAL_MACHINE" + Repeat("\\k", 600) + "]\n" + g, ":2: ", true},
      {"line of several megabytes", h + big_line + "\n" + g, ":2: ", true},
      {"missing header", g, ": ", true},
      {"odd-length utf-16", Utf16LeFile(kx_test::ToUtf16(h + g)) + "x", ":4: ", true},
      {"lone surrogate in utf-16",
       Utf16LeFile(kx_test::ToUtf16(h) + u"\"\xD800\"=\"x\"\n" + kx_test::ToUtf16(g)),
       ":2: ", true},
      {"utf-16 without byte-order mark", Utf16LeFile(kx_test::ToUtf16(h + g)).substr(2), ": ",
       false},
      {"utf-16 big-endian", "\xFE\xFF" + std::string("\0W", 2), ": ", false},
      {"larger than 16 MiB", h + g + std::string((16u << 20) + 1, ';'), ": ", false},
  };
}

// The diagnostic lines written while body ran.
template <typename Body>
std::vector<std::string> DiagnosticsOf(Body body) {
  testing::internal::CaptureStderr();
  body();
  std::string text = testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class KxshrBadInput : public ConfigDirTest {
 protected:
  // One diagnostic naming the file and the place; none on a second read.
  void ExpectOneDiagnostic(const std::vector<std::string>& lines, const std::string& file,
                           const char* where, const char* name) {
    std::string all;
    for (const std::string& line : lines) all += "\n  " + line;
    ASSERT_EQ(lines.size(), 1u) << name << ":" << all;
    EXPECT_EQ(lines[0].rfind(file + where, 0), 0u) << name << ": " << lines[0];
  }

  // A new file renamed into place, with a modification time of its own, so
  // that it is seen as changed.
  void ReplaceFile(const std::string& name, const std::string& bytes, int version) {
    Write("next", bytes);
    struct timespec times[2] = {{0, UTIME_OMIT}, {version, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, File("next").c_str(), times, 0), 0);
    ASSERT_EQ(rename(File("next").c_str(), File(name).c_str()), 0);
  }

  std::u16string ReadGood() {
    KeyPtr key = OpenKey(KX_HKEY_LOCAL_MACHINE, u"Software\\T");
    return key ? QueryString(key.get(), u"Good") : u"";
  }
};

TEST_F(KxshrBadInput, EachBadRegistryLineIsReportedOnceAndSkipped) {
  int version = 0;
  for (const BadFile& bad : BadRegFiles()) {
    ReplaceFile("system.reg", bad.bytes, ++version);
    std::u16string good;
    std::vector<std::string> lines = DiagnosticsOf([&] { good = ReadGood(); });
    ExpectOneDiagnostic(lines, File("system.reg"), bad.where, bad.name);
    EXPECT_EQ(good, bad.good_survives ? u"yes" : u"") << bad.name;
    EXPECT_TRUE(DiagnosticsOf([&] { ReadGood(); }).empty()) << bad.name << " reported again";
  }
}

// The size cap is the largest size a file may have: a file of exactly 16 MiB
// is read to its end (one byte more is refused, above).
TEST_F(KxshrBadInput, RegistryFileAtTheSizeCapIsReadToItsEnd) {
  const std::string h = kHeader;
  const std::string g = kGood;
  Write("system.reg", h + std::string((16u << 20) - h.size() - 1 - g.size(), ';') + "\n" + g);
  std::u16string good;
  EXPECT_TRUE(DiagnosticsOf([&] { good = ReadGood(); }).empty());
  EXPECT_EQ(good, u"yes");
}

TEST_F(KxshrBadInput, UnreadableRegistryFilesAreEmptyHives) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
  } cases[] = {
      {"directory", [](const std::string& path) { kx_test::MakeDirs(path); }},
      {"fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"unreadable",
       [](const std::string& path) {
         kx_test::WriteFile(path, std::string(kHeader) + kGood);
         chmod(path.c_str(), 0);
       }},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "unreadable" && geteuid() == 0) continue;  // root reads it anyway
    kx_test::TempDir dir;
    kx_test::SetEnv("KX170_CONFIG_DIR", dir.path().c_str());
    c.make(dir / "system.reg");
    std::u16string good = u"?";
    std::vector<std::string> lines = DiagnosticsOf([&] { good = ReadGood(); });
    ExpectOneDiagnostic(lines, dir / "system.reg", ": ", c.name);
    EXPECT_EQ(good, u"") << c.name;
    KeyPtr root = OpenKey(KX_HKEY_LOCAL_MACHINE, u"");
    EXPECT_NE(root, nullptr) << c.name;
  }
}

TEST_F(KxshrBadInput, EachBadSettingsLineIsReportedOnceAndSkipped) {
  const std::string good = "[KX]\nSuppressJvmDetach=1\n";
  struct Case {
    const char* name;
    std::string bytes;
    const char* where;
  } cases[] = {
      {"unterminated group", "[Web\nSuppressJvmDetach=0\n" + good, ":1: "},
      {"text after group", "[Web] x\n" + good, ":1: "},
      {"no equals", "just text\n" + good, ":1: "},
      {"no name", good + "=1\n", ":3: "},
      {"outside a group", "SuppressJvmDetach=1\n" + good, ":1: "},
      {"nul byte", std::string("[KX]\nA=\0\n", 9) + "SuppressJvmDetach=1\n", ":2: "},
      {"invalid utf-8", "[KX]\nA=\xFF\nSuppressJvmDetach=1\n", ":2: "},
      {"line of several megabytes", std::string(5u << 20, 'y') + "\n" + good, ":1: "},
      {"odd-length utf-16", Utf16LeFile(kx_test::ToUtf16(good)) + "x", ":3: "},
  };
  int version = 0;
  for (const Case& c : cases) {
    ReplaceFile("kx170.ini", c.bytes, ++version);
    int on = -1;
    std::vector<std::string> lines = DiagnosticsOf([&] { on = SuppressJvmDetach(); });
    ExpectOneDiagnostic(lines, File("kx170.ini"), c.where, c.name);
    EXPECT_EQ(on, 1) << c.name;
    EXPECT_TRUE(DiagnosticsOf([] { SuppressJvmDetach(); }).empty()) << c.name << " reported again";
  }
}

}  // namespace
}  // namespace kxshr_test
