// Decoding of configuration files read by the platform's reader
// (config_text/posix/config_files.cpp, config_text/windows/config_files.cpp).
#include "config_text/config_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kxjvm170/kx/text.hpp"

namespace kx_config_text {
namespace {

constexpr char16_t kLineFeed = u'\n';

// Strict UTF-8, with the C++ face's decoder: overlong forms, surrogates,
// values above U+10FFFF and truncated sequences are rejected. Not the
// project's codec (common/utf8.h), which repairs such input with U+FFFD: a
// configuration line that is not well formed is reported and skipped, never
// read as some other text.
bool DecodeUtf8(const unsigned char* p, size_t n, std::u16string* out) {
  out->resize(n);  // a UTF-8 text never has more UTF-16 units than bytes
  size_t count = 0;
  if (!kx::detail::utf8_to_utf16({reinterpret_cast<const char*>(p), n}, out->data(), &count)) {
    return false;
  }
  out->resize(count);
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

// A decoded line: without a trailing CR; a NUL in it is a fault.
void StoreLine(int number, ConfigLine* line) {
  line->number = number;
  line->fault = nullptr;
  if (!line->text.empty() && line->text.back() == u'\r') line->text.pop_back();
  if (line->text.find(u'\0') != std::u16string::npos) {
    line->text.clear();
    line->fault = kNulFault;
  }
}

void StoreFault(int number, const char* fault, ConfigLine* line) {
  line->number = number;
  line->text.clear();
  line->fault = fault;
}

bool StartsWith(const std::string& bytes, const char* prefix, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), prefix, length) == 0;
}

}  // namespace

std::string ReadLimitedBytes(const ChunkReader& read_some, int64_t size_hint,
                             const ConfigDiagnostics& diagnostics) {
  std::string bytes;
  const auto expected = static_cast<size_t>(std::clamp<int64_t>(size_hint, 0, kMaxConfigFileSize));
  bytes.reserve(expected + 1);  // and the byte that tells a file that grew
  std::vector<char> chunk(65536);
  while (bytes.size() <= kMaxConfigFileSize) {
    int error = 0;
    const size_t room = std::min(chunk.size(), kMaxConfigFileSize + 1 - bytes.size());
    ptrdiff_t n = read_some(chunk.data(), room, &error);
    if (n < 0) {
      diagnostics.ReportFileError("cannot read", error);
      return {};
    }
    if (n == 0) return bytes;
    bytes.append(chunk.data(), static_cast<size_t>(n));
  }
  diagnostics.ReportFile("file larger than 16 MiB, the limit for a configuration file; ignored");
  return {};
}

bool Usable(const ConfigLine& line, const ConfigDiagnostics& diagnostics) {
  if (line.fault == nullptr) return true;
  diagnostics.Report(line.number, line.fault);
  return false;
}

bool FileStamp::operator==(const FileStamp& other) const {
  return error == other.error && device == other.device && inode == other.inode &&
         size == other.size && modified_seconds == other.modified_seconds &&
         modified_nanoseconds == other.modified_nanoseconds;
}

ConfigLineReader::ConfigLineReader(const std::string& bytes, const ConfigDiagnostics& diagnostics)
    : bytes_(bytes) {
  if (StartsWith(bytes, "\xFF\xFE", 2)) {
    encoding_ = Encoding::kUtf16;
    position_ = 2;
    number_ = 1;
  } else if (StartsWith(bytes, "\xFE\xFF", 2)) {
    diagnostics.ReportFile("UTF-16 big-endian files are not supported; file ignored");
  } else if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) {
    encoding_ = Encoding::kUtf8;
    position_ = 3;
  } else if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0') {
    diagnostics.ReportFile("UTF-16 file without a byte-order mark; file ignored");
  } else {
    encoding_ = Encoding::kUtf8;
  }
}

bool ConfigLineReader::Next(ConfigLine* line) {
  switch (encoding_) {
    case Encoding::kUtf8:
      return NextUtf8(line);
    case Encoding::kUtf16:
      return NextUtf16(line);
    case Encoding::kNone:
      break;
  }
  return false;
}

bool ConfigLineReader::NextUtf8(ConfigLine* line) {
  if (position_ >= bytes_.size()) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + position_);
  size_t length = bytes_.size() - position_;
  const void* end = std::memchr(p, '\n', length);
  if (end != nullptr) length = static_cast<size_t>(static_cast<const unsigned char*>(end) - p);
  position_ += length + 1;
  ++number_;
  line->text.clear();
  if (std::memchr(p, 0, length) != nullptr) {
    StoreFault(number_, kNulFault, line);
  } else if (!DecodeUtf8(p, length, &line->text)) {
    StoreFault(number_, "invalid UTF-8 in line; line ignored", line);
  } else {
    StoreLine(number_, line);
  }
  return true;
}

// Lines end at a line feed; the last line, when it has no line feed, only
// when it is not empty. A lone byte at the end is a fault of its own.
bool ConfigLineReader::NextUtf16(ConfigLine* line) {
  size_t end = bytes_.size() - bytes_.size() % 2;
  if (position_ >= end) {
    if (bytes_.size() % 2 == 0 || odd_byte_reported_) return false;
    odd_byte_reported_ = true;
    StoreFault(number_, "incomplete UTF-16 character at end of file; ignored", line);
    return true;
  }
  line->text.clear();
  bool line_feed = false;
  for (; position_ < end; position_ += 2) {
    auto low = static_cast<unsigned char>(bytes_[position_]);
    auto high = static_cast<unsigned char>(bytes_[position_ + 1]);
    auto unit = static_cast<char16_t>(low | (high << 8));
    if (unit == kLineFeed) {
      position_ += 2;
      line_feed = true;
      break;
    }
    line->text.push_back(unit);
  }
  int number = number_;
  if (line_feed) ++number_;
  if (ValidUtf16(line->text)) {
    StoreLine(number, line);
  } else {
    StoreFault(number, "invalid UTF-16 in line; line ignored", line);
  }
  return true;
}

}  // namespace kx_config_text
