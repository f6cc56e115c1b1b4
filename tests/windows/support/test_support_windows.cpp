// The helpers of tests/support/test_support.h for the Windows test programs.
// Paths are Windows paths in UTF-8: TempDir's operator/ joins with "\" and
// turns "/" in the relative part into "\".
#include "tests/support/test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kx_test {
namespace {

namespace fs = std::filesystem;

fs::path PathOf(const std::string& utf8) { return fs::u8path(utf8); }

std::string Utf8Of(const fs::path& path) {
  std::string text;
  for (char c : path.u8string()) text.push_back(static_cast<char>(c));
  return text;
}

// Windows' rules for one argument of a command line (CommandLineToArgvW).
std::wstring Quote(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') quoted.append(backslashes * 2 + 1, L'\\');
    else quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

std::wstring Wide(const std::string& text) {
  std::u16string utf16 = ToUtf16(text);
  return std::wstring(utf16.begin(), utf16.end());
}

}  // namespace

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  wchar_t base[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, base);
  fs::path root = length > 0 ? fs::path(base) : fs::temp_directory_path();
  for (int attempt = 0;; ++attempt) {
    std::ostringstream name;
    name << "kxtest-" << GetCurrentProcessId() << "-" << counter++ << "-" << GetTickCount();
    fs::path candidate = root / name.str();
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      path_ = Utf8Of(candidate);
      break;
    }
    if (attempt > 100) {
      ADD_FAILURE() << "cannot make a temporary directory in " << Utf8Of(root);
      break;
    }
  }
  while (!path_.empty() && (path_.back() == '\\' || path_.back() == '/')) path_.pop_back();
}

TempDir::~TempDir() {
  std::error_code error;
  if (!path_.empty()) fs::remove_all(PathOf(path_), error);
}

std::string TempDir::operator/(const std::string& relative) const {
  std::string joined = path_ + "\\" + relative;
  for (char& c : joined) {
    if (c == '/') c = '\\';
  }
  return joined;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::path file = PathOf(path);
  std::error_code error;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void MakeDirs(const std::string& path) {
  std::error_code error;
  fs::create_directories(PathOf(path), error);
  ASSERT_TRUE(fs::is_directory(PathOf(path))) << "cannot make " << path;
}

void SetEnv(const char* name, const char* value) {
  std::wstring assignment = Wide(name) + L"=" + (value == nullptr ? L"" : Wide(value));
  _wputenv(assignment.c_str());
  // An empty value is a value on POSIX; _wputenv would remove it.
  if (value != nullptr && value[0] == 0) SetEnvironmentVariableW(Wide(name).c_str(), L"");
}

std::string RequiredEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] == 0) {
    ADD_FAILURE() << name << " is not set: run the test through CTest";
    return std::string();
  }
  return value;
}

std::string ToUtf8(const std::u16string& text) {
  if (text.empty()) return std::string();
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

std::string ToUtf8(const char16_t* text) {
  return text == nullptr ? std::string("(null)") : ToUtf8(std::u16string(text));
}

std::u16string ToUtf16(const std::string& text) {
  if (text.empty()) return std::u16string();
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(size), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      reinterpret_cast<wchar_t*>(out.data()), size);
  return out;
}

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
  if (argv.empty()) return -1;
  std::wstring command_line;
  for (const std::string& argument : argv) {
    if (!command_line.empty()) command_line.push_back(L' ');
    command_line += Quote(Wide(argument));
  }
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (output != nullptr) {
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return -1;
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  if (output != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
  }
  PROCESS_INFORMATION process = {};
  std::wstring program = Wide(argv[0]);
  BOOL started = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr,
                                output != nullptr, 0, nullptr, nullptr, &startup, &process);
  if (write_end != nullptr) CloseHandle(write_end);
  if (!started) {
    if (read_end != nullptr) CloseHandle(read_end);
    return -1;
  }
  if (output != nullptr) {
    output->clear();
    char chunk[4096];
    DWORD n = 0;
    while (::ReadFile(read_end, chunk, sizeof chunk, &n, nullptr) && n > 0) output->append(chunk, n);
    CloseHandle(read_end);
    // The program's console output ends lines in CR LF.
    std::string lf;
    for (char c : *output) {
      if (c != '\r') lf.push_back(c);
    }
    output->swap(lf);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

}  // namespace kx_test
