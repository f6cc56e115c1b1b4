// Decoding of configuration files read by the platform's reader
// (kxshr/posix/config_files.cpp, kxshr/windows/config_files.cpp).
#include "kxshr/config_text/config_file.h"

#include <cstring>

namespace kx_config {
namespace {

// Turns the raw bytes of a configuration file into numbered lines, each holding either UTF-16 text
// or a fault message. DecodeConfigText picks the encoding from the leading bytes; the splitter for
// it cuts at line feeds and checks each line separately, so one bad line does not cost the others.
// Line faults are only stored while decoding and get reported when a caller passes the line to
// Usable; an unsupported encoding is reported at once and yields no lines.
constexpr char16_t kLineFeed = u'\n';

// Strict UTF-8: overlong forms, surrogates, values above U+10FFFF and
// truncated sequences are rejected. Not the project's codec (common/utf8.h),
// which repairs such input with U+FFFD: a configuration line that is not
// well formed is reported and skipped, never read as some other text.
bool DecodeUtf8(const unsigned char* p, size_t n, std::u16string* out) {
  size_t i = 0;
  while (i < n) {
    unsigned char lead = p[i];
    if (lead < 0x80) {
      out->push_back(lead);
      ++i;
      continue;
    }
    int extra;
    char32_t cp;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, cp = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, cp = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, cp = lead & 0x07u, minimum = 0x10000;
    } else {
      return false;
    }
    // The lead byte counts in n - i, so equality is already one byte short: E2 82 at the end gives
    // 2 <= 2 and is refused before p is read past n.
    if (n - i <= static_cast<size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char c = p[i + static_cast<size_t>(k)];
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // The minimum catches overlong forms that the lead byte lets through: E0 80 AF decodes to
    // 0x2F, below 0x800.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200 and so becomes D83D DE00.
      cp -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

bool ValidUtf16(const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

constexpr char kNulFault[] = "NUL character in line; line ignored";

void AddLine(int number, std::u16string text, std::vector<ConfigLine>* lines) {
  if (!text.empty() && text.back() == u'\r') text.pop_back();
  // SplitUtf8 has refused NUL before it gets here, so this test matters for UTF-16 lines.
  if (text.find(u'\0') != std::u16string::npos) {
    lines->push_back(ConfigLine{number, std::u16string(), kNulFault});
  } else {
    lines->push_back(ConfigLine{number, std::move(text), nullptr});
  }
}

void AddFault(int number, const char* fault, std::vector<ConfigLine>* lines) {
  lines->push_back(ConfigLine{number, std::u16string(), fault});
}

std::vector<ConfigLine> SplitUtf8(const std::string& bytes, size_t start) {
  std::vector<ConfigLine> lines;
  int number = 0;
  size_t pos = start;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    // Counted before any check, so that empty and faulty lines keep later numbers in step with the
    // file.
    ++number;
    std::u16string text;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
    if (std::memchr(p, 0, end - pos) != nullptr) {
      AddFault(number, kNulFault, &lines);
    } else if (!DecodeUtf8(p, end - pos, &text)) {
      AddFault(number, "invalid UTF-8 in line; line ignored", &lines);
    } else {
      AddLine(number, std::move(text), &lines);
    }
    // Steps over the line feed; one at the very end finishes the loop, so "a\n" gives one line,
    // not two.
    pos = end + 1;
  }
  return lines;
}

std::vector<ConfigLine> SplitUtf16(const std::string& bytes) {
  std::vector<ConfigLine> lines;
  // Needs the two mark bytes that the caller has matched. An odd last byte is rounded away: 7
  // bytes give 2 units.
  size_t units = (bytes.size() - 2) / 2;
  int number = 1;
  std::u16string text;
  auto finish = [&]() {
    if (ValidUtf16(text)) {
      AddLine(number, std::move(text), &lines);
    } else {
      AddFault(number, "invalid UTF-16 in line; line ignored", &lines);
    }
    // AddLine may have moved the text out, so it is cleared before the next line is gathered.
    text.clear();
  };
  for (size_t i = 0; i < units; ++i) {
    auto low = static_cast<unsigned char>(bytes[2 + 2 * i]);
    auto high = static_cast<unsigned char>(bytes[3 + 2 * i]);
    auto unit = static_cast<char16_t>(low | (high << 8));
    if (unit == kLineFeed) {
      finish();
      ++number;
    } else {
      text.push_back(unit);
    }
  }
  if (!text.empty()) finish();
  // After an unterminated last line this adds a second entry with the same number.
  if (bytes.size() % 2 != 0)
    AddFault(number, "incomplete UTF-16 character at end of file; ignored", &lines);
  return lines;
}

bool StartsWith(const std::string& bytes, const char* prefix, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), prefix, length) == 0;
}

}  // namespace

bool Usable(const ConfigLine& line, const ConfigDiagnostics& diagnostics) {
  if (line.fault == nullptr) return true;
  diagnostics.Report(line.number, line.fault);
  return false;
}

bool FileStamp::operator==(const FileStamp& other) const {
  return error == other.error && device == other.device && inode == other.inode &&
         size == other.size && modifiedSeconds == other.modifiedSeconds &&
         modifiedNanoseconds == other.modifiedNanoseconds;
}

std::vector<ConfigLine> DecodeConfigText(const std::string& bytes,
                                         const ConfigDiagnostics& diagnostics) {
  if (StartsWith(bytes, "\xFF\xFE", 2)) return SplitUtf16(bytes);
  if (StartsWith(bytes, "\xFE\xFF", 2)) {
    diagnostics.ReportFile("UTF-16 big-endian files are not supported; file ignored");
    return {};
  }
  if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) return SplitUtf8(bytes, 3);
  // An ASCII character in little-endian UTF-16 is a nonzero byte and then a zero one. The marks
  // are tested first, so only unmarked files reach this guess.
  if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0') {
    diagnostics.ReportFile("UTF-16 file without a byte-order mark; file ignored");
    return {};
  }
  return SplitUtf8(bytes, 0);
}

}  // namespace kx_config
