// Reading a configuration file as lines of UTF-16 text.
//
// The file is UTF-8 (with or without a byte-order mark) or UTF-16LE with a
// byte-order mark. A missing file gives no lines and no message. A file that
// cannot be read, is not a regular file, is larger than kMaxConfigFileSize or
// is in an unsupported encoding is reported once, naming the file, and gives
// no lines. A line with a NUL character or an invalid encoded sequence comes
// with a fault (and no text), which the parser reports in its turn through
// Usable(). Special files never block the reader. Lines are decoded one at a
// time, so that reading needs little more than the file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config_text/diagnostics.h"

namespace kx_config_text {

constexpr size_t kMaxConfigFileSize = 16u << 20;

struct ConfigLine {
  int number;           // 1-based line number in the file
  std::u16string text;  // without the line end
  const char* fault;    // why the line cannot be read, or null
};

// False, after reporting the fault, for a line that could not be decoded.
bool Usable(const ConfigLine& line, const ConfigDiagnostics& diagnostics);

// What identifies one version of a file: a changed stamp means read it again.
struct FileStamp {
  int error = 0;  // the system's error code when the file cannot be examined, else 0
  uint64_t device = 0;
  uint64_t inode = 0;  // the file's id on its device
  int64_t size = 0;
  int64_t modified_seconds = 0;
  int64_t modified_nanoseconds = 0;

  bool operator==(const FileStamp& other) const;
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

FileStamp StampOf(const std::string& path);

// The platform's reader (config_text/posix/config_files.cpp,
// config_text/windows/config_files.cpp): the bytes of the file, or none after
// the problem was reported. The path is UTF-8.
std::string ReadConfigBytes(const std::string& path, const ConfigDiagnostics& diagnostics);

// How a platform's reader reads an open file: up to size bytes into buffer.
// Returns their count, 0 at the end (or when no more comes without
// blocking), or -1 after storing the system's error code in *error.
using ChunkReader = std::function<ptrdiff_t(char* buffer, size_t size, int* error)>;

// The bytes of an open file, or none after reporting that reading failed or
// that the file is larger than kMaxConfigFileSize. At most one byte past the
// limit is read, so that a file that grew after it was examined is noticed;
// size_hint, the size it had then, sizes the result at once.
std::string ReadLimitedBytes(const ChunkReader& read_some, int64_t size_hint,
                             const ConfigDiagnostics& diagnostics);

// The lines of a file's bytes, which must outlive the reader. An unsupported
// encoding is reported when the reader is made; it then gives no lines.
class ConfigLineReader {
 public:
  ConfigLineReader(const std::string& bytes, const ConfigDiagnostics& diagnostics);
  ConfigLineReader(const ConfigLineReader&) = delete;
  ConfigLineReader& operator=(const ConfigLineReader&) = delete;

  // Stores the next line; false after the last.
  bool Next(ConfigLine* line);

 private:
  enum class Encoding { kNone, kUtf8, kUtf16 };
  bool NextUtf8(ConfigLine* line);
  bool NextUtf16(ConfigLine* line);

  const std::string& bytes_;
  Encoding encoding_ = Encoding::kNone;
  size_t position_ = 0;  // in bytes
  int number_ = 0;       // of the line read last (UTF-8) or being read (UTF-16)
  bool odd_byte_reported_ = false;
};

}  // namespace kx_config_text
