// The library exports its functions and nothing else of its own.
#include <dlfcn.h>

#include <set>
#include <sstream>

#include "tests/kxshr/kxshr_test_util.h"

namespace kxshr_test {
namespace {

// The file the test's copy of the library was loaded from.
std::string LibraryOf(void* symbol) {
  Dl_info info{};
  EXPECT_NE(dladdr(symbol, &info), 0);
  return info.dli_fname != nullptr ? info.dli_fname : "";
}

std::set<std::string> DefinedDynamicSymbols(const std::string& library) {
  std::string output;
  EXPECT_EQ(kx_test::RunProgram({"nm", "-D", "--defined-only", library}, &output), 0) << output;
  std::set<std::string> names;
  std::istringstream lines(output);
  std::string address, type, name;
  while (lines >> address >> type >> name) names.insert(name);
  return names;
}

TEST(KxshrExports, ExactlyTheTwelveFunctionsAndTheDiagnostic) {
  std::set<std::string> expected = {"SharedAlloc",        "SharedFree",          "CreateString",
                                    "ToNarrowString",     "GetPathDirectory",    "GetPathFileName",
                                    "ReadProductSetting", "OpenDefaultRegistry", "OpenRegistryKey",
                                    "GetSpecialFolder",   "SuppressJvmDetach",   "UseJvmWebConfig",
                                    "SharedDiagnostic"};
  std::string library = LibraryOf(reinterpret_cast<void*>(&SharedAlloc));
  EXPECT_EQ(library.substr(library.rfind('/') + 1), "libkxshr170.so");
  EXPECT_EQ(DefinedDynamicSymbols(library), expected);
}

}  // namespace
}  // namespace kxshr_test
