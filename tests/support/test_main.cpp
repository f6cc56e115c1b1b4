// main() of the test programs: the environment first (see
// kx_test_environment in cmake/KxTesting.cmake), then the tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern const char* const kKxTestEnvironment[];

int main(int argc, char** argv) {
  for (const char* const* entry = kKxTestEnvironment; *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (!equals) continue;
    setenv(std::string(*entry, equals).c_str(), equals + 1, 1);
  }
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
