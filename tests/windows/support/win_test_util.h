// Helpers of the Windows suites: the build's folders, host programs copied
// with the DLLs they need, "key=value" output, and wide text for Win32 calls.
#pragma once

#include <string>
#include <vector>

#include "tests/support/probe_output.h"

namespace kx_win_test {

// KX_TEST_OUT_DIR: the built DLLs and programs; KX_TEST_FIXTURE_DIR: the
// fixture runtimes (full\jvm.dll, partial\jvm.dll, bare\jvm.dll).
std::string OutDir();
std::string FixtureDir();

// Copies a file, making the target's folders first.
void CopyFileTo(const std::string& from, const std::string& to);

// Copies program to directory\name together with the project's DLLs
// (KXJVM170.dll, kxshr170.dll, kxrth170.dll), as a host is installed with
// them beside it; returns the copy's path.
std::string InstallHost(const std::string& program, const std::string& directory,
                        const std::string& name);

// Runs the program and returns its output (standard output and error, LF
// line ends); the exit status goes to *status when given.
inline std::string Run(const std::string& program, const std::vector<std::string>& args,
                       int* status = nullptr) {
  return kx_test::RunWithOutput(program, args, status);
}
using kx_test::LineValue;

std::wstring Wide(const std::string& utf8);

}  // namespace kx_win_test
