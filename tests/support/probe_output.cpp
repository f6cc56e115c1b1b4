#include "tests/support/probe_output.h"

#include <cstdio>
#include <sstream>

#include "tests/support/test_support.h"

namespace kx_test {

void PrintValue(const std::string& key, const std::string& value) {
  std::printf("%s=%s\n", key.c_str(), value.c_str());
  std::fflush(stdout);
}

std::string TakeText(IKX_String* string) {
  if (string == nullptr) return "<null>";
  const char16_t* text = nullptr;
  string->GetText(&text);
  std::string result = ToUtf8(text);
  string->Release();
  return result;
}

std::string LineValue(const std::string& output, const std::string& key) {
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
  }
  return "<missing>";
}

std::string RunWithOutput(const std::string& program, const std::vector<std::string>& args,
                          int* status) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string output;
  int result = RunProgram(argv, &output);
  if (status != nullptr) *status = result;
  return output;
}

}  // namespace kx_test
