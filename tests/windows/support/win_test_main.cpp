// main() of the Windows test programs: the compiled-in environment first
// (see kx_add_wine_test in tests/windows/CMakeLists.txt), then the tests.
// _putenv sets the C runtime's copy and the process environment block
// alike, so both getenv and GetEnvironmentVariableW see the values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

extern const char* const kKxTestEnvironment[];

int main(int argc, char** argv) {
  for (const char* const* entry = kKxTestEnvironment; *entry; ++entry) {
    std::string assignment(*entry);
    if (assignment.find('=') == std::string::npos) continue;
    _putenv(assignment.c_str());
  }
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
