/*
 * Checks the exported function that copies the JvmLogFile setting from kx170.ini into a caller's
 * fixed-size UTF-16 buffer. Each case writes an ini file into a temporary directory named by
 * KX170_CONFIG_DIR, calls the function through dlsym and compares the result, the text and the
 * standard error output. Guard characters behind both buffers reveal writes past their ends. A
 * last test lists the library's dynamic symbols, so that nothing else is exported by accident.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "platform/kxrth.h"
#include "tests/support/test_support.h"

// Declared here so that its address can be taken for dladdr; the calls themselves go through
// dlsym.
extern "C" int KX_RTGetJvmWebConfig(char16_t* log_path, char16_t* extra);

namespace {

// The caller's buffers: 261 and 1024 characters, cleared. Guards after each
// show whether anything was written past them.
struct CallerBuffers {
  char16_t log_path[261 + 16];
  char16_t extra[1024 + 16];
  // The order matters: the guards are written over everything first, then the usable part is
  // cleared, which leaves '#' in the last 16 places.
  CallerBuffers() {
    std::fill(std::begin(log_path), std::end(log_path), u'#');
    std::fill(std::begin(extra), std::end(extra), u'#');
    std::fill(log_path, log_path + 261, u'\0');
    std::fill(extra, extra + 1024, u'\0');
  }
  bool GuardsIntact() const {
    return std::all_of(log_path + 261, std::end(log_path), [](char16_t c) { return c == u'#'; }) &&
           std::all_of(extra + 1024, std::end(extra), [](char16_t c) { return c == u'#'; });
  }
  bool ExtraUntouched() const {
    return std::all_of(extra, extra + 1024, [](char16_t c) { return c == 0; });
  }
};

class KxrthWebConfig : public ::testing::Test {
 protected:
  void SetUp() override { kx_test::SetEnv("KX170_CONFIG_DIR", dir_.path().c_str()); }

  // Looks the export up by name, as the module does.
  int Call(CallerBuffers* buffers) {
    auto function =
        reinterpret_cast<KX_RTGetJvmWebConfigFn>(dlsym(RTLD_DEFAULT, KX_RTGetJvmWebConfigName));
    EXPECT_NE(function, nullptr);
    // An ASSERT cannot be used in a function that returns a value; -1 differs from both expected
    // results, so the case fails without a call through null.
    return function == nullptr ? -1 : function(buffers->log_path, buffers->extra);
  }

  kx_test::TempDir dir_;
};

TEST_F(KxrthWebConfig, CopiesTheJvmLogFileSetting) {
  std::string path = "/var/log/kx/j\xC3\xBCrgen vm.out";
  // The limit is 260 characters plus the terminator: "/" and 259 letters fill all 261 places, and
  // one letter more gives 0 and an empty buffer.
  struct Case {
    const char* name;
    std::string ini;
    int expected;
    std::u16string log_path;
  } cases[] = {
      {"set", "[Web]\nJvmLogFile=" + path + "\n", 1, kx_test::ToUtf16(path)},
      {"any case", "[KX]\nUseJvmWebConfig=1\n[web]\njvmlogfile = \"/tmp/a b\"\n", 1, u"/tmp/a b"},
      {"exactly 260", "[Web]\nJvmLogFile=/" + std::string(259, 'a') + "\n", 1,
       u"/" + std::u16string(259, u'a')},
      {"too long", "[Web]\nJvmLogFile=/" + std::string(260, 'a') + "\n", 0, u""},
      {"empty", "[Web]\nJvmLogFile=\n", 0, u""},
      {"other group", "[KX]\nJvmLogFile=/tmp/x\n", 0, u""},
      {"no file", "", 0, u""},
  };
  for (const Case& c : cases) {
    std::string file = dir_ / "kx170.ini";
    if (c.ini.empty()) {
      // The previous case left its file behind, so it is removed to test a missing one.
      unlink(file.c_str());
    } else {
      kx_test::WriteFile(file, c.ini);
    }
    CallerBuffers buffers;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Call(&buffers), c.expected) << c.name;
    std::string diagnostics = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::u16string(buffers.log_path), c.log_path) << c.name;
    EXPECT_TRUE(buffers.GuardsIntact()) << c.name;
    EXPECT_TRUE(buffers.ExtraUntouched()) << c.name;
    // Standard error must be empty except in the case named "too long", so renaming that case
    // changes this check.
    EXPECT_EQ(diagnostics.empty(), std::string(c.name) != "too long")
        << c.name << ": " << diagnostics;
  }
}

TEST_F(KxrthWebConfig, ExportsOnlyTheWebConfigFunction) {
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&KX_RTGetJvmWebConfig), &info), 0);
  std::string library = info.dli_fname;
  EXPECT_EQ(library.substr(library.rfind('/') + 1), "libkxrth170.so");
  std::string output;
  // With undefined symbols left out, each line has an address, a type and a name, which the
  // three-word reads below rely on.
  ASSERT_EQ(kx_test::RunProgram({"nm", "-D", "--defined-only", library}, &output), 0) << output;
  std::set<std::string> names;
  std::istringstream lines(output);
  std::string address, type, name;
  while (lines >> address >> type >> name) names.insert(name);
  EXPECT_EQ(names, std::set<std::string>{"KX_RTGetJvmWebConfig"});
}

}  // namespace
