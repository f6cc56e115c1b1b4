// Small helpers shared by the test suites: a fresh temporary directory,
// files, environment, and UTF-16 literals in assertions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kx_test {

// A new empty directory under $TMPDIR (or /tmp), removed with its contents
// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const;

 private:
  std::string path_;
};

// Writes bytes to a file, creating its parent directories.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
void MakeDirs(const std::string& path);

// Sets (or with a null value unsets) a variable of the process environment.
void SetEnv(const char* name, const char* value);
// The value of a variable that the test build passed in, e.g. KX_TEST_JAVA_HOME.
std::string RequiredEnv(const char* name);

std::string ToUtf8(const std::u16string& text);
std::string ToUtf8(const char16_t* text);  // "(null)" for null
std::u16string ToUtf16(const std::string& text);

// Runs a program and waits for it; returns its exit status (-1 if it could
// not run, 128 + signal when it was killed). Output is captured when asked.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// The memory of this process that is resident, in bytes (Linux).
int64_t ResidentBytes();

}  // namespace kx_test
